/*
 * Checks the helpers that name and create a case's folder and write its error log, by calling them
 * directly on real files. Each helper returns 0 or an error code and hands its result back through
 * a pointer. The log is opened inside a folder that must already exist, rows then go to the
 * returned descriptor, and the caller closes it.
 */
#include "case_folder.h"
#include "held_out_error_log.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

using testing_support::fileExists;
using testing_support::readFile;
using testing_support::ScratchDir;

namespace {

TEST(CaseFolder, NamesTurnEveryBlankIntoAnUnderscore)
{
    // Only spaces change, one for one: two leading spaces give two underscores after the prefix's
    // own. Tabs and slashes pass through.
    const std::pair<const char*, const char*> cases[] = {
        {"tumour 12", "LeaveOut_tumour_12"},
        {"  a  b ", "LeaveOut___a__b_"},
        {"tab\there", "LeaveOut_tab\there"},
        {"", "LeaveOut_"},
        {"x/y", "LeaveOut_x/y"},
    };
    for (const auto& c : cases) {
        char* name = nullptr;
        EXPECT_EQ(makeCaseFolderName(c.first, &name), 0);
        EXPECT_STREQ(name, c.second);
        // The name is heap memory that the caller must free.
        std::free(name);
    }
}

TEST(CaseFolder, OnlyNewFoldersDirectlyInTheWorkingDirectory)
{
    ScratchDir dir(true);
    EXPECT_EQ(createCaseFolder("LeaveOut_a"), 0);
    EXPECT_EQ(testing_support::fileMode("LeaveOut_a"), 0700);
    EXPECT_EQ(createCaseFolder("LeaveOut_a"), 25);
    // With the parent present, a plain mkdir of LeaveOut_x/y would succeed, so code 25 here comes
    // from refusing the nested name.
    ASSERT_EQ(mkdir("LeaveOut_x", 0700), 0);
    EXPECT_EQ(createCaseFolder("LeaveOut_x/y"), 25);
    EXPECT_FALSE(fileExists("LeaveOut_x/y"));
}

TEST(HeldOutErrorLog, RowsAndAShortHeaderWrite)
{
    ScratchDir dir(true);
    ASSERT_EQ(mkdir("case", 0700), 0);
    int log = -1;
    ASSERT_EQ(openHeldOutErrorLog("case", &log), 0);
    EXPECT_EQ(writeHeldOutErrorRow(log, 1000, 1, 0, 1, -1.5), 0);
    EXPECT_EQ(writeHeldOutErrorRow(log, 5, 0, 0, 0, 1e300), 0);
    EXPECT_EQ(writeCannotSolveRow(log, 20), 0);
    close(log);
    const std::string text = readFile("case/errors.note");
    const std::string head = "#Genes\t#Err\tFP\tFN\tSVM Value\n1000\t1\t0\t1\t-1.500000\n5\t0\t0\t0\t1";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The large value is written in full, then the last row.
    const std::string tail = ".000000\n20\tCannot Solve! Aborting this LOO Case.\n";
    // 1e300 prints 301 digits before the point; head already holds the leading 1, which leaves
    // 300.
    ASSERT_EQ(text.size(), head.size() + 300 + tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(testing_support::fileMode("case/errors.note"), 0600);

    // A log whose header cannot be written is a failure, not a success.
    ASSERT_EQ(mkdir("full", 0700), 0);
    // /dev/full opens normally but fails every write, so the open succeeds and the header is what
    // fails.
    ASSERT_EQ(symlink("/dev/full", "full/errors.note"), 0);
    log = -1;
    EXPECT_EQ(openHeldOutErrorLog("full", &log), 16);
    // The descriptor is handed back even with code 16, so the caller still has to close it.
    EXPECT_GT(log, 0);
    if (log > 0)
        close(log);

    log = -1;
    EXPECT_EQ(openHeldOutErrorLog("missing", &log), 19);
    EXPECT_EQ(log, -1);
}

}  // namespace
