/*
 * Exercises the command-line helpers on small tables built in each test: printing usage text,
 * finding an option word, applying its row and reading decimal digits. Look-up and application are
 * checked apart: findOptionWord yields the address of a row, and applyOptionWord takes a row with
 * the word after it, writes through four pointers and returns an error code. The digit helpers are
 * also called directly, for inputs such as empty text and numbers too large for the seed's type.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Calls must not nest, since googletest allows one capture of standard output at a time.
template <typename Body>
std::string printed(Body body)
{
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(Usage, PlainLinesArePaddedToSeventyFiveAndFormatLinesPrintAsTheyStand)
{
    const UsageLine head[] = {
        {""},
        {"Syntax  :"},
        {"  wider than the padding keeps its own blanks, all of them                     "},
    };
    // A row with a second string is a format: the string replaces %s, and neither padding nor a
    // line end is added.
    const UsageLine tail[] = {
        {"      %s n : a format line carries its own line end \n", "-divbyn"},
        {"last"},
    };
    const std::string text = printed([&] { printUsage({head, kBlankUsageLine, tail}); });
    // Padding fills up to 75 columns: "Syntax  :" has 9 characters and gets 66 blanks, "last" has
    // 4 and gets 71. The wider row is neither cut nor trimmed.
    EXPECT_EQ(text, std::string(75, ' ') + "\n" +
                        "Syntax  :" + std::string(66, ' ') + "\n" +
                        head[2].text + "\n" +
                        std::string(75, ' ') + "\n" +
                        "      -divbyn n : a format line carries its own line end \n" +
                        "last" + std::string(71, ' ') + "\n");
}

TEST(OptionWords, FindsOnlyWholeCaseSensitiveWords)
{
    const OptionWord table[] = {
        {"-fixed", OptionParameter::None, Fixed, 0, 0, 0},
        {"-user", OptionParameter::SelectionFile, User, 0, 5, 0},
    };
    // Comparing addresses shows that the result is the table's own row, not an equal copy.
    EXPECT_EQ(findOptionWord(table, "-user"), &table[1]);
    EXPECT_EQ(findOptionWord(table, "-fixed"), &table[0]);
    for (const char* word : {"-Fixed", "-fixe", "-fixed ", "", "user"})
        EXPECT_EQ(findOptionWord(table, word), nullptr) << '"' << word << '"';
}

// What a matched word stores and returns, for each kind of parameter.  The
// codes in the rows are chosen apart so that the test tells them apart.
TEST(OptionWords, AppliesTheRowOfTheMatchedWord)
{
    // The last three numbers are codes: returned whatever follows, when the parameter is missing,
    // and when it is malformed.
    const OptionWord refused = {"-ratio", OptionParameter::Number, Ratio, 33, 5, 6};
    const OptionWord number = {"-divbyn", OptionParameter::Number, DivByN, 0, 5, 6};
    const OptionWord file = {"-user", OptionParameter::SelectionFile, User, 0, 32, 0};
    const OptionWord seed = {"-seed", OptionParameter::Seed, kNoSchedule, 0, 28, 29};
    const OptionWord fixed = {"-fixed", OptionParameter::None, Fixed, 0, 0, 0};
    struct Case {
        const OptionWord* option;
        const char* parameterWord;  // null: the command line ends after the word
        ErrorCode code;
        SelectionAlgorithm algorithm;
        float parameter;
        bool selectionFileSet;
        uint32_t seed;
    };
    // A parameter of -1 or a seed of 77 is the starting value, so it shows that nothing new was
    // stored, as with "-" and the empty seed, which still return 0. Leading zeros don't count
    // towards the size: "0004294967295" is accepted, while "4294967296", one above UINT32_MAX,
    // gives 29.
    const Case cases[] = {
        // A refused word fails whatever follows, and chooses nothing.
        {&refused, "0.5", 33, Fixed, -1.0f, false, 77},
        {&refused, nullptr, 33, Fixed, -1.0f, false, 77},
        // The schedule is chosen before the parameter is tested.
        {&number, nullptr, 5, DivByN, -1.0f, false, 77},
        {&number, "2x", 6, DivByN, -1.0f, false, 77},
        {&number, "2.5", 0, DivByN, 2.5f, false, 77},
        {&number, "-", 0, DivByN, -1.0f, false, 77},
        {&file, nullptr, 32, User, -1.0f, false, 77},
        {&file, "-fixed", 0, User, -1.0f, true, 77},
        {&seed, nullptr, 28, Fixed, -1.0f, false, 77},
        {&seed, "12x", 29, Fixed, -1.0f, false, 77},
        {&seed, "", 0, Fixed, -1.0f, false, 77},
        {&seed, "0042", 0, Fixed, -1.0f, false, 42},
        // The largest seed is taken; one beyond it would run as that one.
        {&seed, "4294967295", 0, Fixed, -1.0f, false, UINT32_MAX},
        {&seed, "0004294967295", 0, Fixed, -1.0f, false, UINT32_MAX},
        {&seed, "4294967296", 29, Fixed, -1.0f, false, 77},
        {&seed, "99999999999", 29, Fixed, -1.0f, false, 77},
        {&seed, "99999999999999999999999999", 29, Fixed, -1.0f, false, 77},
        {&fixed, "anything", 0, Fixed, -1.0f, false, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option->word) + " " +
                     (c.parameterWord == nullptr ? "(end)" : c.parameterWord));
        // A writable copy that must outlive the checks below, because selectionFile may point into
        // it. A missing word is passed as null, not as empty text: for the seed row null gives 28
        // and "" gives 0.
        std::string storage = c.parameterWord == nullptr ? "" : c.parameterWord;
        SelectionAlgorithm algorithm = Fixed;
        char* selectionFile = nullptr;
        float parameter = -1.0f;
        uint32_t seedValue = 77;
        const ErrorCode code =
            applyOptionWord(*c.option, c.parameterWord == nullptr ? nullptr : &storage[0],
                            {&algorithm, &selectionFile, &parameter, &seedValue});
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(algorithm, c.algorithm);
        EXPECT_EQ(parameter, c.parameter);
        EXPECT_EQ(selectionFile != nullptr, c.selectionFileSet);
        if (selectionFile != nullptr) {
            EXPECT_EQ(selectionFile, &storage[0]);  // the word itself, not a copy
        }
        EXPECT_EQ(seedValue, c.seed);
    }
    EXPECT_EQ(optionWordCount(fixed), 1);
    // A refused option still counts its parameter word.
    EXPECT_EQ(optionWordCount(refused), 2);
    EXPECT_EQ(optionWordCount(seed), 2);
}

TEST(OptionWords, HasNonDigitLooksAtEveryCharacter)
{
    // Only the characters matter, not the size of the number, and empty text has no non-digit. The
    // byte \x80 is negative where char is signed, and must still count as a non-digit.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0}, {"0123456789", 0}, {"12a", 1}, {"-5", 1}, {"+5", 1}, {"5 ", 1},
        {"1\x80", 1}, {"1.0", 1}, {"99999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasNonDigit(c.text), c.expected) << '"' << c.text << '"';
}

TEST(OptionWords, SaturatedDecimalStopsAtItsLimit)
{
    // Both 10 and 11 give 10 under a limit of 10, so the result alone can't tell an exact limit
    // from an excess. The 26-digit number would overflow even 64 bits if it were summed without
    // stopping.
    EXPECT_EQ(saturatedDecimal("", 10), 0u);
    EXPECT_EQ(saturatedDecimal("007", 10), 7u);
    EXPECT_EQ(saturatedDecimal("10", 10), 10u);
    EXPECT_EQ(saturatedDecimal("11", 10), 10u);
    EXPECT_EQ(saturatedDecimal("99999999999999999999999999", UINT32_MAX), UINT32_MAX);
}

}  // namespace
