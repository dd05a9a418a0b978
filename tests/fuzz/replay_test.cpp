// Replays every seed and every kept crash input of the fuzz targets through
// the same entries, so the ordinary build guards each reader against inputs
// that once broke it.

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reader_entries.h"
#include "test_support.h"

namespace {

const std::string kFuzzDir = std::string(TEST_DATA_DIR) + "/../fuzz";

using Entry = bool (*)(const std::uint8_t*, std::size_t);

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list and no error. A target may thus have no
    // crashes folder, while the test itself refuses an empty seed list.
    if (dir == nullptr)
        return files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Left in, .gitkeep would count as a seed and hide an otherwise empty corpus.
        if (name != "." && name != ".." && name != ".gitkeep")
            files.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting replays the files in the same sequence on each run.
    std::sort(files.begin(), files.end());
    return files;
}

struct Target {
    // Names the subfolder under corpus and crashes and also the gtest case, so it must be unique
    // and hold just letters, digits and underscores.
    const char* name;
    Entry entry;
};

const Target kTargets[] = {
    {"expression_file_fuzz", reader_entries::expressionFile},
    {"integer_list_fuzz", reader_entries::integerList},
    {"model_file_fuzz", reader_entries::modelFile},
    {"example_matrix_fuzz", reader_entries::exampleMatrix},
};

class ReplayTest : public ::testing::TestWithParam<Target> {};

TEST_P(ReplayTest, EverySeedAndCrashInputReadsSafely)
{
    const Target& target = GetParam();
    const std::vector<std::string> seeds = filesIn(kFuzzDir + "/corpus/" + target.name);
    // Without this stop a misspelled target name would replay nothing and still pass.
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << target.name;
    std::vector<std::string> inputs = seeds;
    for (const std::string& crash : filesIn(kFuzzDir + "/crashes/" + target.name))
        inputs.push_back(crash);
    for (const std::string& path : inputs) {
        const std::string bytes = testing_support::readFile(path);
        EXPECT_TRUE(target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 bytes.size()))
            << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, ReplayTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.name);
                         });

// Inputs the fuzzers found, with what the reader gives for them now.
template <std::size_t N>
std::string bytesOf(const char (&literal)[N])
{
    // N counts the zero the compiler appends, so N - 1 drops that one and keeps the zeros written
    // in the literal: "1\n-1\n1\0" gives 7 bytes.
    return std::string(literal, N - 1);
}

TEST(FoundInputs, IntegerListWithNulByteIsRefused)
{
    struct Case {
        std::string bytes;
        int lines;
    };
    const Case cases[] = {
        {bytesOf("1\n-1\0\x01 5\n1\n"), 3},
        {bytesOf("\0 1\n-1\n"), 2},
        {bytesOf("1\n-1\n1\0"), 3},
    };
    for (const Case& c : cases) {
        std::vector<char> text(c.bytes.begin(), c.bytes.end());
        // Closes the last line: the third case has two line feeds of its own and is counted as 3
        // lines.
        text.push_back('\n');
        int* values = nullptr;
        int count = 0;
        // Even when it refuses with 21, the call reports the line count and hands out an array,
        // which the caller must free.
        EXPECT_EQ(parseIntegerList(text.data(), text.size(), &values, &count), 21);
        EXPECT_EQ(count, c.lines);
        EXPECT_NE(values, nullptr);
        std::free(values);
    }
}

}  // namespace
