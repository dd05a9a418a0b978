#pragma once

// The model file: four text lines beginning "#" (banner, an empty comment,
// the support-vector count, the count at the upper bound), then packed
// little-endian fields:
//
//   regression flag, sparse flag        1 byte each
//   kernel type                         int32, 0 to 4
//   kernel parameters                   by type (kernel_formats.cpp): none |
//                                       int32 degree, double scale, double
//                                       offset | double std | double scale,
//                                       double offset | sigma as "%g" text
//                                       and a line feed
//   support-vector count, input_dim     int32 each
//   bias                                double
//   per support vector                  double coefficient, then input_dim
//                                       doubles (dense) or int32 n and n
//                                       SparseEntry records (sparse)
//
// StandardSVM::saveModel writes it and StandardSVM::loadModel reads it; the
// parsing itself lives here, free of process exits, so that any byte string
// can be handed to it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sparse_vector.h"

// Longest header line, and longest user-kernel parameter text, in bytes
// without the line feed.
constexpr std::size_t kModelLineLimit = 999;

// Polynomial degrees a model file may hold.  The kernel value costs one
// multiplication per degree, so a hand-made degree of two thousand million
// takes seconds per value; models in use have degrees of 2 to about 10, and
// beyond 1024 the power of any base of magnitude 2 or more is already
// infinite.  A degree of 0 or below would be evaluated as degree 1, which is
// not the kernel such a file claims to hold.  A degree outside the two
// bounds makes the file corrupted.
constexpr std::int32_t kMinPolynomialDegree = 1;
constexpr std::int32_t kMaxPolynomialDegree = 1024;

enum class ModelReadResult {
    Loaded,
    Corrupted,      // truncated, an impossible count, or a line without its end
    UnknownKernel,  // a kernel type outside 0 to 4
    CannotOpen,     // the file cannot be opened or read, or is no regular
                    // file: a pipe, a device, a folder (readModelFile only)
    OutOfMemory,    // the model does not fit in memory (readModelFile only)
};

// Everything a model file holds, in file order.  Sparse rows are stored
// without their terminating index -1 entry.
struct ModelFileContents {
    bool regression = false;
    bool sparse = false;
    std::int32_t kernel_type = 0;
    std::int32_t degree = 0;   // polynomial
    double scale = 0.0;        // polynomial, sigmoid
    double offset = 0.0;       // polynomial, sigmoid
    double gaussian_std = 0.0; // gaussian
    std::string sigma_text;    // user kernel
    std::int32_t support_count = 0;
    std::int32_t input_dim = 0;
    double bias = 0.0;
    std::vector<double> coefficients;
    std::vector<std::vector<double>> dense_rows;
    std::vector<std::vector<SparseEntry>> sparse_rows;
};

// Parses a whole model file held in memory.  Nothing is read beyond size and
// nothing is allocated that the bytes present could not fill.
ModelReadResult parseModelFile(const unsigned char* data, std::size_t size,
                               ModelFileContents* model);

class StandardSVM;

// Reads the model file at path into svm, releasing what svm held before, and
// reports instead of ending the process: StandardSVM::loadModel is this plus
// the process exits (CannotOpen ends it with 18 and "$ File error. Arg.").
// No more bytes are read than the file's size when it was opened.  On any
// result but Loaded svm holds no model.
ModelReadResult readModelFile(const std::string& path, StandardSVM* svm);
