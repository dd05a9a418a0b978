#include "text_conversions.h"

#include <climits>
#include <cstdint>
#include <cstdio>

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

}  // namespace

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
