#pragma once

// Library code: no program of the suite calls this unit; it is kept for training from files.

// Example-matrix files: training matrices of the engine, one row per example
// with an optional target per example, dense (rows of doubles) or sparse
// (rows of SparseEntry ended by index -1), in text or little-endian binary
// form.
//
// File layout: a header of two counts (the number of row records, and the
// values per example plus 1 when the rows carry a target), then one record
// per row.  The file does not say its form, its kind or whether it carries
// targets: it is read back with the three choices it was written with.
//   text   header "rows cols\n"; dense row "v v ... [target]\n"; sparse row
//          "k i v i v ... [target]\n"; doubles with six significant digits.
//   binary int32 rows, int32 cols; dense row: cols float64 [+ float64
//          target]; sparse row: int32 k, k packed 12-byte entries
//          (int32 index, float64 value) [+ float64 target].
//
// The readers hand out arrays allocated with new[]; the caller releases every
// row, the row-pointer array and the target array with delete[].  Without
// targets the target pointer handed out is null.  A row limit max_rows > 0
// reads or writes at most that many rows.

#include "result_codes.h"
#include "sparse_vector.h"

#include <cstddef>
#include <string>

// What a reader's core found.  On anything but Read nothing is handed out:
// the row and target pointers are null and both counts 0.
enum class ExampleMatrixStatus {
    Read,
    // The file cannot be opened, or is no regular file: a pipe, a socket, a
    // device (/dev/zero, /dev/null) or a folder, refused before a byte is
    // read.
    FileNotOpened,
    // A header or count that cannot be read, a negative count, more rows or
    // entries than the rest of the file can hold (rows without any value and
    // target take no bytes: of those at most 1048576 are read), a file that
    // ends early or holds something other than a number where one is due.
    FileCorrupted,
};

// Exit statuses of the reporting wrappers.
constexpr int kExampleMatrixNotReadStatus = kInputFileNotOpened;
constexpr int kExampleMatrixNotWrittenStatus = kOutputFileNotOpened;
constexpr int kExampleMatrixCorruptedStatus = kDataFileCorrupted;

// Cores of the readers: they report instead of ending the process, and never
// read or write outside the arrays they allocate.
ExampleMatrixStatus tryReadExampleMatrix(const std::string& file_name, double**& rows,
                                         double*& targets, int& n_rows, int& n_cols,
                                         bool binary, int max_rows, bool has_target);
ExampleMatrixStatus tryReadSparseExampleMatrix(const std::string& file_name,
                                               SparseEntry**& rows, double*& targets,
                                               int& n_rows, int& n_cols, bool binary,
                                               int max_rows, bool has_target);

// The same cores on a file's whole content already in memory (`size` bytes at
// `data`, only read); they never report FileNotOpened.
ExampleMatrixStatus tryParseExampleMatrix(const char* data, std::size_t size, double**& rows,
                                          double*& targets, int& n_rows, int& n_cols,
                                          bool binary, int max_rows, bool has_target);
ExampleMatrixStatus tryParseSparseExampleMatrix(const char* data, std::size_t size,
                                                SparseEntry**& rows, double*& targets,
                                                int& n_rows, int& n_cols, bool binary,
                                                int max_rows, bool has_target);

// The readers proper: a file that cannot be opened or that is corrupted ends
// the process through exampleMatrixFileError.
void readExampleMatrix(const std::string& file_name, double**& rows, double*& targets,
                       int& n_rows, int& n_cols, bool binary, int max_rows, bool has_target);
void readSparseExampleMatrix(const std::string& file_name, SparseEntry**& rows,
                             double*& targets, int& n_rows, int& n_cols, bool binary,
                             int max_rows, bool has_target);

// The writers create or truncate the file with the platform's default
// permissions; a file that cannot be created ends the process.  For a sparse
// matrix n_cols is the dimension, used only in the header.  targets is read
// only with has_target.
void writeExampleMatrix(const std::string& file_name, double** rows, double* targets,
                        int n_rows, int n_cols, bool binary, int max_rows, bool has_target);
void writeSparseExampleMatrix(const std::string& file_name, SparseEntry** rows,
                              double* targets, int n_rows, int n_cols, bool binary,
                              int max_rows, bool has_target);

// Prints "$ File error. Check your data.\n\n" on standard output and ends the
// process with the given status.
[[noreturn]] void exampleMatrixFileError(int status);
