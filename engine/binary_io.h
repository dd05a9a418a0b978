#pragma once

// Little-endian field I/O for the engine's binary files.  Fields are written
// and read one at a time, byte by byte, so the files are the same on every
// host whatever its byte order or struct layout.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

void writeByte(std::ostream& out, std::uint8_t value);
void writeInt32(std::ostream& out, std::int32_t value);
void writeDouble(std::ostream& out, double value);
// `count` doubles one after the other, 8 bytes each: straight from memory on
// a little-endian host (a linear model's record is thousands of values).
void writeDoubles(std::ostream& out, const double* values, std::size_t count);

// The same fields encoded into a buffer of at least 4 or 8 bytes, for
// records written in one piece.
void encodeInt32(char* bytes, std::int32_t value);
void encodeDouble(char* bytes, double value);
// Doubles whose 8 little-endian bytes were read into place as they are in
// the file, turned into the host's doubles (nothing to do on most hosts).
void decodeDoublesInPlace(double* values, std::size_t count);

// Reads fields from a byte buffer that it does not own.  Every read checks
// the bytes left first: a read past the end fails and consumes nothing, so a
// truncated file can never make the caller read beyond it.
class ByteReader {
public:
    ByteReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t remaining() const { return size_ - position_; }
    std::size_t position() const { return position_; }
    bool atEnd() const { return position_ == size_; }
    // The next byte without consuming it, -1 at the end.
    int peek() const { return atEnd() ? -1 : data_[position_]; }

    bool readByte(std::uint8_t& value);
    bool readInt32(std::int32_t& value);
    bool readDouble(double& value);
    // `count` doubles, or nothing when fewer bytes are left.
    bool readDoubles(double* values, std::size_t count);

    // Reads one line of at most maxLength bytes and consumes its line feed,
    // which is not stored.  Fails, consuming nothing, when no line feed
    // follows within maxLength bytes.
    bool readLine(std::size_t maxLength, std::string& line);

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};
