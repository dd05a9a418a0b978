#pragma once

// The end-to-end checks of a program started as a careless shell or a
// hostile folder may start it: with standard streams closed, under a
// file-size limit, and with named pipes where its output files go.  Each
// program's test names its binary, its words and its own table of cases.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace run_environment {

using testing_support::ChildSetUp;
using testing_support::RunResult;
using testing_support::ScratchDir;

inline const std::string kMessage16 = "\n    Error! Cannot write into a file.\n";
inline const std::string kMessage19 = "\n    Error! Cannot open output file.\n";

inline bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The inputs live in a folder of their own (inputs_), so that a working
// folder holds only what the run writes there.
class RunEnvironmentTest : public testing::Test {
protected:
    void use(const char* binary, std::vector<std::string> words)
    {
        binary_ = binary;
        words_ = std::move(words);
    }

    RunResult run(const ScratchDir& dir, const ChildSetUp& setUp = ChildSetUp()) const
    {
        return testing_support::runProgramWith(setUp, binary_, words_, dir.path());
    }

    // The files, bytes and modes that a run with every stream open leaves.
    std::vector<std::string> filesOfAnOpenRun(std::string* output = nullptr) const
    {
        ScratchDir dir;
        const RunResult result = run(dir);
        EXPECT_EQ(result.status, 0);
        if (output != nullptr)
            *output = result.output;
        return testing_support::snapshotFolder(dir.path(), "", false);
    }

    // Closed standard streams get /dev/null: the run writes what a run with
    // all of them open writes, and prints the same on an open output.
    void expectClosedStreamsChangeNoFile() const
    {
        std::string openOutput;
        const std::vector<std::string> expected = filesOfAnOpenRun(&openOutput);
        const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {0, 1, 2}};
        for (const std::vector<int>& closed : cases) {
            SCOPED_TRACE("closed " + testing::PrintToString(closed));
            ScratchDir dir;
            ChildSetUp setUp;
            setUp.closedDescriptors = closed;
            const RunResult result = run(dir, setUp);
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(testing_support::snapshotFolder(dir.path(), "", false), expected);
            if (std::find(closed.begin(), closed.end(), 1) == closed.end()) {
                EXPECT_EQ(result.output, openOutput);
            }
        }
    }

    // A write beyond the file-size limit fails as on a full disk: 16 and its
    // message under each of `limits`, and no file beyond the limit.  Under
    // `roomy`, which the run stays within, nothing changes.
    void expectLimitsEndWith16(const std::vector<long long>& limits, long long roomy) const
    {
        for (const long long limit : limits) {
            SCOPED_TRACE("limit " + std::to_string(limit));
            ScratchDir dir;
            ChildSetUp setUp;
            setUp.fileSizeLimit = limit;
            const RunResult result = run(dir, setUp);
            EXPECT_EQ(result.status, 16);
            EXPECT_TRUE(endsWith(result.output, kMessage16)) << result.output;
            EXPECT_LE(testing_support::largestFileSize(dir.path()), limit);
        }
        SCOPED_TRACE("limit " + std::to_string(roomy));
        const std::vector<std::string> expected = filesOfAnOpenRun();
        ScratchDir dir;
        ChildSetUp setUp;
        setUp.fileSizeLimit = roomy;
        EXPECT_EQ(run(dir, setUp).status, 0);
        EXPECT_EQ(testing_support::snapshotFolder(dir.path(), "", false), expected);
    }

    // A named pipe under an output name, and the status the run then ends
    // with: that of the file's failed open, with its message; or 0, the run
    // doing without the file, and writing everything else as it would.
    struct PipeCase {
        const char* name;
        int status;
    };

    // Each run is refused at once, and the pipe is left as it is.  The
    // child's alarm ends a run that blocks (status -1) so that a hang fails
    // the case instead of holding up the tests.
    void expectPipesRefused(const std::vector<PipeCase>& cases) const
    {
        const std::vector<std::string> expected = filesOfAnOpenRun();
        for (const PipeCase& c : cases) {
            SCOPED_TRACE(c.name);
            ScratchDir dir;
            const std::string pipe = dir.file(c.name);
            ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
            ChildSetUp setUp;
            setUp.alarmSeconds = 60;
            const RunResult result = run(dir, setUp);
            EXPECT_EQ(result.status, c.status);
            EXPECT_TRUE(testing_support::isPipe(pipe));
            if (c.status == 16 || c.status == 19) {
                EXPECT_TRUE(endsWith(result.output, c.status == 16 ? kMessage16 : kMessage19))
                    << result.output;
            }
            if (c.status == 0) {
                ::unlink(pipe.c_str());
                EXPECT_EQ(testing_support::snapshotFolder(dir.path(), "", false), expected);
            }
        }
    }

    ScratchDir inputs_;

private:
    std::string binary_;
    std::vector<std::string> words_;
};

}  // namespace run_environment
