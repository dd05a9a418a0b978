#include "example_matrix.h"

#include "binary_io.h"
#include "fatal_exit.h"
#include "regular_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ios>
#include <streambuf>
#include <string>
#include <vector>

static_assert(offsetof(SparseEntry, index) == 0 && offsetof(SparseEntry, value) == 4,
              "binary sparse rows move as the in-memory entry image");

namespace {

// Blocks of values move between the file and a row's own memory in one
// transfer; that is only the file's byte order on a little-endian host.
constexpr bool kHostIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Large blocks are cut so that no single transfer exceeds what a stream size
// can express on a 32-bit host.
constexpr std::size_t kMaxTransfer = std::size_t(1) << 30;

// Smallest number of file bytes that one number takes: in text a digit and
// the white space before it, in binary its own width.
constexpr std::uint64_t kTextNumberBytes = 2;

template <typename T>
void reverseBytes(T& value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::size_t k = 0; k < sizeof(T) / 2; ++k) {
        unsigned char swap = bytes[k];
        bytes[k] = bytes[sizeof(T) - 1 - k];
        bytes[sizeof(T) - 1 - k] = swap;
    }
    std::memcpy(&value, bytes, sizeof(T));
}

// The numbers of one open example-matrix file, in text or binary form, with
// a count of the bytes still ahead so that no array is sized beyond what the
// file can fill.
class MatrixSource {
public:
    MatrixSource(std::streambuf& buffer, std::uint64_t size, bool binary)
        : buffer_(buffer), remaining_(size), binary_(binary)
    {
    }

    bool binary() const { return binary_; }

    // Whether `count` items of at least `itemBytes` bytes each fit in what
    // is left of the file.
    bool canHold(std::int64_t count, std::uint64_t itemBytes) const
    {
        if (count < 0)
            return false;
        return static_cast<std::uint64_t>(count) <= remaining_ / itemBytes;
    }

    bool readCount(int& value)
    {
        if (binary_) {
            unsigned char bytes[4];
            std::int32_t field = 0;
            if (!readBlock(bytes, sizeof bytes) ||
                !ByteReader(bytes, sizeof bytes).readInt32(field))
                return false;
            value = field;
            return true;
        }
        if (!readToken())
            return false;
        errno = 0;
        char* end = nullptr;
        long parsed = std::strtol(token_.c_str(), &end, 10);
        if (end != token_.c_str() + token_.size() || errno != 0 || parsed < INT32_MIN ||
            parsed > INT32_MAX)
            return false;
        value = static_cast<int>(parsed);
        return true;
    }

    bool readValue(double& value)
    {
        if (binary_) {
            unsigned char bytes[8];
            return readBlock(bytes, sizeof bytes) &&
                   ByteReader(bytes, sizeof bytes).readDouble(value);
        }
        if (!readToken())
            return false;
        // Out-of-range values come back as the C library rounds them (an
        // infinity, a subnormal), as the writer's six digits may ask for.
        char* end = nullptr;
        value = std::strtod(token_.c_str(), &end);
        return end == token_.c_str() + token_.size();
    }

    bool readValues(double* values, int count)
    {
        if (!binary_) {
            for (int k = 0; k < count; ++k)
                if (!readValue(values[k]))
                    return false;
            return true;
        }
        if (!readBlock(values, static_cast<std::size_t>(count) * sizeof(double)))
            return false;
        if (!kHostIsLittleEndian)
            for (int k = 0; k < count; ++k)
                reverseBytes(values[k]);
        return true;
    }

    bool readEntries(SparseEntry* entries, int count)
    {
        if (!binary_) {
            for (int k = 0; k < count; ++k) {
                int index = 0;
                double value = 0.0;
                if (!readCount(index) || !readValue(value))
                    return false;
                entries[k].index = index;
                entries[k].value = value;
            }
            return true;
        }
        if (!readBlock(entries, static_cast<std::size_t>(count) * sizeof(SparseEntry)))
            return false;
        if (!kHostIsLittleEndian) {
            for (int k = 0; k < count; ++k) {
                std::int32_t index = entries[k].index;
                double value = entries[k].value;
                reverseBytes(index);
                reverseBytes(value);
                entries[k].index = index;
                entries[k].value = value;
            }
        }
        return true;
    }

private:
    void consumed(std::uint64_t bytes) { remaining_ = bytes < remaining_ ? remaining_ - bytes : 0; }

    bool readBlock(void* destination, std::size_t bytes)
    {
        char* target = static_cast<char*>(destination);
        while (bytes > 0) {
            std::size_t chunk = bytes < kMaxTransfer ? bytes : kMaxTransfer;
            std::streamsize got = buffer_.sgetn(target, static_cast<std::streamsize>(chunk));
            if (got != static_cast<std::streamsize>(chunk))
                return false;
            consumed(chunk);
            target += chunk;
            bytes -= chunk;
        }
        return true;
    }

    static bool isSpace(int c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    // The next run of non-blank characters; false at the end of the file.
    bool readToken()
    {
        using Traits = std::streambuf::traits_type;
        token_.clear();
        int c = buffer_.sgetc();
        while (c != Traits::eof() && isSpace(c)) {
            consumed(1);
            c = buffer_.snextc();
        }
        while (c != Traits::eof() && !isSpace(c)) {
            token_.push_back(static_cast<char>(c));
            consumed(1);
            c = buffer_.snextc();
        }
        return !token_.empty();
    }

    std::streambuf& buffer_;
    std::uint64_t remaining_;
    bool binary_;
    std::string token_;
};

// The bytes of an open file descriptor.  A block at least as large as the
// buffer goes straight from the file into its destination (a binary row
// into the row's own memory); smaller reads go through the buffer.  A read
// error ends the bytes, as the end of the file does.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {}

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        buffer_.resize(kBufferBytes);
        char* begin = buffer_.data();
        const std::size_t got = readSome(begin, buffer_.size());
        if (got == 0)
            return traits_type::eof();
        setg(begin, begin, begin + got);
        return traits_type::to_int_type(*gptr());
    }

    std::streamsize xsgetn(char* target, std::streamsize count) override
    {
        std::streamsize done = 0;
        while (done < count) {
            const std::streamsize buffered = egptr() - gptr();
            if (buffered > 0) {
                const std::streamsize take = buffered < count - done ? buffered : count - done;
                std::memcpy(target + done, gptr(), static_cast<std::size_t>(take));
                gbump(static_cast<int>(take));
                done += take;
                continue;
            }
            const std::size_t wanted = static_cast<std::size_t>(count - done);
            if (wanted < kBufferBytes) {
                if (traits_type::eq_int_type(underflow(), traits_type::eof()))
                    break;
                continue;
            }
            const std::size_t got = readSome(target + done, wanted);
            if (got == 0)
                break;
            done += static_cast<std::streamsize>(got);
        }
        return done;
    }

private:
    // Up to `length` bytes; 0 at the end of the file or on an error.
    std::size_t readSome(char* target, std::size_t length)
    {
        for (;;) {
            const ssize_t got = ::read(fd_, target, length);
            if (got < 0 && errno == EINTR)
                continue;
            return got > 0 ? static_cast<std::size_t>(got) : 0;
        }
    }

    static constexpr std::size_t kBufferBytes = std::size_t(1) << 16;

    int fd_;
    std::vector<char> buffer_;  // sized at the first read through it
};

// An open example-matrix file.  Only a regular file is read, so that its
// size bounds every count: a pipe, a device (/dev/zero never ends) or a
// folder is refused as a file that cannot be opened.
class MatrixFile {
public:
    MatrixFile(const std::string& file_name, bool binary)
        : file_(openRegularFile(file_name, &size_)), buffer_(file_.get()),
          source_(buffer_, size_, binary)
    {
    }

    bool opened() const { return file_.get() >= 0; }
    MatrixSource& source() { return source_; }

private:
    std::uint64_t size_ = 0;
    FileDescriptor file_;
    DescriptorBuffer buffer_;
    MatrixSource source_;
};

// The arrays of a matrix under construction: released again unless handed
// out, so a refused file leaves nothing behind.
template <typename Entry>
class PendingMatrix {
public:
    PendingMatrix(int rowCount, bool hasTarget)
        : rows_(new Entry*[rowCount]()), targets_(hasTarget ? new double[rowCount]() : nullptr)
    {
    }
    ~PendingMatrix()
    {
        if (rows_ == nullptr)
            return;
        for (int r = 0; r < filled_; ++r)
            delete[] rows_[r];
        delete[] rows_;
        delete[] targets_;
    }
    PendingMatrix(const PendingMatrix&) = delete;
    PendingMatrix& operator=(const PendingMatrix&) = delete;

    // Takes ownership of the next row.
    void addRow(Entry* row) { rows_[filled_++] = row; }
    double* targets() { return targets_; }

    void handOut(Entry**& rows, double*& targets)
    {
        rows = rows_;
        targets = targets_;
        rows_ = nullptr;
        targets_ = nullptr;
    }

private:
    Entry** rows_;
    double* targets_;
    int filled_ = 0;
};

// Reads the header and applies the row limit and the target column.
bool readHeader(MatrixSource& source, int& rowCount, int& columnCount, int max_rows,
                bool has_target)
{
    if (!source.readCount(rowCount) || !source.readCount(columnCount))
        return false;
    if (max_rows > 0 && max_rows < rowCount)
        rowCount = max_rows;
    if (rowCount < 0 || columnCount < (has_target ? 1 : 0))
        return false;
    if (has_target)
        columnCount -= 1;
    return true;
}

std::uint64_t numberBytes(const MatrixSource& source, std::uint64_t binaryWidth)
{
    return source.binary() ? binaryWidth : kTextNumberBytes;
}

// The fewest file bytes one row record can take: its values (dense) or its
// entry count (sparse), and its target.  A dense row of no values and no
// target takes none.
std::uint64_t minimumRowBytes(const MatrixSource& source, bool dense, int columnCount,
                              bool has_target)
{
    std::uint64_t bytes = has_target ? numberBytes(source, 8) : 0;
    if (dense)
        bytes += static_cast<std::uint64_t>(columnCount) * numberBytes(source, 8);
    else
        bytes += numberBytes(source, 4);
    return bytes;
}

// Most rows of a matrix whose rows take no file bytes (0 columns, no
// target), which the writer writes as the header alone: the file cannot
// vouch for such a count, and each row is still an array of its own.  A
// million such rows cost some 40 MB; a count of two thousand million would
// exhaust the memory.
constexpr int kMaxRowsWithoutBytes = 1 << 20;

// Whether the rest of the file can hold rowCount rows.
bool canHoldRows(const MatrixSource& source, int rowCount, bool dense, int columnCount,
                 bool has_target)
{
    const std::uint64_t rowBytes = minimumRowBytes(source, dense, columnCount, has_target);
    if (rowBytes == 0)
        return rowCount <= kMaxRowsWithoutBytes;
    return source.canHold(rowCount, rowBytes);
}

// A file's whole content held by the caller, read in place.
class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const char* data, std::size_t size)
    {
        char* begin = const_cast<char*>(data);
        setg(begin, begin, begin + size);
    }
};

template <typename Entry, typename ReadRow>
ExampleMatrixStatus readMatrix(MatrixSource& source, Entry**& rows, double*& targets,
                               int& n_rows, int& n_cols, int max_rows, bool has_target,
                               bool dense, ReadRow readRow)
{
    rows = nullptr;
    targets = nullptr;
    n_rows = 0;
    n_cols = 0;
    int rowCount = 0;
    int columnCount = 0;
    if (!readHeader(source, rowCount, columnCount, max_rows, has_target))
        return ExampleMatrixStatus::FileCorrupted;
    if (!canHoldRows(source, rowCount, dense, columnCount, has_target))
        return ExampleMatrixStatus::FileCorrupted;

    PendingMatrix<Entry> matrix(rowCount, has_target);
    for (int r = 0; r < rowCount; ++r) {
        Entry* row = nullptr;
        bool ok = readRow(source, columnCount, row);
        if (row != nullptr)
            matrix.addRow(row);
        if (!ok || (has_target && !source.readValue(matrix.targets()[r])))
            return ExampleMatrixStatus::FileCorrupted;
    }
    matrix.handOut(rows, targets);
    n_rows = rowCount;
    n_cols = columnCount;
    return ExampleMatrixStatus::Read;
}

template <typename Entry, typename ReadRow>
ExampleMatrixStatus readMatrixFile(const std::string& file_name, Entry**& rows,
                                   double*& targets, int& n_rows, int& n_cols, bool binary,
                                   int max_rows, bool has_target, bool dense, ReadRow readRow)
{
    rows = nullptr;
    targets = nullptr;
    n_rows = 0;
    n_cols = 0;
    MatrixFile file(file_name, binary);
    if (!file.opened())
        return ExampleMatrixStatus::FileNotOpened;
    return readMatrix(file.source(), rows, targets, n_rows, n_cols, max_rows, has_target, dense,
                      readRow);
}

template <typename Entry, typename ReadRow>
ExampleMatrixStatus readMatrixBytes(const char* data, std::size_t size, Entry**& rows,
                                    double*& targets, int& n_rows, int& n_cols, bool binary,
                                    int max_rows, bool has_target, bool dense, ReadRow readRow)
{
    MemoryBuffer buffer(data, size);
    MatrixSource source(buffer, size, binary);
    return readMatrix(source, rows, targets, n_rows, n_cols, max_rows, has_target, dense,
                      readRow);
}

bool readDenseRow(MatrixSource& source, int columnCount, double*& row)
{
    row = new double[columnCount]();
    return source.readValues(row, columnCount);
}

bool readSparseRow(MatrixSource& source, int, SparseEntry*& row)
{
    int entryCount = 0;
    std::uint64_t entryBytes = source.binary() ? sizeof(SparseEntry) : 2 * kTextNumberBytes;
    if (!source.readCount(entryCount) || !source.canHold(entryCount, entryBytes))
        return false;
    row = new SparseEntry[static_cast<std::size_t>(entryCount) + 1]();
    row[entryCount].index = -1;
    return source.readEntries(row, entryCount);
}

int rowsToWrite(int n_rows, int max_rows)
{
    return max_rows > 0 && max_rows < n_rows ? max_rows : n_rows;
}

void openForWriting(std::ofstream& out, const std::string& file_name, bool binary)
{
    std::ios::openmode mode = std::ios::out | std::ios::trunc;
    if (binary)
        mode |= std::ios::binary;
    out.open(file_name, mode);
    if (!out.is_open())
        exampleMatrixFileError(kExampleMatrixNotWrittenStatus);
}

void writeHeader(std::ofstream& out, int rowCount, int n_cols, bool binary, bool has_target)
{
    int columnCount = has_target ? n_cols + 1 : n_cols;
    if (binary) {
        writeInt32(out, rowCount);
        writeInt32(out, columnCount);
    } else {
        out << rowCount << ' ' << columnCount << '\n';
        out.flush();
    }
}

void writeBlock(std::ofstream& out, const void* data, std::size_t bytes)
{
    const char* source = static_cast<const char*>(data);
    while (bytes > 0) {
        std::size_t chunk = bytes < kMaxTransfer ? bytes : kMaxTransfer;
        out.write(source, static_cast<std::streamsize>(chunk));
        source += chunk;
        bytes -= chunk;
    }
}

void writeValues(std::ofstream& out, const double* values, int count)
{
    if (kHostIsLittleEndian) {
        writeBlock(out, values, static_cast<std::size_t>(count) * sizeof(double));
        return;
    }
    for (int k = 0; k < count; ++k)
        writeDouble(out, values[k]);
}

void writeEntries(std::ofstream& out, const SparseEntry* entries, int count)
{
    if (kHostIsLittleEndian) {
        writeBlock(out, entries, static_cast<std::size_t>(count) * sizeof(SparseEntry));
        return;
    }
    for (int k = 0; k < count; ++k) {
        writeInt32(out, entries[k].index);
        writeDouble(out, entries[k].value);
    }
}

void endTextLine(std::ofstream& out)
{
    out << '\n';
    out.flush();
}

}  // namespace

ExampleMatrixStatus tryReadExampleMatrix(const std::string& file_name, double**& rows,
                                         double*& targets, int& n_rows, int& n_cols,
                                         bool binary, int max_rows, bool has_target)
{
    return readMatrixFile<double>(file_name, rows, targets, n_rows, n_cols, binary, max_rows,
                                  has_target, true, readDenseRow);
}

ExampleMatrixStatus tryReadSparseExampleMatrix(const std::string& file_name,
                                               SparseEntry**& rows, double*& targets,
                                               int& n_rows, int& n_cols, bool binary,
                                               int max_rows, bool has_target)
{
    return readMatrixFile<SparseEntry>(file_name, rows, targets, n_rows, n_cols, binary,
                                       max_rows, has_target, false, readSparseRow);
}

ExampleMatrixStatus tryParseExampleMatrix(const char* data, std::size_t size, double**& rows,
                                          double*& targets, int& n_rows, int& n_cols,
                                          bool binary, int max_rows, bool has_target)
{
    return readMatrixBytes<double>(data, size, rows, targets, n_rows, n_cols, binary, max_rows,
                                   has_target, true, readDenseRow);
}

ExampleMatrixStatus tryParseSparseExampleMatrix(const char* data, std::size_t size,
                                                SparseEntry**& rows, double*& targets,
                                                int& n_rows, int& n_cols, bool binary,
                                                int max_rows, bool has_target)
{
    return readMatrixBytes<SparseEntry>(data, size, rows, targets, n_rows, n_cols, binary,
                                        max_rows, has_target, false, readSparseRow);
}

namespace {

void exitOnFailure(ExampleMatrixStatus status)
{
    switch (status) {
    case ExampleMatrixStatus::Read:
        return;
    case ExampleMatrixStatus::FileNotOpened:
        exampleMatrixFileError(kExampleMatrixNotReadStatus);
    case ExampleMatrixStatus::FileCorrupted:
        exampleMatrixFileError(kExampleMatrixCorruptedStatus);
    }
}

}  // namespace

void readExampleMatrix(const std::string& file_name, double**& rows, double*& targets,
                       int& n_rows, int& n_cols, bool binary, int max_rows, bool has_target)
{
    exitOnFailure(tryReadExampleMatrix(file_name, rows, targets, n_rows, n_cols, binary,
                                       max_rows, has_target));
}

void readSparseExampleMatrix(const std::string& file_name, SparseEntry**& rows,
                             double*& targets, int& n_rows, int& n_cols, bool binary,
                             int max_rows, bool has_target)
{
    exitOnFailure(tryReadSparseExampleMatrix(file_name, rows, targets, n_rows, n_cols, binary,
                                             max_rows, has_target));
}

void writeExampleMatrix(const std::string& file_name, double** rows, double* targets,
                        int n_rows, int n_cols, bool binary, int max_rows, bool has_target)
{
    std::ofstream out;
    openForWriting(out, file_name, binary);
    int rowCount = rowsToWrite(n_rows, max_rows);
    writeHeader(out, rowCount, n_cols, binary, has_target);
    for (int r = 0; r < rowCount; ++r) {
        if (binary) {
            writeValues(out, rows[r], n_cols);
            if (has_target)
                writeDouble(out, targets[r]);
            continue;
        }
        for (int c = 0; c < n_cols; ++c)
            out << rows[r][c] << ' ';
        if (has_target)
            out << targets[r];
        endTextLine(out);
    }
}

void writeSparseExampleMatrix(const std::string& file_name, SparseEntry** rows,
                              double* targets, int n_rows, int n_cols, bool binary,
                              int max_rows, bool has_target)
{
    std::ofstream out;
    openForWriting(out, file_name, binary);
    int rowCount = rowsToWrite(n_rows, max_rows);
    writeHeader(out, rowCount, n_cols, binary, has_target);
    for (int r = 0; r < rowCount; ++r) {
        int entryCount = sparseLength(rows[r]);
        if (binary) {
            writeInt32(out, entryCount);
            writeEntries(out, rows[r], entryCount);
            if (has_target)
                writeDouble(out, targets[r]);
            continue;
        }
        out << entryCount << ' ';
        for (int k = 0; k < entryCount; ++k)
            out << rows[r][k].index << ' ' << rows[r][k].value << ' ';
        if (has_target)
            out << targets[r];
        endTextLine(out);
    }
}

void exampleMatrixFileError(int status)
{
    fatalExit(status, "$ File error. Check your data.\n\n");
}
