#include "text_conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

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
    const double untouched = 12345.678;
    double expected = untouched;
    bool libraryConverted = std::sscanf(text.c_str(), "%lf", &expected) == 1;
    double got = untouched;
    bool converted = scanDouble(text.c_str(), &got);
    EXPECT_EQ(converted, libraryConverted) << "text \"" << text << "\"";
    EXPECT_EQ(bitsOf(got), bitsOf(expected)) << "text \"" << text << "\" gave " << got
                                            << ", library " << expected;
}

TEST(ScanDouble, MatchesTheLibraryOnEveryForm)
{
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
    };
    for (const char* text : texts)
        expectSameAsLibrary(text);
}

TEST(ScanDouble, MatchesTheLibraryOnRandomDecimals)
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> magnitude(-12.0, 12.0);
    std::uniform_int_distribution<int> precision(0, 20);
    std::uniform_int_distribution<int> form(0, 2);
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
        int value = -777;
        EXPECT_EQ(scanInt(c.text, &value), c.converted) << c.text;
        EXPECT_EQ(value, c.converted ? c.value : -777) << c.text;
        if (c.converted && c.value != INT_MAX && c.value != INT_MIN) {
            int library = 0;
            ASSERT_EQ(std::sscanf(c.text, "%d", &library), 1);
            EXPECT_EQ(value, library) << c.text;
        }
    }
}

}  // namespace
