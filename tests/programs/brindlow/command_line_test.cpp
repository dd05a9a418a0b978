/*
 * Checks how parsePermutationCommandLine turns argument words into file names, a permutation
 * count, a seed and a gene selection. Each test builds a word list, hands it to a helper that lays
 * it out like main's argv, and reads the results from one struct. The outputs are preset before
 * the call, so the tests can also tell what the parser left alone. The base arguments come first,
 * then the count, then a table of option sequences.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "permutation_command_line.h"
#include "schedules.h"

namespace {

// Holds the outputs together with the words that argv points into. Short strings may keep their
// characters inside themselves, so copying or moving this struct could leave argv aimed at the old
// object; it is passed around by unique_ptr for that reason.
struct Parsed {
    // Neither this -1 nor the one in permutations is an expected result, so an output the parser
    // did not set shows up.
    ErrorCode code = -1;
    char* inputFile = nullptr;
    char* indexFile = nullptr;
    char* statFile = nullptr;
    int permutations = -1;
    uint32_t seed = 1234;  // preset as main presets the clock
    SelectionAlgorithm algorithm = Fixed;
    char* selectionFile = nullptr;
    float parameter = 0.0f;
    std::vector<std::string> words;
    std::vector<char*> argv;
};

// Parses "brindlow" followed by `args`; the words stay alive with the result.
std::unique_ptr<Parsed> parse(const std::vector<std::string>& args)
{
    auto parsed = std::make_unique<Parsed>();
    parsed->words.push_back("brindlow");
    parsed->words.insert(parsed->words.end(), args.begin(), args.end());
    // Pointers are taken after the last word is in: a later insert could reallocate the vector and
    // leave them dangling.
    for (std::string& word : parsed->words)
        parsed->argv.push_back(&word[0]);
    // As in main, argv ends in a null pointer that argc does not count.
    parsed->argv.push_back(nullptr);
    parsed->code = parsePermutationCommandLine(
        static_cast<int>(parsed->words.size()), parsed->argv.data(), &parsed->inputFile,
        &parsed->indexFile, &parsed->statFile, &parsed->permutations, &parsed->seed,
        &parsed->algorithm, &parsed->selectionFile, &parsed->parameter);
    return parsed;
}

std::vector<std::string> base(const std::vector<std::string>& options, const std::string& perms = "3")
{
    std::vector<std::string> args{"in.txt", "in.idx", "out.stat", perms};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

TEST(PermutationCommandLine, TakesTheFourBaseArgumentsAsTheyStand)
{
    // The first three words are taken by position, so "-x" and "-fixed" are file names here.
    auto parsed = parse({"-x", "-fixed", "stats", "007"});
    ASSERT_EQ(parsed->code, 0);
    EXPECT_STREQ(parsed->inputFile, "-x");
    EXPECT_STREQ(parsed->indexFile, "-fixed");
    EXPECT_STREQ(parsed->statFile, "stats");
    EXPECT_EQ(parsed->permutations, 7);
    EXPECT_EQ(parsed->seed, 1234u);
    EXPECT_EQ(parsed->algorithm, Fixed);
    EXPECT_EQ(parsed->selectionFile, nullptr);
}

TEST(PermutationCommandLine, RefusesBadBaseArgumentsWith13)
{
    // Unlike "-x" or "-fixed", "-seed" is refused in a file position, even with a valid "-seed"
    // "5" further on. The count must be digits alone: a sign, a leading blank or a trailing letter
    // fails, and 2147483648 is one above what a 32-bit int holds.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"in.txt", "in.idx", "out.stat"},
        {"-seed", "in.idx", "out.stat", "3"},
        {"in.txt", "-seed", "out.stat", "3", "-fixed"},
        {"in.txt", "in.idx", "-seed", "3", "-seed", "5"},
        {"in.txt", "in.idx", "out.stat", "12a"},
        {"in.txt", "in.idx", "out.stat", "-5"},
        {"in.txt", "in.idx", "out.stat", "+5"},
        {"in.txt", "in.idx", "out.stat", " 5"},
        // Beyond the largest count: refused, not run as that count.
        {"in.txt", "in.idx", "out.stat", "2147483648"},
        {"in.txt", "in.idx", "out.stat", "99999999999999999999999"},
    };
    for (const auto& args : cases) {
        auto parsed = parse(args);
        EXPECT_EQ(parsed->code, 13) << ::testing::PrintToString(args);
    }
}

TEST(PermutationCommandLine, ReadsThePermutationCount)
{
    // An empty word counts as 0, and leading zeros do not use up the range: 0002147483647 has 13
    // digits and still fits.
    const struct {
        std::string word;
        int expected;
    } cases[] = {
        {"0", 0}, {"", 0}, {"007", 7}, {"2147483647", 2147483647},
        {"0002147483647", 2147483647},
    };
    for (const auto& c : cases) {
        auto parsed = parse(base({}, c.word));
        ASSERT_EQ(parsed->code, 0) << c.word;
        EXPECT_EQ(parsed->permutations, c.expected) << c.word;
    }
}

TEST(PermutationCommandLine, AppliesTheOptionTable)
{
    // Options apply from left to right and a later one overrides an earlier one, but "-fixed"
    // after "-user" "a.txt" changes the algorithm and leaves the file name set. "-user" takes the
    // next word as it is, even "-fixed". Code 29 stands for a bad or missing seed, 5 for no word
    // after "-user" or "-divbyn", 6 for an unreadable divisor, 12 for an unknown word and 33 for
    // "-ratio". A lone "-" reads as divisor 0.
    const struct {
        std::vector<std::string> options;
        ErrorCode code;
        uint32_t seed;
        int algorithm;
        const char* selectionFile;
        float parameter;
    } cases[] = {
        {{}, 0, 1234, Fixed, nullptr, 0.0f},
        {{"-seed", "42"}, 0, 42, Fixed, nullptr, 0.0f},
        {{"-seed", "5", "-seed", "9"}, 0, 9, Fixed, nullptr, 0.0f},
        {{"-seed", ""}, 0, 1234, Fixed, nullptr, 0.0f},
        {{"-seed", "0"}, 0, 0, Fixed, nullptr, 0.0f},
        {{"-seed", "4294967295"}, 0, 4294967295u, Fixed, nullptr, 0.0f},
        {{"-seed", "004294967295"}, 0, 4294967295u, Fixed, nullptr, 0.0f},
        // Beyond 32 bits: refused, not run as the largest seed.
        {{"-seed", "4294967296"}, 29, 1234, Fixed, nullptr, 0.0f},
        {{"-seed", "99999999999999999999"}, 29, 1234, Fixed, nullptr, 0.0f},
        {{"-seed", "7", "-seed", "4294967296"}, 29, 7, Fixed, nullptr, 0.0f},
        {{"-seed", "+5"}, 29, 1234, Fixed, nullptr, 0.0f},
        {{"-seed", "-5"}, 29, 1234, Fixed, nullptr, 0.0f},
        {{"-seed"}, 29, 1234, Fixed, nullptr, 0.0f},
        {{"-seed", "12x"}, 29, 1234, Fixed, nullptr, 0.0f},
        {{"-seed", "-fixed"}, 29, 1234, Fixed, nullptr, 0.0f},
        {{"-ratio"}, 33, 1234, Fixed, nullptr, 0.0f},
        {{"-fixed", "-ratio", "0.5"}, 33, 1234, Fixed, nullptr, 0.0f},
        {{"-user", "a.txt"}, 0, 1234, User, "a.txt", 0.0f},
        {{"-user"}, 5, 1234, Fixed, nullptr, 0.0f},
        {{"-user", "a.txt", "-fixed"}, 0, 1234, Fixed, "a.txt", 0.0f},
        {{"-fixed", "-user", "a.txt"}, 0, 1234, User, "a.txt", 0.0f},
        {{"-user", "-fixed"}, 0, 1234, User, "-fixed", 0.0f},
        {{"-divbyn", "2", "-fixed", "-divbyn", "3"}, 0, 1234, DivByN, nullptr, 3.0f},
        {{"-divbyn", "2.5"}, 0, 1234, DivByN, nullptr, 2.5f},
        {{"-divbyn", "-3"}, 0, 1234, DivByN, nullptr, -3.0f},
        {{"-divbyn", "-"}, 0, 1234, DivByN, nullptr, 0.0f},
        {{"-divbyn", "two"}, 6, 1234, Fixed, nullptr, 0.0f},
        {{"-divbyn", "+2"}, 6, 1234, Fixed, nullptr, 0.0f},
        {{"-divbyn"}, 5, 1234, Fixed, nullptr, 0.0f},
        {{"-fixed", "5"}, 12, 1234, Fixed, nullptr, 0.0f},
        {{"-Fixed"}, 12, 1234, Fixed, nullptr, 0.0f},
        // The first failure decides; later words are not looked at.
        {{"bogus", "-ratio"}, 12, 1234, Fixed, nullptr, 0.0f},
        {{"-seed", "7", "-ratio", "bogus"}, 33, 7, Fixed, nullptr, 0.0f},
    };
    for (const auto& c : cases) {
        auto parsed = parse(base(c.options));
        const std::string label = ::testing::PrintToString(c.options);
        EXPECT_EQ(parsed->code, c.code) << label;
        // Checked after failures too: what was read before the bad word stays, so "-seed" "7"
        // "-seed" "4294967296" ends with code 29 and seed 7.
        EXPECT_EQ(parsed->seed, c.seed) << label;
        // In failing rows the remaining columns are fillers and are not compared.
        if (c.code != 0)
            continue;
        EXPECT_EQ(parsed->algorithm, c.algorithm) << label;
        if (c.selectionFile == nullptr)
            EXPECT_EQ(parsed->selectionFile, nullptr) << label;
        else
            EXPECT_STREQ(parsed->selectionFile, c.selectionFile) << label;
        EXPECT_EQ(parsed->parameter, c.parameter) << label;
    }
}

}  // namespace
