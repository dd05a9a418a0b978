#pragma once

// The pieces the programs' command lines are built from: a table row for
// each option word a program accepts, the procedure that applies a matched
// word with its parameter, and the printer of a usage text kept as lines.
// Each program keeps its own table and placement rule (where options may
// stand, what an unknown word means) in its own parser.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "error_messages.h"
#include "schedules.h"

// What an option word takes from the word after it.
enum class OptionParameter {
    None,           // nothing; the next word is left alone
    SelectionFile,  // a path, taken as it stands
    Number,         // the schedule parameter: number characters only, read with "%f"
    Seed,           // all digits, at most 4294967295 (else invalid); an empty word keeps the seed
};

// Marks a word that chooses no schedule.
constexpr SelectionAlgorithm kNoSchedule = static_cast<SelectionAlgorithm>(0);

// One option word of a program and the codes it fails with there.  The same
// word fails with different codes in different programs, so the codes live
// in each program's table rather than with the word.
struct OptionWord {
    const char* word;           // compared whole and case-sensitively
    OptionParameter parameter;
    SelectionAlgorithm selects;  // set as soon as the word matches; kNoSchedule for none
    ErrorCode refused;          // non-zero: the program does not offer the word
    ErrorCode missing;          // the command line ends after the word
    ErrorCode invalid;          // the parameter word fails its character check
};

// Where a matched option stores what it reads.  A program without "-seed"
// leaves `seed` null.
struct OptionSettings {
    SelectionAlgorithm* algorithm;
    char** selectionFile;
    float* parameter;
    uint32_t* seed;
};

// The row of `table` whose word equals `word`, or null.
const OptionWord* findOptionWord(const OptionWord* table, std::size_t rows, const char* word);

template <std::size_t N>
const OptionWord* findOptionWord(const OptionWord (&table)[N], const char* word)
{
    return findOptionWord(table, N, word);
}

// Applies a matched option.  `parameterWord` is the word after the option,
// null when the command line ends there; it is looked at only when the
// option takes a parameter.  Returns 0 or the first of the row's codes that
// applies: refused, then missing, then invalid.  A "%f" conversion that
// finds no number leaves the parameter as it was.
ErrorCode applyOptionWord(const OptionWord& option, char* parameterWord,
                          const OptionSettings& settings);

// The rule of a program whose one option may stand only at argv[place]: a
// command line that ends before it, or a word there that is no option, is
// left alone (0); otherwise the option is applied with the word after it.
// Words further on are never looked at.
ErrorCode applyOptionAt(const OptionWord* table, std::size_t rows, int argc, char** argv,
                        int place, const OptionSettings& settings);

template <std::size_t N>
ErrorCode applyOptionAt(const OptionWord (&table)[N], int argc, char** argv, int place,
                        const OptionSettings& settings)
{
    return applyOptionAt(table, N, argc, argv, place, settings);
}

// How many words a matched option consumes, itself included.
inline int optionWordCount(const OptionWord& option)
{
    return option.parameter == OptionParameter::None ? 1 : 2;
}

// 1 when the text holds any character outside '0' to '9', else 0 (the empty
// text gives 0).
int hasNonDigit(const char* text);

// The value of an all-digit word, saturated at `limit` so that an overlong
// count or seed cannot wrap around; the empty word gives 0.  A limit one
// past the largest value accepted tells a word beyond it from that value.
uint64_t saturatedDecimal(const char* digits, uint64_t limit);

// One line of a usage text.  A plain line is printed padded with blanks to
// 75 characters (a longer one whole) and then a line end.  A line with a
// word is a format whose "%s" the word fills; it carries its own padding
// and line end.
struct UsageLine {
    const char* text;
    const char* word = nullptr;
};

// A run of usage lines, so that a program's text can be put together from
// its own lines and the paragraphs it shares with the other programs.
struct UsageLines {
    // Implicit, so that a part is named by its array.
    template <std::size_t N>
    constexpr UsageLines(const UsageLine (&lines)[N]) : lines(lines), count(N)
    {
    }
    const UsageLine* lines;
    std::size_t count;
};

// Prints the parts in order on the buffered standard output.
void printUsage(std::initializer_list<UsageLines> parts);

// A line of 75 blanks, and the paragraphs that describe each schedule word
// in the usage texts of the programs that offer it.
extern const UsageLines kBlankUsageLine;
extern const UsageLines kRatioUsage;
extern const UsageLines kUserUsage;
extern const UsageLines kFixedUsage;
extern const UsageLines kDivByNUsage;
