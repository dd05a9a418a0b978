/*
 * Checks how the command line parser turns words into three file names, a selection algorithm and
 * its parameter. Each test passes only the words after the program name to parse(), which builds
 * an argv, calls the parser and returns the outcome as a Parsed value. The tests then compare that
 * value with a table of expected results, refused command lines included.
 */
#include "cross_validation_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    ErrorCode code;
    std::string input, index, stat;
    SelectionAlgorithm algorithm;
    // Only null or non-null carries meaning here; the text is a fixed marker, not the file name
    // given.
    const char* selection;
    float parameter;
};

Parsed parse(std::vector<std::string> words)
{
    // The parser expects the program name at index 0. All insertion must be done before the loop
    // below takes pointers into the strings, since a later one could move them.
    words.insert(words.begin(), "tolvaric");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    // As in a real main, argv ends with a null that argc does not count, hence words.size() and
    // not argv.size() below.
    argv.push_back(nullptr);
    char* input = nullptr;
    char* index = nullptr;
    char* stat = nullptr;
    char* selection = nullptr;
    // These starting values also show up in Parsed when the parser leaves an output alone, so a
    // refused row expecting Fixed and 0 does not prove that they were stored.
    SelectionAlgorithm algorithm = Fixed;
    float parameter = 0.0f;
    Parsed p;
    p.code = parseCrossValidationCommandLine(static_cast<int>(words.size()), argv.data(), &input,
                                             &index, &stat, &algorithm, &selection, &parameter);
    // The names are copied because words, and any pointer into it, ends with this call.
    p.input = input ? input : "";
    p.index = index ? index : "";
    p.stat = stat ? stat : "";
    p.algorithm = algorithm;
    p.selection = selection == nullptr ? nullptr : "set";
    p.parameter = parameter;
    return p;
}

TEST(CrossValidationCommandLine, OptionTable)
{
    struct Case {
        std::vector<std::string> options;
        ErrorCode code;
        SelectionAlgorithm algorithm;
        bool selection;
        float parameter;
    };
    // The first option decides: -user followed by -divbyn 3 stays User with parameter 0. Number
    // text is judged loosely, so "-" and "e" are accepted as 0 and "3-4" as 3, while "abc" and
    // "+2" give 32.
    const Case cases[] = {
        {{}, 0, Fixed, false, 0.0f},
        {{"-fixed", "more", "words"}, 0, Fixed, false, 0.0f},
        {{"-Fixed"}, 0, Fixed, false, 0.0f},
        {{"-seed", "12"}, 0, Fixed, false, 0.0f},
        {{"-user"}, 32, User, false, 0.0f},
        {{"-user", "sel.txt", "-divbyn", "3"}, 0, User, true, 0.0f},
        {{"-divbyn"}, 32, DivByN, false, 0.0f},
        {{"-divbyn", "2"}, 0, DivByN, false, 2.0f},
        {{"-divbyn", "2.5"}, 0, DivByN, false, 2.5f},
        {{"-divbyn", " 1e1"}, 0, DivByN, false, 10.0f},
        {{"-divbyn", "1.1"}, 0, DivByN, false, 1.1f},
        {{"-divbyn", "-"}, 0, DivByN, false, 0.0f},
        {{"-divbyn", "e"}, 0, DivByN, false, 0.0f},
        {{"-divbyn", "3-4"}, 0, DivByN, false, 3.0f},
        {{"-divbyn", "abc"}, 32, DivByN, false, 0.0f},
        {{"-divbyn", "+2"}, 32, DivByN, false, 0.0f},
        {{"-ratio", "0.5"}, 33, Fixed, false, 0.0f},
        {{"-ratio"}, 33, Fixed, false, 0.0f},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"in.txt", "idx.txt", "stat.txt"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        const Parsed p = parse(words);
        const std::string label = c.options.empty() ? "(none)" : c.options[0] + " ...";
        EXPECT_EQ(p.code, c.code) << label;
        EXPECT_EQ(p.algorithm, c.algorithm) << label;
        EXPECT_EQ(p.selection != nullptr, c.selection) << label;
        // The comparison is exact, so "1.1" must parse to the same float as the literal 1.1f.
        EXPECT_EQ(p.parameter, c.parameter) << label;
        EXPECT_EQ(p.input, "in.txt");
        EXPECT_EQ(p.index, "idx.txt");
        EXPECT_EQ(p.stat, "stat.txt");
    }
}

TEST(CrossValidationCommandLine, FewerThanThreeWordsAreRefused)
{
    // With the program name added, these are argc values 1, 2 and 3.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{}, {"in.txt"}, {"in.txt", "idx.txt"}}) {
        EXPECT_EQ(parse(words).code, 13) << words.size();
    }
}

}  // namespace
