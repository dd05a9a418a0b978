#include "integer_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::writeFile;

struct List {
    ErrorCode code = -1;
    int* values = nullptr;
    int count = 0;

    explicit List(const std::string& path) { code = readIntegerList(path.c_str(), &values, &count); }
    ~List() { std::free(values); }
    std::vector<int> all() const { return std::vector<int>(values, values + count); }
};

TEST(IntegerList, ReadsOneValuePerLine)
{
    struct Case {
        std::string bytes;
        std::vector<int> values;
    };
    const Case cases[] = {
        {"1\n-1\n1\n", {1, -1, 1}},
        {"1\r\n-1\r\n1\r\n", {1, -1, 1}},
        {"1\r-1\r1\r", {1, -1, 1}},
        {"1\n-1\n1", {1, -1, 1}},
        {"1\n\n\r\n-1\n\n1\n\n\n\r\r", {1, -1, 1}},
        {"\n1\n-1\n1\n", {0, 1, -1, 1}},
        {"", {0}},
        {"1 word\n1.9\n+1\n\t-1\n   \nword\n3\t4\n", {1, 1, 1, -1, 0, 0, 3}},
        {"99999999999\n-99999999999\n2147483647\n-2147483648\n", {INT_MAX, INT_MIN, INT_MAX, INT_MIN}},
        // A byte-order mark is passed over at the very start of the file
        // only; a blank first line after it is still a line of its own.
        {"\xEF\xBB\xBF" "10\n5\n", {10, 5}},
        {"\xEF\xBB\xBF" "-1\r\n1", {-1, 1}},
        {"\xEF\xBB\xBF", {0}},
        {"\xEF\xBB\xBF\n5\n", {0, 5}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "10\n", {0}},
        {"\xEF\xBB" "10\n", {0}},
        {"1\n\xEF\xBB\xBF" "5\n", {1, 0}},
    };
    ScratchDir scratch;
    for (const Case& c : cases) {
        std::string path = scratch.file("list");
        writeFile(path, c.bytes);
        List list(path);
        EXPECT_EQ(list.code, 0) << c.bytes;
        EXPECT_EQ(list.all(), c.values) << c.bytes;
    }
}


TEST(IntegerList, FailuresGiveTheirCodes)
{
    ScratchDir scratch;
    std::string good = scratch.file("good");
    writeFile(good, "1\n");
    int* values = nullptr;
    int count = 0;
    EXPECT_EQ(readIntegerList(nullptr, &values, &count), 17);
    EXPECT_EQ(readIntegerList(good.c_str(), nullptr, &count), 17);
    EXPECT_EQ(readIntegerList(good.c_str(), &values, nullptr), 17);
    EXPECT_EQ(readIntegerList(scratch.file("missing").c_str(), &values, &count), 18);
    EXPECT_EQ(readIntegerList(scratch.path().c_str(), &values, &count), 15);
    std::string pipe = scratch.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(readIntegerList(pipe.c_str(), &values, &count), 15);
    // A file too large for 32-bit counts is refused before any allocation
    // (sparse, so it costs no disk space).
    std::string huge = scratch.file("huge");
    writeFile(huge, "1\n");
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(INT_MAX)), 0);
    EXPECT_EQ(readIntegerList(huge.c_str(), &values, &count), 15);
    for (int preset : {1, -1, INT_MIN}) {
        count = preset;
        EXPECT_EQ(readIntegerList(good.c_str(), &values, &count), 21);
    }
    EXPECT_EQ(values, nullptr);

    // A line of NUL bytes is counted but holds no text: the walk runs
    // short, and the array stays handed out.
    List nulLine(std::string(TEST_DATA_DIR) + "/toolkit/integer_list_nul_line.txt");
    EXPECT_EQ(nulLine.code, 21);
    EXPECT_EQ(nulLine.count, 3);
    EXPECT_NE(nulLine.values, nullptr);
}

}  // namespace
