#pragma once

// How each kernel travels in a model file: its type number, its parameter
// block, and how a kernel is made again from what the block held.  One entry
// per kernel in kernel_formats.cpp; the model writer and reader reach every
// kernel only through it, so a new kernel is its class and one entry.

#include <cstdint>
#include <ostream>

class ByteReader;
class Kernel;
class SVM;
struct ModelFileContents;

struct KernelFormat {
    std::int32_t type;
    // Reads the parameter block into `model`; false when the bytes end first
    // or hold a value that no model of this kernel has.
    bool (*readParameters)(ByteReader& in, ModelFileContents* model);
    // A new kernel for `svm` (its constructor registers it as the solver's
    // kernel) holding the parameters that `model` read.
    Kernel* (*create)(SVM* svm, const ModelFileContents& model);
    // Writes the parameter block of `kernel`, whose kernel_type is `type`.
    void (*writeParameters)(std::ostream& out, Kernel& kernel);
};

// The entry for a kernel type; null for a type that no kernel has.
const KernelFormat* findKernelFormat(std::int32_t type);
