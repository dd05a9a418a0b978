/*
 * Holds scanDouble, scanInt and formatFixedSix to the results of the C library's sscanf and
 * snprintf. For doubles and fixed-point text, a helper runs both sides on the same input and
 * compares them exactly, so the tables list inputs without expected results. Integers carry
 * explicit expected values, because out-of-range text must clamp. Fixed tables cover the edge
 * cases, and seeded random inputs cover the ground between them.
 */
#include "text_conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Comparing bits tells -0 from 0 and lets a not-a-number match itself, neither of which == on
// doubles does. The memcpy reads the representation without breaking the aliasing rules.
std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// What the C library's "%lf" makes of `text`: converted or not, and the
// exact bits of the value.
void expectSameAsLibrary(const std::string& text)
{
    // Both outputs start from the same value, so a failed conversion passes only if scanDouble
    // leaves its output as untouched as sscanf does.
    const double untouched = 12345.678;
    double expected = untouched;
    // sscanf returns 0 on text that does not match and EOF on empty input; comparing with 1 treats
    // both as not converted.
    bool libraryConverted = std::sscanf(text.c_str(), "%lf", &expected) == 1;
    double got = untouched;
    bool converted = scanDouble(text.c_str(), &got);
    EXPECT_EQ(converted, libraryConverted) << "text \"" << text << "\"";
    EXPECT_EQ(bitsOf(got), bitsOf(expected)) << "text \"" << text << "\" gave " << got
                                            << ", library " << expected;
}

TEST(ScanDouble, MatchesTheLibraryOnEveryForm)
{
    // Several entries sit on rounding borders. For example, 9007199254740993 is 2^53 + 1, halfway
    // between two doubles, and goes to the even one, 9007199254740992.
    const char* const texts[] = {
        "0", "-0", "+0", "0.0", "-0.0", "1", "-1", "+1.5", "1.5e3", "1.5E+3", "2.5e-3",
        "  -2", " 7 ", "12abc", "12 abc", "NA", "", " ", "-", "+", ".", "-.", ".5", "-.5", "5.",
        "1e", "1e+", "1ex", "1e5x", "1.2.3", "1,5", "0x10", "0x1p3", "0X1.8P1", "0x", "inf",
        "-Infinity", "nan", "NaN(123)", "nanx", "1e308", "1e309", "-1e309", "4.9e-324",
        "2.4703282292062327e-324", "1e-400", "0.1", "0.3", "123456789012345678",
        "1234567890123456789012345", "9007199254740993", "9007199254740992", "0.000001",
        "00000000000000000000000000012.5", "1.00000000000000000000000000", "\v3", "\f4",
        "3\v", "1e22", "1e23", "123456789e-22", "123456789e-23", "-0e5", "0e99999",
        "179769313486231570000000000000000000000000000000000000000000000000000000000000000000",
        // Either side of the overflow to infinity, and the largest values of the fast path.
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
        "-1.7976931348623159e308", "0x1.fffffffffffffp1023", "0x1p1024", "-0x1p1024",
        "9007199254740992e22", "9007199254740993e22", "-9007199254740992e22", "1e-22", "1e-23",
    };
    for (const char* text : texts)
        expectSameAsLibrary(text);
}

TEST(ScanDouble, MatchesTheLibraryOnRandomDecimals)
{
    std::mt19937_64 random(20240611);
    // The exponent is drawn evenly, so sizes from 1e-12 to 1e12 are equally likely. Small values
    // printed with few digits also give texts such as "-0.000".
    std::uniform_real_distribution<double> magnitude(-12.0, 12.0);
    std::uniform_int_distribution<int> precision(0, 20);
    std::uniform_int_distribution<int> form(0, 2);
    // The longest text is a fixed one with a sign, 13 integer digits, a point and 20 decimals, 35
    // characters in all.
    char text[128];
    for (int k = 0; k < 20000; ++k) {
        double value = std::pow(10.0, magnitude(random)) * (random() % 2 ? -1.0 : 1.0);
        int digits = precision(random);
        switch (form(random)) {
        case 0: std::snprintf(text, sizeof text, "%.*f", digits, value); break;
        case 1: std::snprintf(text, sizeof text, "%.*e", digits, value); break;
        default: std::snprintf(text, sizeof text, "%.*g", digits, value); break;
        }
        expectSameAsLibrary(text);
    }
}

TEST(ScanInt, ConvertsLikeTheLibraryAndClampsOutOfRange)
{
    struct Case {
        const char* text;
        bool converted;
        int value;
    };
    // Conversion stops at the first character that cannot continue a decimal number, so "0x10"
    // gives 0 and "1.9" gives 1. A sign needs a digit right behind it.
    const Case cases[] = {
        {"1", true, 1},
        {"-1", true, -1},
        {"+1", true, 1},
        {"\t-1", true, -1},
        {"  42 rest", true, 42},
        {"1.9", true, 1},
        {"3\t4", true, 3},
        {"0x10", true, 0},
        {"007", true, 7},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", true, INT_MAX},
        {"-2147483649", true, INT_MIN},
        {"99999999999999999999999999", true, INT_MAX},
        {"-99999999999999999999999999", true, INT_MIN},
        {"", false, 0},
        {"   ", false, 0},
        {"word", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"- 1", false, 0},
    };
    for (const Case& c : cases) {
        // No case expects -777, so it shows whether a failed conversion wrote to the output.
        int value = -777;
        EXPECT_EQ(scanInt(c.text, &value), c.converted) << c.text;
        EXPECT_EQ(value, c.converted ? c.value : -777) << c.text;
        // Clamped results are not compared with sscanf, because the C standard leaves "%d"
        // undefined for values that do not fit an int.
        if (c.converted && c.value != INT_MAX && c.value != INT_MIN) {
            int library = 0;
            ASSERT_EQ(std::sscanf(c.text, "%d", &library), 1);
            EXPECT_EQ(value, library) << c.text;
        }
    }
}

}  // namespace

namespace {

// Both the text and the returned length must match; like snprintf, the length leaves out the
// terminator.
void expectFixedSixLikeLibrary(double value)
{
    // The longest text is that of the most negative double: a sign, 309 digits, a point and 6
    // decimals, 317 characters plus the terminator.
    char expected[kFixedSixBufferSize];
    char got[kFixedSixBufferSize];
    const int expectedLength = std::snprintf(expected, sizeof expected, "%lf", value);
    const int length = formatFixedSix(value, got);
    EXPECT_STREQ(got, expected) << "bits " << std::hex << bitsOf(value);
    EXPECT_EQ(length, expectedLength);
}

TEST(FormatFixedSix, MatchesTheLibraryOnEveryKindOfValue)
{
    // 122.0703125 is exactly 15625/128, so its seventh decimal is a true tie and the result is
    // 122.070312. 9.9999999 rounds up to 10.000000 and gains a digit, and -1e-9 keeps its sign as
    // -0.000000. From 4503599627370496, which is 2^52, doubles have no fraction left.
    const double cases[] = {
        0.0, -0.0, 0.5, -0.25, 1e-7, -1e-9, 1.0, 12625.0,
        // Exact ties at the sixth digit go to the even neighbour.
        122.0703125, 122.0703135 - 0.000001, 0.0000005, 0.0000015, 0.0000025, -0.0000025,
        3.0517578125e-05, 1.52587890625e-05,
        // Rounding that carries into the integer part.
        0.9999995, 0.99999951, 999999.9999995, 9.9999999, -0.9999996,
        // Subnormals, the largest magnitudes of the exact path and beyond.
        5e-324, -2.2250738585072014e-308, 4503599627370495.5, 4503599627370496.0,
        9007199254740993.0, 1e300, -1.7976931348623157e308,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::nan(""), -std::nan(""),
    };
    for (double value : cases)
        expectFixedSixLikeLibrary(value);
}

TEST(FormatFixedSix, MatchesTheLibraryOnRandomValues)
{
    std::mt19937_64 random(2024);
    // Reaches from values that print as zero to values beyond 2^52, where no fraction is left to
    // round.
    std::uniform_int_distribution<int> exponent(-40, 55);
    std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
    for (int k = 0; k < 200000; ++k)
        expectFixedSixLikeLibrary(std::ldexp(mantissa(random), exponent(random)));
    // Every bit pattern, not-a-numbers and subnormals included.
    for (int k = 0; k < 50000; ++k) {
        // Raw bits spread the exponents evenly, which gives very large and very small values that
        // the loop above does not reach.
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        expectFixedSixLikeLibrary(value);
    }
    // Values of a few units of the sixth digit, where ties and carries sit.
    for (int k = 0; k < 50000; ++k)
        expectFixedSixLikeLibrary(static_cast<double>(random() % 100000000) / 128.0 / 1000000.0);
}

}  // namespace
