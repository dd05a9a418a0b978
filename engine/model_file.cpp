// On 32-bit builds a plain stat fails on files whose inode number or size
// does not fit 32 bits; this unit examines the files it writes and reads, so
// it asks for the wide form.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "model_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <new>

#include "file_descriptor.h"
#include "binary_io.h"
#include "fatal_exit.h"
#include "kernel.h"
#include "kernel_formats.h"
#include "phase_timer.h"
#include "regular_file.h"
#include "result_codes.h"
#include "standard_svm.h"

namespace {

const char kBanner[] = "Zephrane V1.77 [Pravonel]";

const char kCannotOpenMessage[] = "$ File error. Arg.\n\n";
const char kUnknownKernelMessage[] = "$ C'est quoi ce foutu kernel, bordel d'ostie ?!?\n\n";
const char kCorruptedMessage[] = "$ The model file is corrupted.\n";
const char kOutOfMemoryMessage[] = "$ Not enough memory to load the model file.\n";

constexpr std::size_t kDoubleBytes = 8;
constexpr std::size_t kInt32Bytes = 4;
constexpr std::size_t kSparseEntryBytes = kInt32Bytes + kDoubleBytes;

// The stream's open of a named pipe waits for a reader, for ever if none
// comes, and a socket cannot be opened at all: either is refused as a model
// file that cannot be opened, before the stream tries.  Only the name is
// looked at, so that nothing is opened or created that the stream would
// not open or create itself.
bool isPipeOrSocket(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

void writeHeaderLine(std::ostream& out, const std::string& text)
{
    out << text << '\n';
    out.flush();
}

// The example of support vector s: in regression the second half of the
// variables stands for the same examples as the first.
int exampleOf(int variable, int example_count)
{
    return example_count > 0 ? variable % example_count : variable;
}

// w[d] += x_d * coef over the support vectors, whatever the kernel: for the
// linear kernel it is the weight vector of dot(w, x) + bias.
void accumulateWeights(const StandardSVM& svm, double* w)
{
    for (int s = 0; s < svm.support_count; ++s) {
        const int k = exampleOf(svm.support_index[s], svm.example_count);
        const double coef = svm.support_coef[s];
        if (svm.sparse_mode) {
            for (const SparseEntry* e = svm.sparse_rows[k]; e->index != -1; ++e)
                if (e->index >= 0 && e->index < svm.input_dim)
                    w[e->index] = w[e->index] + e->value * coef;
        } else {
            const double* row = svm.dense_rows[k];
            for (int d = 0; d < svm.input_dim; ++d)
                w[d] = w[d] + row[d] * coef;
        }
    }
}

// One record.  A dense one goes out straight from the example's row (a
// linear model of every gene makes records of many thousand values); a
// sparse one is encoded whole into `record` and written at once.
void writeSupportVector(std::ostream& out, const StandardSVM& svm, int s, std::vector<char>& record)
{
    const int k = exampleOf(svm.support_index[s], svm.example_count);
    if (!svm.sparse_mode) {
        writeDouble(out, svm.support_coef[s]);
        writeDoubles(out, svm.dense_rows[k], static_cast<std::size_t>(svm.input_dim));
        return;
    }
    const SparseEntry* row = svm.sparse_rows[k];
    const int n = sparseLength(row);
    record.resize(kDoubleBytes + kInt32Bytes + kSparseEntryBytes * static_cast<std::size_t>(n));
    encodeDouble(&record[0], svm.support_coef[s]);
    encodeInt32(&record[kDoubleBytes], n);
    std::size_t length = kDoubleBytes + kInt32Bytes;
    for (int e = 0; e < n; ++e) {
        encodeInt32(&record[length], row[e].index);
        encodeDouble(&record[length + kInt32Bytes], row[e].value);
        length += kSparseEntryBytes;
    }
    out.write(record.data(), static_cast<std::streamsize>(length));
}

// ---- reading -------------------------------------------------------------

bool readDenseRows(ByteReader& in, ModelFileContents* model)
{
    const std::size_t count = static_cast<std::size_t>(model->support_count);
    // In 64 bits, and by division: neither the record size nor count times
    // it need fit a 32-bit size_t.
    const std::uint64_t record =
        kDoubleBytes + kDoubleBytes * static_cast<std::uint64_t>(model->input_dim);
    if (count > 0 && static_cast<std::uint64_t>(in.remaining()) / record < count)
        return false;
    model->dense_rows.resize(count);
    for (std::size_t s = 0; s < count; ++s) {
        std::vector<double>& row = model->dense_rows[s];
        row.resize(static_cast<std::size_t>(model->input_dim));
        if (!in.readDouble(model->coefficients[s]) || !in.readDoubles(row.data(), row.size()))
            return false;
    }
    return true;
}

bool readSparseRows(ByteReader& in, ModelFileContents* model)
{
    const std::size_t count = static_cast<std::size_t>(model->support_count);
    if (in.remaining() / (kDoubleBytes + kInt32Bytes) < count)
        return false;
    model->sparse_rows.resize(count);
    for (std::size_t s = 0; s < count; ++s) {
        std::int32_t n = 0;
        if (!in.readDouble(model->coefficients[s]) || !in.readInt32(n) || n < 0 ||
            in.remaining() / kSparseEntryBytes < static_cast<std::size_t>(n))
            return false;
        std::vector<SparseEntry>& row = model->sparse_rows[s];
        row.resize(static_cast<std::size_t>(n));
        std::int32_t previous = -1;
        for (SparseEntry& entry : row) {
            std::int32_t index = 0;
            double value = 0.0;
            if (!in.readInt32(index) || !in.readDouble(value))
                return false;
            // Entries must ascend strictly from 0: an index -1 would end the
            // vector early and a disordered one would derail every merge.
            if (index <= previous)
                return false;
            entry.index = index;
            entry.value = value;
            previous = index;
        }
    }
    return true;
}

// Hands the head of a parsed model to the solver, which owns the kernel and
// the rows from then on: the kernel, the bias and the support-vector arrays
// (filled with the rows), and the row array, its rows still null.
void installModelHead(StandardSVM* svm, const ModelFileContents& model)
{
    svm->regression_mode = model.regression;
    svm->sparse_mode = model.sparse;

    Kernel* kernel = findKernelFormat(model.kernel_type)->create(svm, model);
    svm->owned_kernel = kernel;
    svm->kernel = kernel;

    const std::size_t count = static_cast<std::size_t>(model.support_count);
    svm->support_count = model.support_count;
    svm->support_index = new int[count];
    svm->support_coef = new double[count];
    svm->input_dim = model.input_dim;
    svm->bias = model.bias;

    svm->owned_row_count = model.support_count;
    if (model.sparse) {
        svm->owned_sparse_rows = new SparseEntry*[count]();
        svm->sparse_rows = svm->owned_sparse_rows;
    } else {
        svm->owned_dense_rows = new double*[count]();
        svm->dense_rows = svm->owned_dense_rows;
    }
}

// The support vectors become the solver's examples in file order.
void finishInstall(StandardSVM* svm)
{
    svm->variable_count = svm->support_count;
    svm->example_count = svm->support_count;
    svm->kernel->prepare();
    svm->model_ready = true;
}

void installModel(StandardSVM* svm, const ModelFileContents& model)
{
    installModelHead(svm, model);
    const int count = model.support_count;
    for (int s = 0; s < count; ++s) {
        svm->support_index[s] = s;
        svm->support_coef[s] = model.coefficients[s];
        if (model.sparse) {
            const std::vector<SparseEntry>& source = model.sparse_rows[s];
            const std::size_t n = source.size();
            SparseEntry* row = new SparseEntry[n + 1];
            for (std::size_t e = 0; e < n; ++e)
                row[e] = source[e];
            row[n].index = -1;
            row[n].value = 0.0;
            svm->sparse_rows[s] = row;
        } else {
            const std::vector<double>& source = model.dense_rows[s];
            double* row = new double[source.size()];
            std::copy(source.begin(), source.end(), row);
            svm->dense_rows[s] = row;
        }
    }
    finishInstall(svm);
}

// Everything before the support vectors, up to the check that the file can
// hold a coefficient per support vector; `in` is left at the first record.
ModelReadResult parseModelHead(ByteReader& in, ModelFileContents* model)
{
    *model = ModelFileContents();

    // Header lines are comments: skipped whatever they say, however many.
    std::string line;
    while (in.peek() == '#')
        if (!in.readLine(kModelLineLimit, line))
            return ModelReadResult::Corrupted;

    std::uint8_t regression = 0;
    std::uint8_t sparse = 0;
    if (!in.readByte(regression) || !in.readByte(sparse) || !in.readInt32(model->kernel_type))
        return ModelReadResult::Corrupted;
    model->regression = regression != 0;
    model->sparse = sparse != 0;
    const KernelFormat* format = findKernelFormat(model->kernel_type);
    if (format == nullptr)
        return ModelReadResult::UnknownKernel;

    if (!format->readParameters(in, model) || !in.readInt32(model->support_count) ||
        !in.readInt32(model->input_dim) || !in.readDouble(model->bias))
        return ModelReadResult::Corrupted;
    if (model->support_count < 0 || model->input_dim < 0)
        return ModelReadResult::Corrupted;

    // Every support vector needs at least its coefficient: a count the file
    // cannot hold is refused before anything is sized by it.
    if (in.remaining() / kDoubleBytes < static_cast<std::size_t>(model->support_count))
        return ModelReadResult::Corrupted;
    return ModelReadResult::Loaded;
}

// `length` bytes at `offset`; false when the file ends first or cannot be
// read.
bool readAt(int fd, void* target, std::size_t length, off_t offset)
{
    char* bytes = static_cast<char*>(target);
    while (length > 0) {
        const ssize_t got = ::pread(fd, bytes, length, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        length -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// The most buffers one read is handed.
#ifdef IOV_MAX
constexpr std::size_t kReadParts = IOV_MAX < 1024 ? IOV_MAX : 1024;
#else
constexpr std::size_t kReadParts = 16;
#endif

// Fills the buffers in turn from the file's current position, as many at a
// time as one read takes (one call per record would cost more than the copy
// for a small model); false when the file ends first or cannot be read.
bool readInto(int fd, std::vector<iovec>& parts)
{
    iovec* part = parts.data();
    std::size_t left = parts.size();
    for (;;) {
        while (left > 0 && part->iov_len == 0) {
            ++part;
            --left;
        }
        if (left == 0)
            return true;
        const int batch = static_cast<int>(left < kReadParts ? left : kReadParts);
        ssize_t got = ::readv(fd, part, batch);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        while (left > 0 && static_cast<std::size_t>(got) >= part->iov_len) {
            got -= static_cast<ssize_t>(part->iov_len);
            ++part;
            --left;
        }
        if (got > 0) {
            part->iov_base = static_cast<char*>(part->iov_base) + got;
            part->iov_len -= static_cast<std::size_t>(got);
        }
    }
}

// Reads the file's `size` bytes from its start, never more: a file that
// grows meanwhile is read as it was sized, one that shrinks gives the bytes
// it still has (and is then refused as cut short).  False when it cannot be
// read.  Holding the bytes lets every count be checked against what the
// file really has before anything is allocated for it.
bool readWholeFile(int fd, std::uint64_t size, std::vector<unsigned char>* bytes)
{
    if (size > bytes->max_size())
        throw std::bad_alloc();
    bytes->resize(static_cast<std::size_t>(size));
    std::size_t length = 0;
    while (length < bytes->size()) {
        const ssize_t got =
            ::pread(fd, bytes->data() + length, bytes->size() - length, static_cast<off_t>(length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    bytes->resize(length);
    return true;
}

// The head of a dense model is read from the first bytes of the file, and
// every record straight into the solver's rows, so that loading takes one
// copy of the support vectors and no memory beside them.  Returns false,
// having changed nothing, when the head does not parse from those bytes or
// the model is sparse: the file is then read whole (which also gives the
// exact refusal).
constexpr std::size_t kHeadBytes = 1 << 16;

bool readDenseModel(int fd, std::uint64_t size, StandardSVM* svm, ModelReadResult* result)
{
    std::vector<unsigned char> head(static_cast<std::size_t>(size < kHeadBytes ? size : kHeadBytes));
    if (!readAt(fd, head.data(), head.size(), 0))
        return false;
    ByteReader in(head.data(), head.size());
    ModelFileContents model;
    if (parseModelHead(in, &model) != ModelReadResult::Loaded || model.sparse)
        return false;

    const std::size_t count = static_cast<std::size_t>(model.support_count);
    const std::size_t dim = static_cast<std::size_t>(model.input_dim);
    const std::uint64_t record = kDoubleBytes + kDoubleBytes * static_cast<std::uint64_t>(dim);
    if (count > 0 && (size - in.position()) / record < count) {
        *result = ModelReadResult::Corrupted;
        return true;
    }
    installModelHead(svm, model);
    // Every record read straight into its place: the coefficient, then the
    // example's own row.
    std::vector<iovec> parts(2 * count);
    for (std::size_t s = 0; s < count; ++s) {
        double* row = new double[dim];
        svm->dense_rows[s] = row;
        svm->support_index[s] = static_cast<int>(s);
        parts[2 * s] = {&svm->support_coef[s], kDoubleBytes};
        parts[2 * s + 1] = {row, kDoubleBytes * dim};
    }
    if (::lseek(fd, static_cast<off_t>(in.position()), SEEK_SET) < 0 || !readInto(fd, parts)) {
        // The file shrank under the reader.
        svm->clear();
        *result = ModelReadResult::Corrupted;
        return true;
    }
    decodeDoublesInPlace(svm->support_coef, count);
    for (std::size_t s = 0; s < count; ++s)
        decodeDoublesInPlace(svm->dense_rows[s], dim);
    finishInstall(svm);
    *result = ModelReadResult::Loaded;
    return true;
}

}  // namespace

ModelReadResult parseModelFile(const unsigned char* data, std::size_t size,
                               ModelFileContents* model)
{
    ByteReader in(data, size);
    const ModelReadResult head = parseModelHead(in, model);
    if (head != ModelReadResult::Loaded)
        return head;
    model->coefficients.resize(static_cast<std::size_t>(model->support_count));
    const bool complete = model->sparse ? readSparseRows(in, model) : readDenseRows(in, model);
    return complete ? ModelReadResult::Loaded : ModelReadResult::Corrupted;
}

int StandardSVM::saveModel(const std::string& file, double** weights_out, double* bias_out)
{
    PHASE_SCOPE(kWritingModels);
    std::ofstream out;
    if (!isPipeOrSocket(file))
        out.open(file, std::ios::binary | std::ios::trunc);
    if (!model_ready)
        return kEmptyModel;
    if (!out.is_open())
        return kOutputFileNotOpened;

    writeHeaderLine(out, std::string("# ") + kBanner);
    writeHeaderLine(out, "# ");
    writeHeaderLine(out, "# " + std::to_string(support_count) + " support vectors inside");
    writeHeaderLine(out, "# With " + std::to_string(bound_support_count) + " support vectors at C");

    writeByte(out, regression_mode ? 1 : 0);
    writeByte(out, sparse_mode ? 1 : 0);
    if (kernel == nullptr) {
        out.close();
        return kUnknownKernelType;
    }
    const std::int32_t type = kernel->kernel_type;
    writeInt32(out, type);

    const KernelFormat* format = findKernelFormat(type);
    if (format == nullptr) {
        out.close();
        return kUnknownKernelType;
    }
    format->writeParameters(out, *kernel);

    writeInt32(out, support_count);
    writeInt32(out, input_dim);
    writeDouble(out, bias);

    if (weights_out != nullptr) {
        // Zero-filled and released by the caller with free(), like every
        // array the toolkit hands out; never a null block for input_dim 0.
        const std::size_t length = input_dim > 0 ? static_cast<std::size_t>(input_dim) : 1;
        double* w = static_cast<double*>(std::calloc(length, sizeof(double)));
        *weights_out = w;
        if (w == nullptr) {
            out.close();
            return kOutOfMemory;
        }
        accumulateWeights(*this, w);
    }
    if (bias_out != nullptr)
        *bias_out = bias;

    std::vector<char> record;
    for (int s = 0; s < support_count; ++s)
        writeSupportVector(out, *this, s, record);

    // A full disk shows only here, when the buffered bytes fail to go out.
    // The model is then lost, so the caller gets no weights for it either.
    out.close();
    if (out.fail()) {
        if (weights_out != nullptr) {
            std::free(*weights_out);
            *weights_out = nullptr;
        }
        return kWriteFailed;
    }
    return kSuccess;
}

ModelReadResult readModelFile(const std::string& path, StandardSVM* svm)
{
    PHASE_SCOPE(kReadingModels);
    // An earlier model or training state goes first: the solver then holds
    // exactly what the file describes.  Options, labels and the count at the
    // upper bound are left as they are.
    const int bound_count = svm->bound_support_count;
    svm->clear();
    svm->bound_support_count = bound_count;
    try {
        // Only a regular file is read, as its size says: a pipe, a device
        // or a folder is refused before a byte is read.
        std::uint64_t size = 0;
        const FileDescriptor file = openRegularFile(path, &size);
        if (file.get() < 0)
            return ModelReadResult::CannotOpen;
        ModelReadResult result = ModelReadResult::Corrupted;
        if (readDenseModel(file.get(), size, svm, &result)) {
            if (result != ModelReadResult::Loaded)
                svm->bound_support_count = bound_count;
            return result;
        }
        ModelFileContents model;
        {
            std::vector<unsigned char> bytes;
            if (!readWholeFile(file.get(), size, &bytes))
                return ModelReadResult::CannotOpen;
            const ModelReadResult parsed = parseModelFile(bytes.data(), bytes.size(), &model);
            if (parsed != ModelReadResult::Loaded)
                return parsed;
        }
        installModel(svm, model);
        return ModelReadResult::Loaded;
    } catch (const std::bad_alloc&) {
        // A half-installed model is released whole: every pointer it set is
        // either complete or still null.
        svm->clear();
        svm->bound_support_count = bound_count;
        return ModelReadResult::OutOfMemory;
    }
}

void StandardSVM::loadModel(const std::string& file)
{
    switch (readModelFile(file, this)) {
    case ModelReadResult::Loaded:
        return;
    case ModelReadResult::CannotOpen:
        fatalExit(kInputFileNotOpened, kCannotOpenMessage);
    case ModelReadResult::UnknownKernel:
        fatalExit(kUnknownKernelType, kUnknownKernelMessage);
    case ModelReadResult::Corrupted:
        fatalExit(kDataFileCorrupted, kCorruptedMessage);
    case ModelReadResult::OutOfMemory:
        fatalExit(kOutOfMemory, kOutOfMemoryMessage);
    }
}
