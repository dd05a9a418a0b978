#include "text_conversions.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The blanks that formatted input skips before a number in the "C" locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Powers of ten that a double holds exactly.
const double kExactPowersOfTen[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};
constexpr int kLargestExactPower = 22;
constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << 53;

// Plain decimals ([blanks][sign]digits[.digits][e[sign]digits], ending the
// cell or followed by a blank) whose significand and power of ten are both
// exact doubles.  One correctly rounded multiplication or division then
// gives the correctly rounded value of the decimal, which is what the C
// library returns.  Anything else is left to the C library.
bool scanPlainDecimal(const char* p, double* value)
{
    while (*p == ' ')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t significand = 0;
    int digits = 0;     // significant digits taken into `significand`
    int exponent = 0;   // power of ten applied to `significand`
    bool anyDigit = false;
    for (; isDigit(*p); ++p) {
        anyDigit = true;
        if (significand == 0 && *p == '0')
            continue;
        if (++digits > 19)
            return false;
        significand = significand * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (*p == '.') {
        for (++p; isDigit(*p); ++p) {
            anyDigit = true;
            --exponent;
            if (significand == 0 && *p == '0')
                continue;
            if (++digits > 19)
                return false;
            significand = significand * 10 + static_cast<std::uint64_t>(*p - '0');
        }
    }
    if (!anyDigit)
        return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == '-' || *p == '+') {
            negativeExponent = *p == '-';
            ++p;
        }
        if (!isDigit(*p))
            return false;
        int written = 0;
        for (; isDigit(*p); ++p) {
            written = written * 10 + (*p - '0');
            if (written > 9999)
                return false;
        }
        exponent += negativeExponent ? -written : written;
    }
    if (*p != '\0' && *p != ' ')
        return false;
    if (significand > kLargestExactInteger)
        return false;
    double result;
    if (significand == 0)
        result = 0.0;
    else if (exponent < -kLargestExactPower || exponent > kLargestExactPower)
        return false;
    else if (exponent < 0)
        result = static_cast<double>(significand) / kExactPowersOfTen[-exponent];
    else
        result = static_cast<double>(significand) * kExactPowersOfTen[exponent];
    *value = negative ? -result : result;
    return true;
}

// Decimal digits of `value` at `out`, most significant first; returns the
// count.
int writeDecimal(std::uint64_t value, char* out)
{
    char reversed[20];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int k = 0; k < count; ++k)
        out[k] = reversed[count - 1 - k];
    return count;
}

// A 128-bit unsigned value as two halves, with the few operations the
// fixed-point conversion needs; the same on every host.
struct Wide {
    std::uint64_t high;
    std::uint64_t low;

    // value * factor, factor below 2^32.
    static Wide product(std::uint64_t value, std::uint32_t factor)
    {
        const std::uint64_t lowPart = (value & 0xFFFFFFFFu) * factor;
        const std::uint64_t highPart = (value >> 32) * factor;
        Wide result;
        result.low = lowPart + (highPart << 32);
        result.high = (highPart >> 32) + (result.low < lowPart ? 1 : 0);
        return result;
    }
    // Bits k and up, for a result known to fit 64 bits; 0 < k < 128.
    std::uint64_t from(int k) const
    {
        if (k >= 64)
            return high >> (k - 64);
        return (low >> k) | (high << (64 - k));
    }
    bool bit(int k) const { return ((k >= 64 ? high >> (k - 64) : low >> k) & 1) != 0; }
    // Whether any of bits 0 .. k-1 is set; 0 <= k < 128.
    bool anyBelow(int k) const
    {
        if (k == 0)
            return false;
        if (k <= 64)
            return (low & (k == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1)) != 0;
        return low != 0 || (high & ((std::uint64_t{1} << (k - 64)) - 1)) != 0;
    }
};

// The exact value is m * 2^-shift, shift >= 1, m below 2^53.  Its integer
// part is m >> shift; the six digits are the fraction times 10^6, rounded to
// nearest with ties to even, which is how the C library rounds the exact
// binary value in the default rounding mode.  A rounding up to 10^6 carries
// into the integer part.
void splitFixedSix(std::uint64_t m, int shift, std::uint64_t* whole, std::uint64_t* micros)
{
    if (shift >= 100) {
        // m * 10^6 is below 2^73, far below half a unit of 2^shift.
        *whole = 0;
        *micros = 0;
        return;
    }
    *whole = shift < 64 ? m >> shift : 0;
    const std::uint64_t fraction = shift < 64 ? m & ((std::uint64_t{1} << shift) - 1) : m;
    const Wide scaled = Wide::product(fraction, 1000000u);
    std::uint64_t digits = scaled.from(shift);
    if (scaled.bit(shift - 1) && (scaled.anyBelow(shift - 1) || (digits & 1) != 0))
        ++digits;
    if (digits == 1000000) {
        digits = 0;
        ++*whole;
    }
    *micros = digits;
}

}  // namespace

int formatFixedSix(double value, char* out)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // Normal numbers carry the hidden bit; subnormals have the exponent of
    // the smallest normal.
    const std::uint64_t m = field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int shift = field == 0 ? 1074 : 1075 - field;
    std::uint64_t whole = 0;
    std::uint64_t micros = 0;
    // Infinities, not-a-numbers and magnitudes from 2^52 on go to the library.
    if (field == 0x7FF || shift < 1)
        return std::snprintf(out, kFixedSixBufferSize, "%lf", value);
    splitFixedSix(m, shift, &whole, &micros);
    int length = 0;
    if (negative)
        out[length++] = '-';
    length += writeDecimal(whole, out + length);
    out[length++] = '.';
    for (int k = 5; k >= 0; --k) {
        out[length + k] = static_cast<char>('0' + micros % 10);
        micros /= 10;
    }
    length += 6;
    out[length] = '\0';
    return length;
}

bool scanDouble(const char* text, double* value)
{
    if (scanPlainDecimal(text, value))
        return true;
    double converted;
    if (std::sscanf(text, "%lf", &converted) != 1)
        return false;
    *value = converted;
    return true;
}

bool scanInt(const char* text, int* value)
{
    const char* p = text;
    while (isSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    if (!isDigit(*p))
        return false;
    // Accumulate the magnitude, saturating once it leaves the int range.
    constexpr std::int64_t kLimit = std::int64_t{INT_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; isDigit(*p); ++p) {
        if (magnitude <= kLimit)
            magnitude = magnitude * 10 + (*p - '0');
    }
    std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX)
        signedValue = INT_MAX;
    if (signedValue < INT_MIN)
        signedValue = INT_MIN;
    *value = static_cast<int>(signedValue);
    return true;
}
