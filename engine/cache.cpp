#include "cache.h"

#include <cmath>
#include <new>

#include "fatal_exit.h"
#include "kernel.h"
#include "svm.h"

Cache::Cache(SVM* owner, double megabytes)
{
    svm = owner;
    kernel = owner->kernel;
    variable_count = owner->variable_count;
    const int l = variable_count;

    // A problem without variables gives an infinite or undefined quotient,
    // which counts as too small as well.
    const double quotient = megabytes * 1048576 / (static_cast<double>(l) * 8);
    if (!(quotient >= 2) || !(quotient < 2147483648.0))
        fatalExit(14, "$ The row cache cannot hold two rows.\n");
    n_lines = static_cast<int>(quotient);

    variable_storage_.assign(static_cast<size_t>(l), nullptr);
    line_storage_.resize(static_cast<size_t>(n_lines));
    line_of_variable = variable_storage_.data();
    lines = line_storage_.data();
    first_line = lines;

    // One zero-filled block for every row: the system maps its pages only
    // when a miss first writes a row, so unused lines cost no memory.
    const size_t row_values = static_cast<size_t>(l);
    row_block_.reset(static_cast<double*>(
        std::calloc(static_cast<size_t>(n_lines) * row_values, sizeof(double))));
    if (!row_block_)
        throw std::bad_alloc();

    double* block = row_block_.get();
    for (int k = 0; k < n_lines; ++k) {
        CacheNode& node = lines[k];
        node.row = block + static_cast<size_t>(k) * row_values;
        node.index = -1;
        node.prev = &lines[k == 0 ? n_lines - 1 : k - 1];
        node.next = &lines[k == n_lines - 1 ? 0 : k + 1];
    }
}

Cache::~Cache() = default;

double* Cache::getRow(int i)
{
    CacheNode* line = line_of_variable[i];
    if (line != nullptr) {
        if (line != first_line) {
            line->prev->next = line->next;
            line->next->prev = line->prev;
            CacheNode* last = first_line->prev;
            line->prev = last;
            line->next = first_line;
            last->next = line;
            first_line->prev = line;
            first_line = line;
        }
        return line->row;
    }
    line = first_line->prev;
    first_line = line;
    if (line->index != -1)
        line_of_variable[line->index] = nullptr;
    line_of_variable[i] = line;
    line->index = i;
    computeRow(i, line->row);
    return line->row;
}

void Cache::clear()
{
    CacheNode* line = first_line;
    for (int k = 0; k < n_lines; ++k) {
        line->index = -1;
        line = line->next;
    }
    for (int k = 0; k < variable_count; ++k)
        line_of_variable[k] = nullptr;
}

const int* Cache::columnsToFill(int* count) const
{
    if (!svm->shrunk || svm->unshrink_mode) {
        *count = variable_count;
        return nullptr;
    }
    *count = svm->active_count;
    return svm->active_index;
}

CacheClassification::CacheClassification(SVM* owner, double megabytes)
    : Cache(owner, megabytes), labels(owner->labels)
{
}

CacheClassification::~CacheClassification() = default;

void CacheClassification::computeRow(int i, double* row)
{
    const double sign = labels[i] > 0 ? 1 : -1;
    int count = 0;
    const int* columns = columnsToFill(&count);
    kernel->evalRow(i, columns, count, row);
    for (int p = 0; p < count; ++p) {
        const int k = columns != nullptr ? columns[p] : p;
        row[k] = sign * labels[k] * row[k];
    }
}

CacheRegression::CacheRegression(SVM* owner, double megabytes)
    : Cache(owner, megabytes), example_count(variable_count / 2)
{
}

CacheRegression::~CacheRegression() = default;

void CacheRegression::computeRow(int i, double* row)
{
    const int n = example_count;
    const int r = i % n;
    const double sign = i < n ? 1 : -1;
    int count = 0;
    const int* columns = columnsToFill(&count);
    if (columns == nullptr) {
        kernel->evalRow(r, nullptr, n, row);
        for (int m = 0; m < n; ++m)
            row[m] = sign * row[m];
    } else {
        for (int p = 0; p < count; ++p) {
            const int m = columns[p] % n;
            row[m] = sign * kernel->eval(r, m);
        }
    }
    for (int m = 0; m < n; ++m)
        row[n + m] = -row[m];
}
