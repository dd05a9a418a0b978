/*
 * Turns integers and doubles into little-endian bytes and back by shifting, so the layout does not
 * depend on the host. The stream writers and the buffer encoders share one byte loop, and a double
 * passes through it as its 64-bit pattern. Arrays of doubles skip that loop on a little-endian
 * host. On the reading side, a cursor moves forward only after a field has been found to fit, so a
 * failed read can be retried as another type.
 */
#include "binary_io.h"

#include <cstring>

namespace {

void encodeLittleEndian(char* bytes, std::uint64_t bits, int width)
{
    // Lowest byte first: 0x01020304 with width 4 becomes 04 03 02 01. Width must not exceed 8,
    // since shifting a 64-bit value by 64 or more is undefined.
    for (int k = 0; k < width; ++k)
        bytes[k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
}

void writeLittleEndian(std::ostream& out, std::uint64_t bits, int width)
{
    char bytes[8];
    encodeLittleEndian(bytes, bits, width);
    out.write(bytes, width);
}

std::uint64_t doubleBits(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The file's byte order is the host's on x86 and most other hosts: then a
// block of doubles is copied as it stands.
bool hostIsLittleEndian()
{
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

double decodeDouble(const unsigned char* bytes)
{
    std::uint64_t bits = 0;
    // Each byte is widened before the shift; as a plain int it could not be moved past bit 31.
    for (int k = 0; k < 8; ++k)
        bits |= static_cast<std::uint64_t>(bytes[k]) << (8 * k);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

void writeByte(std::ostream& out, std::uint8_t value)
{
    writeLittleEndian(out, value, 1);
}

void writeInt32(std::ostream& out, std::int32_t value)
{
    writeLittleEndian(out, static_cast<std::uint32_t>(value), 4);
}

void writeDouble(std::ostream& out, double value)
{
    writeLittleEndian(out, doubleBits(value), 8);
}

void writeDoubles(std::ostream& out, const double* values, std::size_t count)
{
    if (hostIsLittleEndian()) {
        out.write(reinterpret_cast<const char*>(values),
                  static_cast<std::streamsize>(count * sizeof(double)));
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
        writeDouble(out, values[k]);
}

void encodeInt32(char* bytes, std::int32_t value)
{
    encodeLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
}

void encodeDouble(char* bytes, double value)
{
    encodeLittleEndian(bytes, doubleBits(value), 8);
}

void decodeDoublesInPlace(double* values, std::size_t count)
{
    if (hostIsLittleEndian())
        return;
    for (std::size_t k = 0; k < count; ++k) {
        unsigned char bytes[8];
        std::memcpy(bytes, &values[k], 8);
        values[k] = decodeDouble(bytes);
    }
}

bool ByteReader::readByte(std::uint8_t& value)
{
    if (remaining() < 1)
        return false;
    value = data_[position_++];
    return true;
}

bool ByteReader::readInt32(std::int32_t& value)
{
    if (remaining() < 4)
        return false;
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k)
        bits |= static_cast<std::uint32_t>(data_[position_ + k]) << (8 * k);
    // For bits 0xFFFFFFFE the complement is 1, giving -1 - 1 = -2; 0x80000000 reaches the lowest
    // int without overflowing on the way.
    position_ += 4;
    // Two's complement without relying on an implementation-defined cast.
    value = bits <= 0x7FFFFFFFu ? static_cast<std::int32_t>(bits)
                                : -static_cast<std::int32_t>(~bits) - 1;
    return true;
}

bool ByteReader::readDouble(double& value)
{
    if (remaining() < 8)
        return false;
    value = decodeDouble(data_ + position_);
    position_ += 8;
    return true;
}

bool ByteReader::readDoubles(double* values, std::size_t count)
{
    // Dividing the bytes left, instead of multiplying count by 8, keeps a huge count from wrapping
    // past the check. With 20 bytes left, two doubles pass and three fail.
    if (remaining() / 8 < count)
        return false;
    // An empty read may come with a null pointer, which memcpy does not allow even for zero bytes.
    if (count > 0)
        std::memcpy(values, data_ + position_, count * 8);
    decodeDoublesInPlace(values, count);
    position_ += count * 8;
    return true;
}

bool ByteReader::readLine(std::size_t maxLength, std::string& line)
{
    // The extra byte leaves room for the line feed: with maxLength 10, a feed at offset 10 is
    // found and one at offset 11 is not.
    std::size_t limit = remaining() < maxLength + 1 ? remaining() : maxLength + 1;
    if (limit == 0)
        return false;
    const void* found = std::memchr(data_ + position_, '\n', limit);
    if (found == nullptr)
        return false;
    std::size_t length = static_cast<const unsigned char*>(found) - (data_ + position_);
    line.assign(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length + 1;
    return true;
}
