#include "cache.h"

#include <cstdint>
#include <new>

#include "fatal_exit.h"
#include "kernel.h"
#include "phase_timer.h"
#include "result_codes.h"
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
        fatalExit(kOutOfMemory, "$ The row cache cannot hold two rows.\n");
    n_lines = static_cast<int>(quotient);

    variable_storage_.assign(static_cast<size_t>(l), nullptr);
    line_of_variable = variable_storage_.data();

    const size_t row_values = static_cast<size_t>(l);
    // On a 32-bit host a large budget's count of doubles would wrap to a
    // small block with every row pointing past it.
    if (static_cast<size_t>(n_lines) > SIZE_MAX / sizeof(double) / row_values)
        throw std::bad_alloc();
    if (static_cast<size_t>(n_lines) > SIZE_MAX / sizeof(CacheNode))
        throw std::bad_alloc();
    // The rows are zero-filled: a shrunk regression row copies entries of
    // examples that are no longer active, which were never computed into a
    // line that is new.  A block of this size is mapped fresh by the system,
    // whose pages are zero until touched, so only the rows in use cost
    // anything.  The lines are not: a line is written in full when it is
    // set up, before anything reads it, and the block is small enough to
    // come from reused heap memory, which calloc would clear in full at
    // every training.
    row_block_.reset(static_cast<double*>(
        std::calloc(static_cast<size_t>(n_lines) * row_values, sizeof(double))));
    line_block_.reset(static_cast<CacheNode*>(
        std::malloc(static_cast<size_t>(n_lines) * sizeof(CacheNode))));
    if (!row_block_ || !line_block_)
        throw std::bad_alloc();
    lines = line_block_.get();
    first_line = lines;

    // The first line and the last (the least recently used) are set up; the
    // lines between them wait as the unused run.
    const int last = n_lines - 1;
    setUpLine(0, &lines[last], &lines[1]);
    setUpLine(last, &lines[last - 1], &lines[0]);
    unused_end_ = last;
    before_unused_ = &lines[0];
    after_unused_ = &lines[last];
}

Cache::~Cache() = default;

bool Cache::unused(const CacheNode* line) const
{
    return line >= lines + 1 && line < lines + unused_end_;
}

void Cache::setUpLine(int k, CacheNode* prev, CacheNode* next)
{
    CacheNode& line = lines[k];
    line.row = row_block_.get() + static_cast<size_t>(k) * static_cast<size_t>(variable_count);
    line.index = -1;
    line.prev = prev;
    line.next = next;
}

// Keeps first_line->prev a line with its true fields: when it is still in
// the unused run it is the run's top line, which is set up here.
void Cache::setUpLeastRecent()
{
    if (!unused(first_line->prev))
        return;
    const int k = unused_end_ - 1;
    setUpLine(k, k > 1 ? &lines[k - 1] : before_unused_, after_unused_);
    unused_end_ = k;
    after_unused_ = &lines[k];
}

double* Cache::getRow(int i)
{
    CacheNode* line = line_of_variable[i];
    if (line != nullptr) {
        if (line != first_line) {
            if (line != first_line->prev) {
                CacheNode* prev = line->prev;
                CacheNode* next = line->next;
                // Unlink; a neighbour in the unused run keeps its implicit
                // links, and the run's boundary moves instead.
                if (unused(prev))
                    after_unused_ = next;
                else
                    prev->next = next;
                if (unused(next))
                    before_unused_ = prev;
                else
                    next->prev = prev;
                CacheNode* last = first_line->prev;
                line->prev = last;
                line->next = first_line;
                last->next = line;
                first_line->prev = line;
            }
            first_line = line;
            setUpLeastRecent();
        }
        return line->row;
    }
    line = first_line->prev;
    first_line = line;
    setUpLeastRecent();
    if (line->index != -1)
        line_of_variable[line->index] = nullptr;
    line_of_variable[i] = line;
    line->index = i;
    computeRow(i, line->row);
    return line->row;
}

void Cache::clear()
{
    for (int k = 0; k < n_lines; ++k)
        if (!unused(&lines[k]))
            lines[k].index = -1;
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
    PHASE_SCOPE(kKernelRows);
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
    PHASE_SCOPE(kKernelRows);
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
