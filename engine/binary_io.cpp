#include "binary_io.h"

#include <cstring>

namespace {

void encodeLittleEndian(char* bytes, std::uint64_t bits, int width)
{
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

void encodeInt32(char* bytes, std::int32_t value)
{
    encodeLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
}

void encodeDouble(char* bytes, double value)
{
    encodeLittleEndian(bytes, doubleBits(value), 8);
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
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k)
        bits |= static_cast<std::uint64_t>(data_[position_ + k]) << (8 * k);
    position_ += 8;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool ByteReader::readLine(std::size_t maxLength, std::string& line)
{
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
