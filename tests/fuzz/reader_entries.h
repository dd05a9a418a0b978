#pragma once

// One entry per file reader, shared by the libFuzzer targets and by the
// replay test of the ordinary build.  Each hands arbitrary bytes to a
// reader's core, checks what the reader handed out against the file format,
// and releases everything the way the programs do.  An entry returns false
// when the reader's results do not hold together; the sanitizers and the
// leak checker catch the rest.

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "example_matrix.h"
#include "expression_file.h"
#include "integer_list.h"
#include "model_file.h"
#include "standard_svm.h"

namespace reader_entries {

inline bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

inline bool isCellSeparator(char c)
{
    return c == '\t' || c == '\0' || isLineEnd(c);
}

// Values are read into here so that reading them cannot be left out.
inline volatile double sink = 0.0;

inline void consume(double value)
{
    sink = value;
}

inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A UTF-8 byte-order mark, which the readers pass over at the very start.
inline std::size_t byteOrderMark(const std::vector<char>& text)
{
    return text.size() >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF' ? 3 : 0;
}

// The reference reading of an expression file, done the slow way: the body
// line by line, each line's cells, and the C library's "%lf" on each value
// cell.
struct ExpressionReference {
    std::vector<std::string> sampleNames;
    bool headerEndsInSeparator = false;
    std::vector<std::vector<std::string>> rows;  // the cells of each body line
};

inline ExpressionReference referenceExpression(const std::vector<char>& text)
{
    ExpressionReference reference;
    std::size_t p = byteOrderMark(text);
    const std::size_t headerBegin = p;
    while (p < text.size() && !isLineEnd(text[p]))
        ++p;
    const std::size_t headerEnd = p;
    // Each run of tabs in the header starts a name; a NUL ends its copy.
    for (std::size_t q = headerBegin; q < headerEnd;) {
        if (text[q] != '\t') {
            ++q;
            continue;
        }
        while (q < headerEnd && text[q] == '\t')
            ++q;
        reference.headerEndsInSeparator = q == headerEnd;
        std::size_t nameEnd = q;
        while (nameEnd < headerEnd && text[nameEnd] != '\t')
            ++nameEnd;
        reference.sampleNames.emplace_back(text.data() + q, nameEnd - q);
        reference.sampleNames.back() = reference.sampleNames.back().c_str();
        q = nameEnd;
    }
    while (p < text.size() && isLineEnd(text[p]))
        ++p;
    while (p < text.size()) {
        std::vector<std::string> cells;
        while (p < text.size() && !isLineEnd(text[p])) {
            if (isCellSeparator(text[p])) {
                ++p;
                continue;
            }
            std::size_t cellEnd = p;
            while (cellEnd < text.size() && !isCellSeparator(text[cellEnd]))
                ++cellEnd;
            cells.emplace_back(text.data() + p, cellEnd - p);
            p = cellEnd;
        }
        while (p < text.size() && isLineEnd(text[p]))
            ++p;
        reference.rows.push_back(cells);
    }
    return reference;
}

inline double referenceValue(const std::string& cell)
{
    double value = 0.0;
    if (std::sscanf(cell.c_str(), "%lf", &value) != 1)
        return 0.0;
    return value;
}

inline bool isControlName(const std::string& name)
{
    return name.compare(0, 5, "AFFX-") == 0;
}

// Whether the reference reading accepts the file: no NUL byte, a name after
// every header separator, at least one row, every row its name and one
// value per sample (so none without samples, where the file would end right
// after a name), and every value outside the control rows finite.
inline bool referenceAccepts(const std::vector<char>& text, const ExpressionReference& reference)
{
    if (std::find(text.begin(), text.end(), '\0') != text.end())
        return false;
    if (reference.headerEndsInSeparator || reference.rows.empty() ||
        reference.sampleNames.empty())
        return false;
    for (const std::vector<std::string>& cells : reference.rows) {
        if (cells.size() != 1 + reference.sampleNames.size())
            return false;
        if (isControlName(cells[0]))
            continue;
        for (std::size_t j = 1; j < cells.size(); ++j)
            if (!std::isfinite(referenceValue(cells[j])))
                return false;
    }
    return true;
}

inline bool expressionFile(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\n');
    const std::vector<char> original = text;

    double** matrix = nullptr;
    char** sampleNames = nullptr;
    char** geneNames = nullptr;
    int samples = 0;
    int genes = 0;
    const ErrorCode code = parseExpressionFile(text.data(), text.size(), &matrix, &sampleNames,
                                               &geneNames, &samples, &genes);
    const ExpressionReference reference = referenceExpression(original);
    const bool accepted = referenceAccepts(original, reference);
    bool ok = code == kOutOfMemory || code == (accepted ? kSuccess : kDataFileCorrupted);

    if (code == kSuccess) {
        ok = ok && samples == static_cast<int>(reference.sampleNames.size()) &&
             genes == static_cast<int>(reference.rows.size());
        for (int j = 0; ok && j < samples; ++j)
            ok = sampleNames[j] != nullptr && reference.sampleNames[j] == sampleNames[j];
        for (int i = 0; ok && i < genes; ++i) {
            const std::vector<std::string>& cells = reference.rows[i];
            const bool control = isControlName(cells[0]);
            ok = control ? geneNames[i] == nullptr
                         : geneNames[i] != nullptr && cells[0] == geneNames[i];
            for (int j = 0; ok && j < samples; ++j) {
                const double expected = control ? 0.0 : referenceValue(cells[1 + j]);
                ok = sameBits(matrix[j][i], expected);
            }
        }
    }

    releaseExpressionData(genes, samples, &matrix, &sampleNames, &geneNames, nullptr);
    return ok && matrix == nullptr && sampleNames == nullptr && geneNames == nullptr;
}

// "%d" on a line, with numbers beyond the 32-bit range clamped to it.
inline int referenceInteger(const std::string& line)
{
    char* end = nullptr;
    const long long value = std::strtoll(line.c_str(), &end, 10);
    if (end == line.c_str())
        return 0;
    if (value < INT_MIN)
        return INT_MIN;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

inline bool integerList(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\n');
    const std::vector<char> original = text;

    int* values = nullptr;
    int count = 0;
    const ErrorCode code = parseIntegerList(text.data(), text.size(), &values, &count);
    bool ok = code == kSuccess || code == kOutOfMemory || code == kIndexFileCorrupted;

    // A NUL byte anywhere refuses the file, after the lines are counted.
    const bool holdsNul = std::find(original.begin(), original.end(), '\0') != original.end();
    if (holdsNul)
        ok = code == kIndexFileCorrupted || code == kOutOfMemory;

    if (code == kSuccess) {
        // The texts: the first at the first byte after any byte-order mark,
        // each next one after a run of line ends.
        std::vector<std::string> lines;
        std::size_t p = byteOrderMark(original);
        while (p < original.size()) {
            std::size_t lineEnd = p;
            while (lineEnd < original.size() && !isLineEnd(original[lineEnd]))
                ++lineEnd;
            lines.emplace_back(original.data() + p, lineEnd - p);
            while (lineEnd < original.size() && isLineEnd(original[lineEnd]))
                ++lineEnd;
            p = lineEnd;
        }
        ok = count == static_cast<int>(lines.size()) && count >= 1;
        for (int k = 0; ok && k < count; ++k)
            ok = values[k] == referenceInteger(lines[k]);
    }

    std::free(values);
    return ok;
}

// The loaded solver is reached through the file path, as Osmery and the
// validators reach it; one scratch file per process.
class ScratchModelFile {
public:
    ScratchModelFile()
    {
        const char* base = std::getenv("TMPDIR");
        path_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                "/reader_entries_" + std::to_string(::getpid()) + ".model";
    }
    ~ScratchModelFile() { ::unlink(path_.c_str()); }
    ScratchModelFile(const ScratchModelFile&) = delete;
    ScratchModelFile& operator=(const ScratchModelFile&) = delete;

    bool write(const std::uint8_t* data, std::size_t size) const
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Decision values are taken only of models small enough to score quickly.
// (The reader refuses a polynomial degree whose values would take long.)
constexpr std::int32_t kLargestScoredDimension = 1 << 16;

inline bool modelFile(const std::uint8_t* data, std::size_t size)
{
    ModelFileContents model;
    const ModelReadResult result = parseModelFile(data, size, &model);
    if (result == ModelReadResult::CannotOpen || result == ModelReadResult::OutOfMemory)
        return false;
    if (result != ModelReadResult::Loaded)
        return true;

    const std::size_t count = static_cast<std::size_t>(model.support_count);
    bool ok = model.support_count >= 0 && model.input_dim >= 0 &&
              model.kernel_type >= 0 && model.kernel_type <= 4 &&
              (model.kernel_type != 1 || (model.degree >= kMinPolynomialDegree &&
                                          model.degree <= kMaxPolynomialDegree)) &&
              model.coefficients.size() == count;
    if (model.sparse) {
        ok = ok && model.sparse_rows.size() == count && model.dense_rows.empty();
        for (std::size_t s = 0; ok && s < count; ++s) {
            std::int32_t previous = -1;
            for (const SparseEntry& entry : model.sparse_rows[s]) {
                ok = ok && entry.index > previous;
                previous = entry.index;
            }
        }
    } else {
        ok = ok && model.dense_rows.size() == count && model.sparse_rows.empty();
        for (std::size_t s = 0; ok && s < count; ++s)
            ok = model.dense_rows[s].size() == static_cast<std::size_t>(model.input_dim);
    }
    if (!ok)
        return false;

    // The same bytes from a file, into a solver, scored as the programs
    // score: a dense sample of input_dim values, and an empty sparse one.
    static const ScratchModelFile scratch;
    if (!scratch.write(data, size))
        return true;
    StandardSVM svm;
    if (readModelFile(scratch.path(), &svm) != ModelReadResult::Loaded)
        return false;
    ok = svm.model_ready && svm.support_count == model.support_count &&
         svm.input_dim == model.input_dim && sameBits(svm.bias, model.bias);
    if (ok && model.input_dim <= kLargestScoredDimension) {
        std::vector<double> sample(static_cast<std::size_t>(model.input_dim) + 1, 1.0);
        SparseEntry empty[1] = {{-1, 0.0}};
        // Any double will do: what counts is that every read stays inside
        // the model's arrays.
        consume(svm.decisionValue(sample.data()));
        consume(svm.decisionValueSparse(empty));
    }
    return ok;
}

// The first byte picks the reader and its choices (bit 0 binary, bit 1
// sparse, bit 2 targets, bits 3 to 7 the row limit plus 1); the rest is the
// file.
struct ExampleMatrixChoice {
    bool binary;
    bool sparse;
    bool hasTarget;
    int maxRows;
};

inline ExampleMatrixChoice exampleMatrixChoice(std::uint8_t selector)
{
    return {(selector & 1) != 0, (selector & 2) != 0, (selector & 4) != 0, (selector >> 3) - 1};
}

template <typename Entry>
bool checkMatrixShape(ExampleMatrixStatus status, Entry** rows, double* targets, int n_rows,
                      int n_cols, const ExampleMatrixChoice& choice)
{
    if (status == ExampleMatrixStatus::FileNotOpened)
        return false;
    if (status == ExampleMatrixStatus::FileCorrupted)
        return rows == nullptr && targets == nullptr && n_rows == 0 && n_cols == 0;
    if (rows == nullptr || n_rows < 0 || n_cols < 0 || (targets != nullptr) != choice.hasTarget)
        return false;
    if (choice.maxRows > 0 && n_rows > choice.maxRows)
        return false;
    for (int r = 0; r < n_rows; ++r)
        if (rows[r] == nullptr)
            return false;
    return true;
}

template <typename Entry>
void releaseMatrix(Entry** rows, double* targets, int n_rows)
{
    if (rows != nullptr)
        for (int r = 0; r < n_rows; ++r)
            delete[] rows[r];
    delete[] rows;
    delete[] targets;
}

inline bool exampleMatrix(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    const ExampleMatrixChoice choice = exampleMatrixChoice(data[0]);
    const char* file = reinterpret_cast<const char*>(data + 1);
    const std::size_t fileSize = size - 1;
    double* targets = nullptr;
    int n_rows = -1;
    int n_cols = -1;
    bool ok = false;
    if (choice.sparse) {
        SparseEntry** rows = nullptr;
        const ExampleMatrixStatus status =
            tryParseSparseExampleMatrix(file, fileSize, rows, targets, n_rows, n_cols,
                                        choice.binary, choice.maxRows, choice.hasTarget);
        ok = checkMatrixShape(status, rows, targets, n_rows, n_cols, choice);
        // Every row ends with its index -1 entry within what was allocated.
        for (int r = 0; ok && r < n_rows; ++r)
            consume(sparseLength(rows[r]));
        releaseMatrix(rows, targets, n_rows);
    } else {
        double** rows = nullptr;
        const ExampleMatrixStatus status =
            tryParseExampleMatrix(file, fileSize, rows, targets, n_rows, n_cols, choice.binary,
                                  choice.maxRows, choice.hasTarget);
        ok = checkMatrixShape(status, rows, targets, n_rows, n_cols, choice);
        // Touch every value handed out: a row shorter than n_cols shows.
        for (int r = 0; ok && r < n_rows; ++r)
            for (int c = 0; c < n_cols; ++c)
                consume(rows[r][c]);
        releaseMatrix(rows, targets, n_rows);
    }
    return ok;
}

}  // namespace reader_entries
