/*
 * Matches command-line words against a program's table of options, stores what they carry through
 * the caller's pointers, and prints usage texts put together from shared paragraphs. applyOptionAt
 * looks up the word at one place and hands its row, with the following word or null, to
 * applyOptionWord, which checks the characters of a number or seed before converting it. Nothing
 * is remembered between calls: settings leave through OptionSettings, and a failure is a code
 * taken from the matched row.
 */
#include "command_line.h"

#include <cstdio>
#include <cstring>

const OptionWord* findOptionWord(const OptionWord* table, std::size_t rows, const char* word)
{
    for (std::size_t i = 0; i < rows; ++i) {
        if (std::strcmp(table[i].word, word) == 0)
            return &table[i];
    }
    return nullptr;
}

ErrorCode applyOptionWord(const OptionWord& option, char* parameterWord,
                          const OptionSettings& settings)
{
    // A refused word returns before anything is stored, so the settings stay as they were.
    if (option.refused != 0)
        return option.refused;
    // The schedule is chosen before the parameter is looked at, so a word
    // that fails for its parameter has still chosen it.
    if (option.selects != kNoSchedule)
        *settings.algorithm = option.selects;
    // Leaving before the null check lets a word without a parameter stand last on the command
    // line.
    if (option.parameter == OptionParameter::None)
        return kSuccess;
    if (parameterWord == nullptr)
        return option.missing;

    switch (option.parameter) {
    // Only the pointer is stored, so the word must stay alive and unchanged for as long as the
    // setting is used.
    case OptionParameter::SelectionFile:
        *settings.selectionFile = parameterWord;
        return kSuccess;
    case OptionParameter::Number:
        if (hasNonNumericChar(parameterWord))
            return option.invalid;
        // "%f" fits because the target is a float; a double there would need "%lf".
        std::sscanf(parameterWord, "%f", settings.parameter);
        return kSuccess;
    case OptionParameter::Seed:
        if (hasNonDigit(parameterWord))
            return option.invalid;
        // An empty word passes the digit check and would convert to 0, so it is passed over to
        // keep the seed already set.
        if (parameterWord[0] != '\0') {
            // Saturating one past the largest seed tells a seed that does
            // not fit from the largest one, which it would otherwise run as.
            const uint64_t value = saturatedDecimal(parameterWord, uint64_t{UINT32_MAX} + 1);
            // The word 4294967295 converts to itself and is stored; 4294967296 and anything larger
            // all come back as 4294967296 and are refused. The check also makes the narrowing cast
            // below lossless.
            if (value > UINT32_MAX)
                return option.invalid;
            *settings.seed = static_cast<uint32_t>(value);
        }
        return kSuccess;
    case OptionParameter::None:
        break;
    }
    return kSuccess;
}

ErrorCode applyOptionAt(const OptionWord* table, std::size_t rows, int argc, char** argv,
                        int place, const OptionSettings& settings)
{
    if (argc <= place)
        return kSuccess;
    const OptionWord* option = findOptionWord(table, rows, argv[place]);
    if (option == nullptr)
        return kSuccess;
    return applyOptionWord(*option, argc > place + 1 ? argv[place + 1] : nullptr, settings);
}

int hasNonDigit(const char* text)
{
    // Bytes above 127 compare greater than '9', so they count as non-digits, as do a sign, a blank
    // or a decimal point.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return 1;
    }
    return 0;
}

uint64_t saturatedDecimal(const char* digits, uint64_t limit)
{
    uint64_t value = 0;
    for (const char* c = digits; *c != '\0'; ++c) {
        // The value is at most `limit` before each step, so nothing wraps as long as limit * 10 +
        // 9 fits in 64 bits. With a limit of 300, the word 3456 gives 3, 34, then 345, and 300 is
        // returned without reading the 6. Characters are not checked here; the caller must have
        // done that.
        value = value * 10 + static_cast<uint64_t>(*c - '0');
        if (value > limit)
            return limit;
    }
    return value;
}

void printUsage(std::initializer_list<UsageLines> parts)
{
    for (const UsageLines& part : parts) {
        for (std::size_t i = 0; i < part.count; ++i) {
            const UsageLine& line = part.lines[i];
            // A plain text is an argument, so a percent sign in it prints as it stands. A text
            // with a word is itself the format: it must hold exactly one "%s" and double any other
            // percent sign.
            if (line.word == nullptr)
                std::printf("%-75s\n", line.text);
            else
                std::printf(line.text, line.word);
        }
    }
}

namespace {

const UsageLine blankLine[] = {{""}};

const UsageLine ratioLines[] = {
    {"      %s WeigthRatio : This algorithm will select genes until the equation \n", "-ratio"},
    {"                            verified:"},
    {"                                              SumOfWeigth(selected genes)"},
    {"                               WeigthRatio <= ---------------------------"},
    {"                                                 SumOfWeigth(all genes)"},
    {"                       NOTE: Progress cannot be established for this method."},
};

const UsageLine userLines[] = {
    {"      %s SelectionFile : This algorithm will recursively select the number \n", "-user"},
    {"                              of genes specified in the 'SelectionFile'."},
    {"                              The file should contain 1 value per line and"},
    {"                              be in decreasing order."},
};

const UsageLine fixedLines[] = {
    {"      %s : This will select a fixed amount of genes at each recursion.     \n", "-fixed"},
    {"                the values are: [ALL; 1000; 500; 200; 100; 50; 30; 20; 10; 5]"},
    {"                NOTE: This algorithm is equivalent to Kestrane v.1.0 recursive"},
    {"                      gene selection algorithm."},
};

const UsageLine divByNLines[] = {
    {"      %s n : This algorithm will select 1/n genes at each new recursion.   \n", "-divbyn"},
    {"                    i.e. Selection(t+1) = Selection(t) / n"},
};

}  // namespace

// These hold pointers into the arrays above, which live for the whole run. The extern declarations
// in the header give the constants external linkage, which a namespace-scope const would otherwise
// lack.
const UsageLines kBlankUsageLine = blankLine;
const UsageLines kRatioUsage = ratioLines;
const UsageLines kUserUsage = userLines;
const UsageLines kFixedUsage = fixedLines;
const UsageLines kDivByNUsage = divByNLines;
