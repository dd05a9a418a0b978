/*
 * Builds index files from small lists in a scratch folder and checks the return code, the exact
 * bytes and the mode of what comes out. Most cases sit in one table, where two lists, the sample
 * names and a kind go in and either an output text or an error code is expected. The steps below
 * the builder, turning listed names into positions and writing the non-zero values, are also
 * tested alone, since their codes and edge cases are easier to pin down there.
 */
#include "index_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::fileExists;
using testing_support::fileMode;
using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

// Sample names as the builder takes them; a null entry leaves that sample
// out.
struct Names {
    explicit Names(std::vector<const char*> entries)
    {
        // The tested functions take char**, while the entries are string literals. The cast only
        // bridges the types: writing through these pointers would be undefined behaviour.
        for (const char* entry : entries)
            pointers.push_back(const_cast<char*>(entry));
    }
    // The returned array belongs to this object, so a Names has to outlive the call it is passed
    // to.
    char** data() { return pointers.data(); }
    int count() const { return static_cast<int>(pointers.size()); }
    std::vector<char*> pointers;
};

const std::vector<const char*> kFiveNames = {"A", "B", "C", "D", "E"};

}  // namespace

TEST(BuildIndexFile, ListsGiveTheIndexFile)
{
    const struct {
        const char* what;
        // With 1 the lists hold zero-based positions, with 2 they hold sample names, and with 3
        // the first list holds one label per sample. The values on either side, 0 and 4, expect
        // code 21.
        int kind;
        const char* positive;
        const char* negative;
        std::vector<const char*> names;
        int code;
        // A sample that ends up without a label gets no line. In "positive listed twice", 0, 0 and
        // 1, 2, 4 make five entries for five samples, so the count passes, but position 3 is in
        // neither list and the output has four lines.
        const char* output;  // null: no file is made
    } cases[] = {
        {"positions", 1, "0\n3\n", "1\n2\n4\n", kFiveNames, 0, "1\n-1\n-1\n1\n-1\n"},
        {"positions, sample 2 unnamed", 1, "0\n3\n", "1\n2\n4\n", {"A", "B", nullptr, "D", "E"},
         0, "1\n-1\n1\n-1\n"},
        {"positions with CR line ends", 1, "0\r3", "1\r\n2\r\n\r\n4", kFiveNames, 0,
         "1\n-1\n-1\n1\n-1\n"},
        {"position in both lists", 1, "0\n3\n", "1\n3\n4\n", kFiveNames, 21, nullptr},
        {"position twice as negative", 1, "0\n3\n", "1\n1\n4\n", kFiveNames, 21, nullptr},
        {"position beyond the samples", 1, "0\n3\n", "1\n2\n5\n", kFiveNames, 21, nullptr},
        {"negative position", 1, "-1\n3\n", "1\n2\n4\n", kFiveNames, 21, nullptr},
        {"four entries for five samples", 1, "0\n3\n", "1\n2\n", kFiveNames, 21, nullptr},
        {"positive listed twice", 1, "0\n0\n", "1\n2\n4\n", kFiveNames, 0, "1\n-1\n-1\n-1\n"},
        {"names", 2, "A\nD\n", "B\nC\nE\n", kFiveNames, 0, "1\n-1\n-1\n1\n-1\n"},
        {"unknown name stands for the first sample", 2, "D\nE\n", "Z\nB\nC\n", kFiveNames, 0,
         "-1\n-1\n-1\n1\n1\n"},
        {"names compared exactly", 2, "a\nD", "B\nC\nE", kFiveNames, 0, "1\n-1\n-1\n1\n-1\n"},
        {"unknown name clashes with the first sample", 2, "A\nD\n", "Z\nC\nE\n", kFiveNames, 21,
         nullptr},
        {"labels", 3, "1\n-1\n0\n1\n", nullptr, {"A", "B", "C", "D"}, 0, "1\n-1\n1\n"},
        {"labels, other values kept", 3, "2\n-1\n", nullptr, {"A", "B"}, 0, "2\n-1\n"},
        {"labels, sample 0 unnamed", 3, "1\n-1\n", nullptr, {nullptr, "B"}, 0, "-1\n"},
        {"labels, count differs", 3, "1\n-1\n1\n", nullptr, {"A", "B"}, 21, nullptr},
        {"kind 0", 0, "0\n3\n", "1\n2\n4\n", kFiveNames, 21, nullptr},
        {"kind 4", 4, "0\n3\n", "1\n2\n4\n", kFiveNames, 21, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps an earlier case's .idx file from being mistaken for
        // this one's output.
        ScratchDir dir;
        std::string positive = dir.file("positive.lst");
        std::string negative = dir.file("negative.lst");
        writeFile(positive, c.positive);
        // The path is passed on even when no file is made, so the label cases expect success with
        // nothing at that path.
        if (c.negative != nullptr)
            writeFile(negative, c.negative);
        Names names(c.names);
        std::string base = dir.file("classes");
        // The EXPECT forms let the remaining table cases run after a mismatch.
        EXPECT_EQ(c.code, buildIndexFile(base.c_str(), positive.c_str(), negative.c_str(),
                                         names.data(), names.count(), c.kind));
        if (c.output == nullptr) {
            EXPECT_FALSE(fileExists(base + ".idx"));
        } else {
            EXPECT_EQ(c.output, readFile(base + ".idx"));
            EXPECT_EQ(0600, fileMode(base + ".idx"));
        }
    }
}

TEST(BuildIndexFile, OutputNameAndFailures)
{
    ScratchDir dir;
    std::string positive = dir.file("p");
    std::string negative = dir.file("n");
    std::string missing = dir.file("missing");
    writeFile(positive, "0\n");
    writeFile(negative, "1\n");
    Names names({"A", "B"});

    // The base name gets ".idx" and nothing else; an existing file is replaced.
    std::string base = dir.file("out.v1");
    // The old text is 27 bytes and the new one 5, so a file that was overwritten but not truncated
    // would show a leftover tail.
    writeFile(base + ".idx", "old content that is longer\n");
    EXPECT_EQ(0, buildIndexFile(base.c_str(), positive.c_str(), negative.c_str(), names.data(),
                                2, 1));
    EXPECT_EQ("1\n-1\n", readFile(base + ".idx"));
    EXPECT_FALSE(fileExists(base));

    // Readers' codes come back unchanged; the negative list is read first.
    EXPECT_EQ(18, buildIndexFile(base.c_str(), positive.c_str(), missing.c_str(), names.data(),
                                 2, 1));
    EXPECT_EQ(18, buildIndexFile(base.c_str(), missing.c_str(), negative.c_str(), names.data(),
                                 2, 2));
    // A null path gives 17, which keeps it apart from the 18 of a path that names no file.
    EXPECT_EQ(17, buildIndexFile(base.c_str(), positive.c_str(), nullptr, names.data(), 2, 1));
    // With labels the negative list is not read at all.
    EXPECT_EQ(0, buildIndexFile(base.c_str(), positive.c_str(), missing.c_str(), names.data(),
                                1, 3));
    std::string folderBase = dir.file("no/such/folder/out");
    // Both lists are readable, so 19 can only come from the output, whose folder does not exist.
    EXPECT_EQ(19, buildIndexFile(folderBase.c_str(), positive.c_str(), negative.c_str(),
                                 names.data(), 2, 1));
}

TEST(ReadNameList, PositionOfTheLastEqualName)
{
    ScratchDir dir;
    std::string path = dir.file("names");
    // Blanks and tabs belong to the name; case counts; a null name matches
    // nothing; a doubled name gives its last position.
    writeFile(path, "b\r\n\r\nx y\n\tc\nnone\nb\nZ");
    Names names({"a", "b", nullptr, "x y", "\tc", "b", "z"});
    int* indices = nullptr;
    // The preset differs from the expected 6, so the check below fails if the count is never set.
    int count = 99;
    ASSERT_EQ(0, readNameList(path.c_str(), names.data(), names.count(), &indices, &count));
    ASSERT_EQ(6, count);
    // The blank line is dropped, which leaves six names. "b" sits at 1 and 5 and gives 5, "x y"
    // gives 3 and "\tc" gives 4. "none" is unknown and "Z" differs from "z", so both give 0, the
    // same value a match with the first sample would give.
    EXPECT_EQ((std::vector<int>{5, 3, 4, 0, 5, 0}), std::vector<int>(indices, indices + count));
    // The array is handed over to the caller, who releases it with free.
    std::free(indices);

    EXPECT_EQ(17, readNameList(nullptr, names.data(), names.count(), &indices, &count));
    EXPECT_EQ(17, readNameList(path.c_str(), names.data(), names.count(), nullptr, &count));
    EXPECT_EQ(17, readNameList(path.c_str(), names.data(), names.count(), &indices, nullptr));
    EXPECT_EQ(18, readNameList(dir.file("missing").c_str(), names.data(), names.count(), &indices,
                               &count));
}

TEST(WriteIndexList, NonZeroValuesOneLineEach)
{
    ScratchDir dir;
    std::string path = dir.file("labels.idx");
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus is applied.
    std::vector<int> values = {1, 0, -1, 0, 7, -2147483647 - 1};
    EXPECT_EQ(0, writeIndexList(path.c_str(), values.data(), static_cast<int>(values.size())));
    EXPECT_EQ("1\n-1\n7\n-2147483648\n", readFile(path));
    EXPECT_EQ(0600, fileMode(path));

    // A count of zero still succeeds and empties the file, which held four lines from the call
    // above.
    EXPECT_EQ(0, writeIndexList(path.c_str(), values.data(), 0));
    EXPECT_EQ("", readFile(path));

    EXPECT_EQ(19, writeIndexList(dir.file("no/folder").c_str(), values.data(), 1));
    // On Linux this device can be opened but refuses written bytes for lack of space, so the
    // failure is 16 from writing and not 19 from opening. Systems without it skip the check.
    if (fileExists("/dev/full")) {
        EXPECT_EQ(16, writeIndexList("/dev/full", values.data(), 1));
    }
}
