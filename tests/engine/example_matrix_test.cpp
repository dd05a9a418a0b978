/*
 * Tests the reading and writing of example matrices, dense and sparse, as text and as binary, with
 * and without a target column. Small helpers build a matrix in vectors, pass it to the writer as
 * raw pointers, and copy what a reader returns back into vectors while freeing it. Round trips,
 * exact file contents and row limits use these helpers on files in a scratch folder. Refusals are
 * checked twice: through the cores that return a status, with outputs preset to wrong values, and
 * through the readers and writers that end the process, which therefore run in a child.
 */
#include "example_matrix.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runInChild;
using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

const std::string kFixtures = std::string(TEST_DATA_DIR) + "/engine/example_matrix/";
// The same text is expected for each kind of file failure below; only the exit status tells them
// apart.
const std::string kFileError = "$ File error. Check your data.\n\n";

struct DenseMatrix {
    // Kept apart from the rows, because a matrix without rows still has a column count in its
    // header.
    int cols = 0;
    std::vector<std::vector<double>> rows;
    std::vector<double> targets;
};

struct SparseMatrix {
    // Cannot be derived from the entries, since the highest columns may hold none.
    int dim = 0;
    std::vector<std::vector<SparseEntry>> rows;  // without the terminating entry
    std::vector<double> targets;
};

void writeDense(const std::string& path, const DenseMatrix& m, bool binary, int maxRows,
                bool hasTarget)
{
    // The writer is given pointers to modifiable doubles, which the const matrix cannot supply, so
    // a copy is passed.
    std::vector<std::vector<double>> rows = m.rows;
    std::vector<double*> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    std::vector<double> targets = m.targets;
    writeExampleMatrix(path, pointers.data(), targets.data(), static_cast<int>(rows.size()),
                       m.cols, binary, maxRows, hasTarget);
}

void writeSparse(const std::string& path, const SparseMatrix& m, bool binary, int maxRows,
                 bool hasTarget)
{
    std::vector<std::vector<SparseEntry>> rows = m.rows;
    std::vector<SparseEntry*> pointers;
    for (auto& row : rows) {
        // The terminator must be added before data() is taken, because push_back may move the row
        // to new storage.
        row.push_back(SparseEntry{-1, 0.0});
        pointers.push_back(row.data());
    }
    std::vector<double> targets = m.targets;
    writeSparseExampleMatrix(path, pointers.data(), targets.data(),
                             static_cast<int>(rows.size()), m.dim, binary, maxRows, hasTarget);
}

// What a reader handed out, copied into vectors and released as its caller
// must release it.
struct DenseRead {
    DenseMatrix matrix;
    // Recorded separately because a null array and an array of no rows both end up as an empty
    // vector.
    bool rowsNull = true;
    bool targetsNull = true;
};

struct SparseRead {
    SparseMatrix matrix;
    bool rowsNull = true;
    bool targetsNull = true;
    bool terminated = true;  // every row ends with an entry of index -1
};

// Takes ownership of what the reader allocated: each row is copied and then freed, and the two
// outer arrays go last. A null row array skips the loop, and deleting null is harmless, so a
// refused read can pass through here too.
DenseRead takeDense(double** rows, double* targets, int nRows, int nCols)
{
    DenseRead result;
    result.rowsNull = rows == nullptr;
    result.targetsNull = targets == nullptr;
    result.matrix.cols = nCols;
    for (int r = 0; rows != nullptr && r < nRows; ++r) {
        // Copies nCols values, so the column count reported by the reader has to match the length
        // of its rows.
        result.matrix.rows.emplace_back(rows[r], rows[r] + nCols);
        if (targets != nullptr)
            result.matrix.targets.push_back(targets[r]);
        delete[] rows[r];
    }
    delete[] rows;
    delete[] targets;
    return result;
}

SparseRead takeSparse(SparseEntry** rows, double* targets, int nRows, int nCols)
{
    SparseRead result;
    result.rowsNull = rows == nullptr;
    result.targetsNull = targets == nullptr;
    result.matrix.dim = nCols;
    for (int r = 0; rows != nullptr && r < nRows; ++r) {
        int length = sparseLength(rows[r]);
        // Only the entries before the terminator are copied, so the result can be compared
        // directly with the matrix that was written.
        result.matrix.rows.emplace_back(rows[r], rows[r] + length);
        if (targets != nullptr)
            result.matrix.targets.push_back(targets[r]);
        delete[] rows[r];
    }
    delete[] rows;
    delete[] targets;
    return result;
}

DenseRead readDense(const std::string& path, bool binary, int maxRows, bool hasTarget)
{
    double** rows = nullptr;
    double* targets = nullptr;
    // No matrix has -1 rows, so a count that the reader failed to set does not pass for an empty
    // result.
    int nRows = -1;
    int nCols = -1;
    readExampleMatrix(path, rows, targets, nRows, nCols, binary, maxRows, hasTarget);
    return takeDense(rows, targets, nRows, nCols);
}

SparseRead readSparse(const std::string& path, bool binary, int maxRows, bool hasTarget)
{
    SparseEntry** rows = nullptr;
    double* targets = nullptr;
    int nRows = -1;
    int nCols = -1;
    readSparseExampleMatrix(path, rows, targets, nRows, nCols, binary, maxRows, hasTarget);
    return takeSparse(rows, targets, nRows, nCols);
}

// Members of the packed entry are copied out: a reference to one may be
// misaligned.
int indexOf(const SparseEntry& entry)
{
    return entry.index;
}

double valueOf(const SparseEntry& entry)
{
    return entry.value;
}

// Comparing bits is stricter than comparing doubles: it tells -0.0 from 0.0 and lets a NaN match
// itself. memcpy is the defined way to look at the representation.
std::uint64_t bitsOf(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The value a text file gives back: six significant digits.
double sixDigits(double value)
{
    char text[64];
    // 123456.7 becomes "123457", so 123457.0 is the value that a text round trip is expected to
    // return.
    std::snprintf(text, sizeof text, "%.6g", value);
    return std::strtod(text, nullptr);
}

// A binary file must return the identical bits. A text file returns the value rounded to six
// digits, and there a NaN needs a test of its own because it never equals itself.
void expectSameValue(double expected, double actual, bool binary)
{
    if (binary) {
        EXPECT_EQ(bitsOf(expected), bitsOf(actual)) << expected << " vs " << actual;
    } else if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual));
    } else {
        EXPECT_EQ(sixDigits(expected), actual) << expected;
    }
}

// Builds the four bytes by shifting, so the expected text does not depend on the byte order of the
// machine: 2 gives 02 00 00 00. The cast to unsigned makes the shift well defined for negative
// values as well.
std::string le32(std::int32_t value)
{
    std::string bytes(4, '\0');
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * k)) & 0xFF);
    return bytes;
}

std::string le64(double value)
{
    // The shifts work on the bit pattern; 1.0 is 0x3FF0000000000000 and so gives six zero bytes,
    // then F0 and 3F.
    std::uint64_t bits = bitsOf(value);
    std::string bytes(8, '\0');
    for (int k = 0; k < 8; ++k)
        bytes[k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
    return bytes;
}

// Holds the values that are hardest to carry through a file: fractions without a finite binary or
// decimal form, numbers that switch to exponent notation in text, negative zero, the smallest
// subnormal, infinity and NaN. It is built once, on first use, and shared as a constant.
const DenseMatrix& sampleDense()
{
    static const DenseMatrix matrix = [] {
        DenseMatrix m;
        m.cols = 4;
        m.rows = {{1.0 / 3.0, 2.0, -0.5, 1e-6},
                  {123456.7, -1234567.0, 0.0001, 1.234e-5},
                  {-0.0, 5e-324, 1e300, -2.5e-300},
                  {std::numeric_limits<double>::infinity(), std::nan(""), 0.0, 7.0}};
        m.targets = {1.0, -1.0, 0.1, -7.25};
        return m;
    }();
    return matrix;
}

// Covers an empty row between filled ones, the first column and the last one (index 11 of
// dimension 12). The value 99999.95 lies at a rounding boundary for six digits.
const SparseMatrix& sampleSparse()
{
    static const SparseMatrix matrix = [] {
        SparseMatrix m;
        m.dim = 12;
        m.rows = {{{0, 1.0 / 7.0}, {3, -2.0}, {11, 1e-7}},
                  {},
                  {{5, 99999.95}},
                  {{1, -std::numeric_limits<double>::infinity()}, {2, 0.5}}};
        m.targets = {-1.0, 1.0, 0.333333333, 42.0};
        return m;
    }();
    return matrix;
}

// What the reporting core hands out on `path` into outputs preset to
// something other than what a refusal hands out.
struct CoreVerdict {
    ExampleMatrixStatus status;
    bool rowsNull;
    // Only compared with null and never followed, because on a failed test it may still point at
    // the preset value.
    const double* targets;
    int nRows;
    int nCols;

    // All four outputs must have been cleared, which a core that merely leaves them alone cannot
    // achieve with the presets used below.
    bool nothingHandedOut() const
    {
        return rowsNull && targets == nullptr && nRows == 0 && nCols == 0;
    }
};

CoreVerdict readWithPoisonedOutputs(const std::string& path, bool isSparse, bool binary,
                                    bool hasTarget)
{
    // Static objects give the preset pointers valid, non-null addresses, so a null afterwards must
    // have been stored by the core.
    static double poisonValue;
    static double* poisonRow;
    static SparseEntry* poisonSparseRow;
    double* targets = &poisonValue;
    // Neither 0 nor a possible count, so an output left unset is recognised.
    int nRows = -7;
    int nCols = -7;
    ExampleMatrixStatus status;
    bool rowsNull;
    if (isSparse) {
        SparseEntry** rows = &poisonSparseRow;
        status = tryReadSparseExampleMatrix(path, rows, targets, nRows, nCols, binary, 0,
                                            hasTarget);
        rowsNull = rows == nullptr;
    } else {
        double** rows = &poisonRow;
        status = tryReadExampleMatrix(path, rows, targets, nRows, nCols, binary, 0, hasTarget);
        rowsNull = rows == nullptr;
    }
    // Nothing is freed here: the callers expect a refusal, after which no array exists.
    return {status, rowsNull, targets, nRows, nCols};
}

}  // namespace

TEST(ExampleMatrixFile, DenseRoundTripInEveryFormAndTargetChoice)
{
    ScratchDir dir;
    const DenseMatrix& m = sampleDense();
    for (bool binary : {false, true}) {
        for (bool hasTarget : {false, true}) {
            SCOPED_TRACE(std::string(binary ? "binary" : "text") +
                         (hasTarget ? " with targets" : " without targets"));
            // The same name serves each combination, so every write after the first must also
            // replace the previous file completely.
            std::string path = dir.file("dense");
            writeDense(path, m, binary, 0, hasTarget);
            DenseRead read = readDense(path, binary, 0, hasTarget);
            // Fatal checks, because the loops below index both matrices by these sizes.
            ASSERT_EQ(m.cols, read.matrix.cols);
            ASSERT_EQ(m.rows.size(), read.matrix.rows.size());
            // Without a target column the reader must return null, not an unused array.
            EXPECT_EQ(!hasTarget, read.targetsNull);
            for (std::size_t r = 0; r < m.rows.size(); ++r) {
                for (int c = 0; c < m.cols; ++c)
                    expectSameValue(m.rows[r][c], read.matrix.rows[r][c], binary);
                if (hasTarget)
                    expectSameValue(m.targets[r], read.matrix.targets[r], binary);
            }
        }
    }
}

TEST(ExampleMatrixFile, SparseRoundTripInEveryFormAndTargetChoice)
{
    ScratchDir dir;
    const SparseMatrix& m = sampleSparse();
    for (bool binary : {false, true}) {
        for (bool hasTarget : {false, true}) {
            SCOPED_TRACE(std::string(binary ? "binary" : "text") +
                         (hasTarget ? " with targets" : " without targets"));
            std::string path = dir.file("sparse");
            writeSparse(path, m, binary, 0, hasTarget);
            SparseRead read = readSparse(path, binary, 0, hasTarget);
            ASSERT_EQ(m.dim, read.matrix.dim);
            ASSERT_EQ(m.rows.size(), read.matrix.rows.size());
            EXPECT_EQ(!hasTarget, read.targetsNull);
            for (std::size_t r = 0; r < m.rows.size(); ++r) {
                // Stops the test before an entry is read past the end of a shorter row.
                ASSERT_EQ(m.rows[r].size(), read.matrix.rows[r].size()) << "row " << r;
                for (std::size_t k = 0; k < m.rows[r].size(); ++k) {
                    // Indexes are whole numbers and must match exactly even in text; only the
                    // values are rounded there.
                    EXPECT_EQ(indexOf(m.rows[r][k]), indexOf(read.matrix.rows[r][k]));
                    expectSameValue(valueOf(m.rows[r][k]), valueOf(read.matrix.rows[r][k]), binary);
                }
                if (hasTarget)
                    expectSameValue(m.targets[r], read.matrix.targets[r], binary);
            }
        }
    }
}

// Rows wider than the reader's 64 KiB buffer: a binary row then moves
// straight into its memory while the counts and targets around it come
// through the buffer, and text rows span many refills of it.  Every value
// differs, so a byte lost or taken twice at a boundary shows.
TEST(ExampleMatrixFile, RowsWiderThanTheReadBufferRoundTrip)
{
    ScratchDir dir;
    DenseMatrix dense;
    // 10007 doubles take 80056 bytes, more than the 65536 of the buffer.
    dense.cols = 10007;
    SparseMatrix sparse;
    // The 6007 entries of a row take 12 bytes each in binary, 72084 in all. The highest index is 3
    // * 6006 + 2 = 18020, one below this dimension.
    sparse.dim = 3 * 6007;
    for (int r = 0; r < 3; ++r) {
        std::vector<double> row;
        std::vector<SparseEntry> entries;
        for (int c = 0; c < dense.cols; ++c)
            row.push_back(r * 100000.0 + c + 0.5);
        for (int e = 0; e < 6007; ++e)
            entries.push_back(SparseEntry{3 * e + r, -(r * 100000.0 + e)});
        dense.rows.push_back(row);
        // The targets need at most three digits, so they survive the text form unrounded and can
        // be compared with == below.
        dense.targets.push_back(r + 0.25);
        sparse.rows.push_back(entries);
        sparse.targets.push_back(-r - 0.75);
    }
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        writeDense(dir.file("dense"), dense, binary, 0, true);
        DenseRead d = readDense(dir.file("dense"), binary, 0, true);
        EXPECT_EQ(dense.cols, d.matrix.cols);
        EXPECT_EQ(dense.targets, d.matrix.targets);
        ASSERT_EQ(dense.rows.size(), d.matrix.rows.size());
        for (std::size_t r = 0; r < dense.rows.size(); ++r)
            for (int c = 0; c < dense.cols; ++c)
                expectSameValue(dense.rows[r][c], d.matrix.rows[r][c], binary);

        writeSparse(dir.file("sparse"), sparse, binary, 0, true);
        SparseRead s = readSparse(dir.file("sparse"), binary, 0, true);
        EXPECT_EQ(sparse.dim, s.matrix.dim);
        EXPECT_EQ(sparse.targets, s.matrix.targets);
        ASSERT_EQ(sparse.rows.size(), s.matrix.rows.size());
        for (std::size_t r = 0; r < sparse.rows.size(); ++r) {
            ASSERT_EQ(sparse.rows[r].size(), s.matrix.rows[r].size());
            for (std::size_t e = 0; e < sparse.rows[r].size(); ++e) {
                EXPECT_EQ(indexOf(sparse.rows[r][e]), indexOf(s.matrix.rows[r][e]));
                expectSameValue(valueOf(sparse.rows[r][e]), valueOf(s.matrix.rows[r][e]),
                                binary);
            }
        }
    }
}

// Pins the text form down to each space. The second header number includes the target column, so 4
// columns are written as 5 and dimension 11 as 12. A sparse row starts with its entry count,
// followed by index and value pairs. Without a target the space after the last value stays in
// front of the line break.
TEST(ExampleMatrixFile, TextLayoutIsExact)
{
    ScratchDir dir;
    DenseMatrix dense;
    dense.cols = 4;
    // The values sit on both sides of the switch to exponent notation: 123456.7 is printed as
    // 123457 but 1234567 as 1.23457e+06, and 0.0001 stays plain while 1e-6 does not.
    dense.rows = {{1.0, 0.5, 123456.7, 1234567.0}, {2.0, 1e-6, 0.0001, 1.234e-5}};
    dense.targets = {1.0, -1.0};
    SparseMatrix sparse;
    sparse.dim = 11;
    sparse.rows = {{{3, 1.0}, {10, -2.0}}, {}};
    sparse.targets = {0.25, -1.0};

    struct Case {
        bool isSparse;
        bool hasTarget;
        const char* expected;
    } cases[] = {
        {false, true, "2 5\n1 0.5 123457 1.23457e+06 1\n2 1e-06 0.0001 1.234e-05 -1\n"},
        {false, false, "2 4\n1 0.5 123457 1.23457e+06 \n2 1e-06 0.0001 1.234e-05 \n"},
        {true, true, "2 12\n2 3 1 10 -2 0.25\n0 -1\n"},
        {true, false, "2 11\n2 3 1 10 -2 \n0 \n"},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("layout.txt");
        if (c.isSparse)
            writeSparse(path, sparse, false, 0, c.hasTarget);
        else
            writeDense(path, dense, false, 0, c.hasTarget);
        EXPECT_EQ(c.expected, readFile(path));
    }
}

TEST(ExampleMatrixFile, BinaryLayoutIsLittleEndianWithoutPadding)
{
    ScratchDir dir;
    SparseMatrix sparse;
    sparse.dim = 11;
    sparse.rows = {{{3, 1.0}, {10, -2.0}}, {}};
    sparse.targets = {0.5, -1.0};
    writeSparse(dir.file("s.bin"), sparse, true, 0, true);
    // The header is the row count and 11 + 1 columns. An entry is 4 bytes of index directly
    // followed by 8 bytes of value, so the whole file has 8 + 36 + 12 = 56 bytes; padded entries
    // would make it longer.
    std::string expected = le32(2) + le32(12) + le32(2) + le32(3) + le64(1.0) + le32(10) +
                           le64(-2.0) + le64(0.5) + le32(0) + le64(-1.0);
    EXPECT_EQ(expected, readFile(dir.file("s.bin")));

    // Without targets the header holds the plain dimension, and the empty second row shrinks to
    // its zero count.
    writeSparse(dir.file("s-plain.bin"), sparse, true, 0, false);
    EXPECT_EQ(le32(2) + le32(11) + le32(2) + le32(3) + le64(1.0) + le32(10) + le64(-2.0) +
                  le32(0),
              readFile(dir.file("s-plain.bin")));

    DenseMatrix dense;
    dense.cols = 2;
    dense.rows = {{1.5, -3.0}};
    dense.targets = {2.0};
    writeDense(dir.file("d.bin"), dense, true, 0, true);
    // Dense rows carry no count of their own, since the header gives their length: 8 bytes of
    // header and three doubles.
    EXPECT_EQ(le32(1) + le32(3) + le64(1.5) + le64(-3.0) + le64(2.0), readFile(dir.file("d.bin")));
}

TEST(ExampleMatrixFile, ReaderRowLimit)
{
    ScratchDir dir;
    DenseMatrix dense;
    dense.cols = 2;
    dense.rows = {{1, 2}, {3, 4}, {5, 6}};
    dense.targets = {1, -1, 1};
    SparseMatrix sparse;
    sparse.dim = 3;
    sparse.rows = {{{0, 1}}, {}, {{2, 3}}};
    sparse.targets = {1, -1, 1};
    // Zero and negative limits mean no limit, and a limit above the three rows present changes
    // nothing.
    const struct {
        int maxRows;
        std::size_t expectedRows;
    } limits[] = {{-1, 3}, {0, 3}, {1, 1}, {2, 2}, {3, 3}, {5, 3}};
    for (bool binary : {false, true}) {
        writeDense(dir.file("d"), dense, binary, 0, true);
        writeSparse(dir.file("s"), sparse, binary, 0, true);
        for (const auto& limit : limits) {
            SCOPED_TRACE("max_rows " + std::to_string(limit.maxRows) +
                         (binary ? " binary" : " text"));
            DenseRead d = readDense(dir.file("d"), binary, limit.maxRows, true);
            // Must stop the test on a mismatch, because the loop reads this many rows from the
            // result.
            ASSERT_EQ(limit.expectedRows, d.matrix.rows.size());
            for (std::size_t r = 0; r < limit.expectedRows; ++r) {
                EXPECT_EQ(dense.rows[r], d.matrix.rows[r]);
                EXPECT_EQ(dense.targets[r], d.matrix.targets[r]);
            }
            SparseRead s = readSparse(dir.file("s"), binary, limit.maxRows, true);
            ASSERT_EQ(limit.expectedRows, s.matrix.rows.size());
            // The row lengths 1, 0 and 1 are enough to show that the limit cut at a row boundary.
            for (std::size_t r = 0; r < limit.expectedRows; ++r)
                EXPECT_EQ(sparse.rows[r].size(), s.matrix.rows[r].size());
        }
    }
}

TEST(ExampleMatrixFile, ReaderRowLimitLeavesTheRestUnread)
{
    // The header promises far more rows than the file holds; within the
    // limit the file is sound.
    double** rows = nullptr;
    double* targets = nullptr;
    int nRows = 0;
    int nCols = 0;
    // The same file is refused as corrupted further down, where it is read without a limit. The
    // limit of 1 must therefore be applied before the promised row count is judged.
    ASSERT_EQ(ExampleMatrixStatus::Read,
              tryReadExampleMatrix(kFixtures + "text_absurd_rows.txt", rows, targets, nRows,
                                   nCols, false, 1, false));
    // Used for its copying and for freeing the arrays that the core allocated.
    DenseRead read = takeDense(rows, targets, nRows, nCols);
    ASSERT_EQ(1u, read.matrix.rows.size());
    EXPECT_EQ((std::vector<double>{1, 2}), read.matrix.rows[0]);
}

TEST(ExampleMatrixFile, WriterRowLimit)
{
    ScratchDir dir;
    DenseMatrix dense;
    dense.cols = 1;
    dense.rows = {{1}, {2}, {3}};
    dense.targets = {-1, 1, -1};
    for (bool binary : {false, true}) {
        for (int maxRows : {-1, 0, 1, 2, 3, 4}) {
            SCOPED_TRACE("max_rows " + std::to_string(maxRows) + (binary ? " binary" : " text"));
            // Only a positive limit below the three rows cuts anything: 2 gives 2, while -1, 0, 3
            // and 4 all give 3.
            std::size_t expected = maxRows > 0 && maxRows < 3 ? maxRows : 3;
            writeDense(dir.file("d"), dense, binary, maxRows, true);
            // The header must state the rows written, not the rows passed in, or a later read
            // would look for rows that are not there. With a limit of 2 the text file starts with
            // "2 2", the second number being one column plus the target.
            std::string bytes = readFile(dir.file("d"));
            if (binary)
                EXPECT_EQ(le32(static_cast<int>(expected)) + le32(2), bytes.substr(0, 8));
            else
                EXPECT_EQ(std::to_string(expected) + " 2\n", bytes.substr(0, bytes.find('\n') + 1));
            DenseRead read = readDense(dir.file("d"), binary, 0, true);
            ASSERT_EQ(expected, read.matrix.rows.size());
            for (std::size_t r = 0; r < expected; ++r) {
                EXPECT_EQ(dense.rows[r], read.matrix.rows[r]);
                EXPECT_EQ(dense.targets[r], read.matrix.targets[r]);
            }
        }
    }
}

// A reader cannot tell from the file whether the last column is a target; the caller has to pass
// the same choice that was used for writing.
TEST(ExampleMatrixFile, TargetColumnCountsInTheHeader)
{
    ScratchDir dir;
    DenseMatrix dense;
    dense.cols = 2;
    dense.rows = {{1, 2}, {3, 4}};
    dense.targets = {-1, 1};
    for (bool binary : {false, true}) {
        writeDense(dir.file("d"), dense, binary, 0, true);
        // Read without targets, the target is the last value of each row.
        DenseRead plain = readDense(dir.file("d"), binary, 0, false);
        EXPECT_EQ(3, plain.matrix.cols);
        EXPECT_TRUE(plain.targetsNull);
        ASSERT_EQ(2u, plain.matrix.rows.size());
        EXPECT_EQ((std::vector<double>{1, 2, -1}), plain.matrix.rows[0]);
        EXPECT_EQ((std::vector<double>{3, 4, 1}), plain.matrix.rows[1]);
    }
    SparseMatrix sparse;
    sparse.dim = 5;
    sparse.rows = {{{4, 1}}};
    sparse.targets = {1};
    writeSparse(dir.file("s.txt"), sparse, false, 0, true);
    EXPECT_EQ("1 6\n1 4 1 1\n", readFile(dir.file("s.txt")));
    // The header says 6, and reading with targets takes the target column off again.
    EXPECT_EQ(5, readSparse(dir.file("s.txt"), false, 0, true).matrix.dim);
}

TEST(ExampleMatrixFile, EmptyMatrixIsTheHeaderAlone)
{
    ScratchDir dir;
    DenseMatrix dense;
    dense.cols = 3;
    SparseMatrix sparse;
    sparse.dim = 7;
    for (bool binary : {false, true}) {
        for (bool hasTarget : {false, true}) {
            SCOPED_TRACE(std::string(binary ? "binary" : "text") + (hasTarget ? " targets" : ""));
            // The target column is counted even when there is no row to hold one.
            int headerCols = hasTarget ? 4 : 3;
            writeDense(dir.file("d"), dense, binary, 0, hasTarget);
            std::string header =
                binary ? le32(0) + le32(headerCols) : "0 " + std::to_string(headerCols) + "\n";
            EXPECT_EQ(header, readFile(dir.file("d")));
            DenseRead d = readDense(dir.file("d"), binary, 0, hasTarget);
            // An empty matrix is a successful read, so the row array exists; a null pointer is
            // what a refusal gives.
            EXPECT_FALSE(d.rowsNull);
            // The target array likewise exists, with no elements, whenever targets were asked for.
            EXPECT_EQ(!hasTarget, d.targetsNull);
            EXPECT_TRUE(d.matrix.rows.empty());
            EXPECT_EQ(3, d.matrix.cols);

            writeSparse(dir.file("s"), sparse, binary, 0, hasTarget);
            SparseRead s = readSparse(dir.file("s"), binary, 0, hasTarget);
            EXPECT_FALSE(s.rowsNull);
            EXPECT_EQ(!hasTarget, s.targetsNull);
            EXPECT_TRUE(s.matrix.rows.empty());
            EXPECT_EQ(7, s.matrix.dim);
        }
    }
}

// Rows of no values are the header alone in binary form, blank lines in
// text; they read back with the same counts.
TEST(ExampleMatrixFile, RowsWithoutValuesReadBackWithTheirCount)
{
    ScratchDir dir;
    DenseMatrix dense;
    dense.cols = 0;
    dense.rows = {{}, {}};
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        writeDense(dir.file("d"), dense, binary, 0, false);
        // In text each of the two rows still writes its line break, after the one that ends the
        // header.
        EXPECT_EQ(readFile(dir.file("d")), binary ? le32(2) + le32(0) : std::string("2 0\n\n\n"));
        DenseRead d = readDense(dir.file("d"), binary, 0, false);
        EXPECT_FALSE(d.rowsNull);
        EXPECT_EQ(2u, d.matrix.rows.size());
        EXPECT_EQ(0, d.matrix.cols);
    }
    // A fixed file checks the reader by itself, without relying on the writer for the same form.
    DenseRead three = readDense(kFixtures + "binary_rows_without_values.bin", true, 0, false);
    EXPECT_EQ(3u, three.matrix.rows.size());
}

TEST(ExampleMatrixFile, EmptySparseRowHoldsOnlyTheTerminator)
{
    ScratchDir dir;
    SparseMatrix sparse;
    sparse.dim = 2;
    sparse.rows = {{}};
    writeSparse(dir.file("s.bin"), sparse, true, 0, false);
    // Twelve bytes: one row, dimension 2, and an entry count of zero; the in-memory terminator is
    // not written.
    EXPECT_EQ(le32(1) + le32(2) + le32(0), readFile(dir.file("s.bin")));

    SparseEntry** rows = nullptr;
    double* targets = nullptr;
    int nRows = 0;
    int nCols = 0;
    // Called directly, because the readSparse helper drops the terminator that this test has to
    // see.
    readSparseExampleMatrix(dir.file("s.bin"), rows, targets, nRows, nCols, true, 0, false);
    ASSERT_EQ(1, nRows);
    EXPECT_EQ(-1, indexOf(rows[0][0]));
    // Called only to free the arrays; the copy it returns is not needed.
    takeSparse(rows, targets, nRows, nCols);
}

TEST(ExampleMatrixFile, TextNumbersMayBeSpreadOverLines)
{
    ScratchDir dir;
    // The header says 2 rows of 3 numbers, so with targets the six numbers split into 1 2 | 7 and
    // 3 4 | 8, wherever the lines break. The file also ends right after the last digit.
    writeFile(dir.file("d.txt"), "2\n3\n1\t2 \n\n 7\r\n3\n\n4 8");
    DenseRead d = readDense(dir.file("d.txt"), false, 0, true);
    ASSERT_EQ(2u, d.matrix.rows.size());
    EXPECT_EQ((std::vector<double>{1, 2}), d.matrix.rows[0]);
    EXPECT_EQ((std::vector<double>{3, 4}), d.matrix.rows[1]);
    EXPECT_EQ((std::vector<double>{7, 8}), d.matrix.targets);

    // One row and 4 columns, the last being the target: 2 entries, (0, 1.5) and (3, -2), then the
    // target 9. Form feed and vertical tab separate numbers just as spaces do.
    writeFile(dir.file("s.txt"), "1 4 2\n0\n1.5\n\n3\f-2\v9");
    SparseRead s = readSparse(dir.file("s.txt"), false, 0, true);
    ASSERT_EQ(1u, s.matrix.rows.size());
    ASSERT_EQ(2u, s.matrix.rows[0].size());
    EXPECT_EQ(0, indexOf(s.matrix.rows[0][0]));
    EXPECT_EQ(1.5, valueOf(s.matrix.rows[0][0]));
    EXPECT_EQ(3, indexOf(s.matrix.rows[0][1]));
    EXPECT_EQ(-2.0, valueOf(s.matrix.rows[0][1]));
    EXPECT_EQ(9.0, s.matrix.targets[0]);
    // The header's 4 less the target column.
    EXPECT_EQ(3, s.matrix.dim);
}

TEST(ExampleMatrixFile, MalformedFilesAreRefusedWithNothingHandedOut)
{
    // The flags matter as much as the file: some files are listed twice to check that the dense
    // and the sparse core both refuse them, and a few are wrong only because a target is asked
    // for.
    const struct {
        const char* file;
        bool isSparse;
        bool binary;
        bool hasTarget;
    } cases[] = {
        {"text_empty.txt", false, false, false},
        {"text_header_only_rows.txt", false, false, false},
        {"text_truncated_dense.txt", false, false, false},
        {"text_negative_rows.txt", false, false, false},
        {"text_negative_cols.txt", false, false, false},
        {"text_zero_cols_with_target.txt", false, false, true},
        {"text_not_a_number.txt", false, false, false},
        {"text_number_with_trailing_text.txt", false, false, false},
        {"text_header_overflow.txt", false, false, false},
        {"text_absurd_rows.txt", false, false, false},
        {"text_absurd_cols.txt", false, false, false},
        {"text_negative_cols.txt", true, false, false},
        {"text_sparse_negative_entries.txt", true, false, false},
        {"text_sparse_absurd_entries.txt", true, false, false},
        {"text_sparse_truncated.txt", true, false, false},
        {"text_sparse_fractional_index.txt", true, false, false},
        {"binary_short_header.bin", false, true, false},
        {"binary_truncated_dense.bin", false, true, false},
        {"binary_negative_rows.bin", false, true, false},
        {"binary_negative_rows.bin", true, true, false},
        {"binary_absurd_rows.bin", false, true, false},
        {"binary_absurd_rows.bin", true, true, false},
        {"binary_absurd_cols.bin", false, true, false},
        {"binary_min_cols_with_target.bin", false, true, true},
        {"binary_missing_target.bin", false, true, true},
        // Rows that take no bytes at all could be any number: past a
        // million they are refused.
        {"binary_absurd_rows_without_values.bin", false, true, false},
        {"binary_rows_without_values_beyond_cap.bin", false, true, false},
        {"binary_sparse_negative_entries.bin", true, true, false},
        {"binary_sparse_absurd_entries.bin", true, true, false},
        {"binary_sparse_truncated_entry.bin", true, true, false},
        {"binary_sparse_missing_target.bin", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.isSparse ? " as sparse" : " as dense"));
        // The row limit is 0 in this helper, so the row counts promised by the headers are taken
        // in full.
        const CoreVerdict verdict =
            readWithPoisonedOutputs(kFixtures + c.file, c.isSparse, c.binary, c.hasTarget);
        // The file could be opened, so the status must be the one for bad contents and not the one
        // for a failed open.
        EXPECT_EQ(ExampleMatrixStatus::FileCorrupted, verdict.status);
        EXPECT_TRUE(verdict.rowsNull);
        EXPECT_EQ(nullptr, verdict.targets);
        EXPECT_EQ(0, verdict.nRows);
        EXPECT_EQ(0, verdict.nCols);
    }
}

// Only a regular file is read: anything else is refused as a file that
// cannot be opened, by the cores and by the readers that end the process.
// Each case runs in a child that an alarm ends, so that a reader blocking on
// the pipe (it has no writer) or reading /dev/zero for ever fails its case
// instead of holding the suite.
TEST(ExampleMatrixFile, NoRegularFileIsNotOpened)
{
    ScratchDir dir;
    const std::string fifo = dir.file("fifo");
    // Nobody ever opens the other end, so an ordinary blocking open for reading would wait for
    // ever.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const unsigned kAlarmSeconds = 10;
    const std::string notOpened = "not opened, nothing handed out";
    // A missing name, a folder, a pipe, an endless device and a device that is empty at once.
    const std::string paths[] = {dir.file("missing"), dir.path(), fifo, "/dev/zero", "/dev/null"};
    for (const std::string& path : paths) {
        for (bool isSparse : {false, true}) {
            for (bool binary : {false, true}) {
                SCOPED_TRACE(path + (isSparse ? " as sparse" : " as dense") +
                             (binary ? ", binary" : ", text"));
                RunResult core = runInChild([&] {
                    // The alarm signal ends the child by default, so a hang shows up as a wrong
                    // status.
                    alarm(kAlarmSeconds);
                    const CoreVerdict verdict =
                        readWithPoisonedOutputs(path, isSparse, binary, true);
                    // The child's memory is lost when it ends, so the verdict travels back as
                    // text; both halves must be the good ones to match notOpened.
                    std::printf("%s, %s",
                                verdict.status == ExampleMatrixStatus::FileNotOpened
                                    ? "not opened"
                                    : "another status",
                                verdict.nothingHandedOut() ? "nothing handed out"
                                                           : "something handed out");
                });
                EXPECT_EQ(0, core.status);
                EXPECT_EQ(notOpened, core.output);

                RunResult reader = runInChild([&] {
                    alarm(kAlarmSeconds);
                    // Left unset on purpose of the call: the reader is expected to end the child
                    // before anything could use them.
                    double* t;
                    int n, c;
                    if (isSparse) {
                        SparseEntry** r;
                        readSparseExampleMatrix(path, r, t, n, c, binary, 0, false);
                    } else {
                        double** r;
                        readExampleMatrix(path, r, t, n, c, binary, 0, false);
                    }
                });
                // Status 18 stands for a file that could not be opened for reading, as in the
                // missing-file cases of the next test.
                EXPECT_EQ(18, reader.status);
                EXPECT_EQ(kFileError, reader.output);
            }
        }
    }
}

TEST(ExampleMatrixFile, FileFailuresEndTheProcessWithAMessage)
{
    ScratchDir dir;
    std::string missing = dir.file("missing");
    // The folders on this path do not exist, so creating the file must fail.
    std::string unwritable = dir.file("no/such/folder/m");
    std::string corrupted = kFixtures + "binary_truncated_dense.bin";
    // The expected statuses are 18 for a file that cannot be opened for reading, 20 for one with
    // bad contents and 19 for one that cannot be created. The writers get null arrays together
    // with a row count of 0, so there is no row to follow.
    const struct {
        const char* what;
        std::function<void()> body;
        int status;
    } cases[] = {
        {"dense reader, missing file",
         [&] {
             double** r;
             double* t;
             int n, c;
             readExampleMatrix(missing, r, t, n, c, false, 0, false);
         },
         18},
        {"sparse reader, missing file",
         [&] {
             SparseEntry** r;
             double* t;
             int n, c;
             readSparseExampleMatrix(missing, r, t, n, c, true, 0, true);
         },
         18},
        {"dense reader, corrupted file",
         [&] {
             double** r;
             double* t;
             int n, c;
             readExampleMatrix(corrupted, r, t, n, c, true, 0, false);
         },
         20},
        {"sparse reader, corrupted file",
         [&] {
             SparseEntry** r;
             double* t;
             int n, c;
             readSparseExampleMatrix(kFixtures + "binary_sparse_truncated_entry.bin", r, t, n,
                                     c, true, 0, false);
         },
         20},
        {"dense writer",
         [&] { writeExampleMatrix(unwritable, nullptr, nullptr, 0, 1, false, 0, false); }, 19},
        {"sparse writer",
         [&] { writeSparseExampleMatrix(unwritable, nullptr, nullptr, 0, 1, true, 0, true); }, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each body ends its process, so it runs in a child and the loop can go on to the next
        // case.
        RunResult run = runInChild(c.body);
        EXPECT_EQ(c.status, run.status);
        EXPECT_EQ(kFileError, run.output);
    }
    // A failed writer must not have created the missing folders or the file.
    EXPECT_FALSE(testing_support::fileExists(unwritable));
}

TEST(ExampleMatrixFile, WrittenFilesGetTheDefaultPermissions)
{
    ScratchDir dir;
    // The mask is set to a known value because the result depends on it: 0666 without the bits of
    // 027 is 0640.
    mode_t previous = umask(027);
    DenseMatrix dense;
    dense.cols = 1;
    writeDense(dir.file("d"), dense, true, 0, false);
    // The mask belongs to the whole process, so it is put back before the check and before other
    // tests create files.
    umask(previous);
    EXPECT_EQ(0640, testing_support::fileMode(dir.file("d")));
}
