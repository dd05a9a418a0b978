#include "progress_bar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::kFullProgressBar;
using testing_support::kProgressBarStart;
using testing_support::fileExists;
using testing_support::fileMode;
using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

// What the bar had shown after one step.
struct Snapshot {
    int marks = 0;            // marks on standard output
    bool completed = false;   // standard output shows the finished bar
    bool mirrored = false;    // "Progress.txt" exists
    bool mirrorMatches = false;  // and holds the same bytes as standard output
};

struct BarRun {
    std::string output;  // standard output at the end
    std::vector<Snapshot> afterStep;
    bool mirrorLeft = false;
    std::string mirror;  // "Progress.txt" at the end, if it is a file
};

std::string contentsOrEmpty(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The bar's state is process-wide and its mirror lives in the working
// directory, so every run happens in a child process inside `folder`.
// The child begins a bar of `announced` steps, makes `steps` steps,
// looking at both outputs after each (reading does not disturb the bar),
// and calls progressEnd only when `complete`.
BarRun runBar(const ScratchDir& folder, int announced, int steps, bool complete)
{
    const std::string output = folder.file("stdout");
    const std::string mirror = folder.file("Progress.txt");
    const std::string trace = folder.file("trace");
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.path().c_str()) != 0)
            _exit(2);
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            _exit(3);
        std::ostringstream shots;
        progressBegin(announced);
        for (int k = 0; k < steps; ++k) {
            progressStep();
            std::string shown = contentsOrEmpty(output);
            bool mirrored = isRegularFile(mirror);
            int marks = shown.size() > kProgressBarStart.size() ? static_cast<int>(shown.size() - kProgressBarStart.size()) : 0;
            shots << marks << ' ' << (shown == kFullProgressBar) << ' ' << mirrored << ' '
                  << (mirrored && contentsOrEmpty(mirror) == shown) << '\n';
        }
        if (complete)
            progressEnd();
        std::ofstream(trace) << shots.str();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    BarRun run;
    run.output = readFile(output);
    std::istringstream shots(readFile(trace));
    Snapshot shot;
    while (shots >> shot.marks >> shot.completed >> shot.mirrored >> shot.mirrorMatches)
        run.afterStep.push_back(shot);
    EXPECT_EQ(run.afterStep.size(), static_cast<std::size_t>(steps));
    run.mirrorLeft = isRegularFile(mirror);
    if (run.mirrorLeft)
        run.mirror = readFile(mirror);
    return run;
}

// The marks fall evenly over the steps: after step k about k * 50 / N, and
// the mirror shows what standard output shows until the bar completes.
void expectEvenMarks(const BarRun& run, int announced)
{
    int previous = 0;
    for (std::size_t k = 0; k < run.afterStep.size(); ++k) {
        const Snapshot& shot = run.afterStep[k];
        if (shot.completed) {
            EXPECT_FALSE(shot.mirrored) << "the mirror outlived the bar at step " << k + 1;
            continue;
        }
        double due = (k + 1) * 50.0 / announced;
        EXPECT_GE(shot.marks, static_cast<int>(due) - 1) << "step " << k + 1;
        EXPECT_LE(shot.marks, static_cast<int>(due) + 1) << "step " << k + 1;
        EXPECT_GE(shot.marks, previous);
        EXPECT_TRUE(shot.mirrorMatches) << "step " << k + 1;
        previous = shot.marks;
    }
}

TEST(ProgressBar, CompletedRunsShowFiftyMarksAndRemoveTheMirror)
{
    for (int announced : {1, 0, 7, 50, 1281}) {
        ScratchDir folder;
        BarRun run = runBar(folder, announced, announced, true);
        EXPECT_EQ(run.output, kFullProgressBar) << announced << " steps";
        EXPECT_FALSE(run.mirrorLeft) << announced << " steps";
        expectEvenMarks(run, announced > 0 ? announced : 1);
    }
}

TEST(ProgressBar, StepCountsDecideWhenMarksAppear)
{
    ScratchDir one;
    BarRun single = runBar(one, 1, 1, true);
    ASSERT_EQ(single.afterStep.size(), 1u);
    EXPECT_TRUE(single.afterStep[0].completed);  // progressEnd adds nothing
    EXPECT_EQ(single.output, kFullProgressBar);

    ScratchDir fifty;
    BarRun even = runBar(fifty, 50, 50, true);
    for (int k = 0; k < 49; ++k)
        EXPECT_EQ(even.afterStep[k].marks, k + 1);
    EXPECT_TRUE(even.afterStep[49].completed);

    // A schedule that stops far short of its announced steps: progressEnd
    // draws the rest at once.
    ScratchDir shortRun;
    BarRun ratio = runBar(shortRun, 1281, 3, true);
    EXPECT_EQ(ratio.afterStep[2].marks, 0);
    EXPECT_EQ(ratio.output, kFullProgressBar);
    EXPECT_FALSE(ratio.mirrorLeft);
}

TEST(ProgressBar, AnInterruptedRunLeavesTheMirror)
{
    ScratchDir folder;
    writeFile(folder.file("Progress.txt"), std::string(500, 'x'));  // truncated at begin
    BarRun run = runBar(folder, 7, 3, false);
    EXPECT_EQ(run.output, kProgressBarStart + std::string(21, '>'));
    ASSERT_TRUE(run.mirrorLeft);
    EXPECT_EQ(run.mirror, run.output);

    ScratchDir fresh;
    BarRun freshRun = runBar(fresh, 1281, 100, false);
    EXPECT_EQ(fileMode(fresh.file("Progress.txt")), 0600);
    EXPECT_EQ(freshRun.mirror, freshRun.output);
    EXPECT_EQ(freshRun.output.back(), '>');
}

TEST(ProgressBar, WithoutAMirrorTheBarStillCompletes)
{
    ScratchDir folder;
    // A folder in the mirror's place cannot be opened for writing, even by
    // the superuser.
    ASSERT_EQ(mkdir(folder.file("Progress.txt").c_str(), 0700), 0);
    BarRun run = runBar(folder, 7, 7, true);
    EXPECT_EQ(run.output, kFullProgressBar);
    struct stat info;
    ASSERT_EQ(stat(folder.file("Progress.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST(ProgressBar, StepAndEndBeforeBeginDoNothing)
{
    ScratchDir folder;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.path().c_str()) != 0)
            _exit(2);
        int fd = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        progressStep();
        progressEnd();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(readFile(folder.file("stdout")), "");
    EXPECT_FALSE(fileExists(folder.file("Progress.txt")));
}

TEST(ProgressStepCount, CountsEveryStepOfEveryCaseOfEveryPermutation)
{
    EXPECT_EQ(progressStepCount(10, 38), 380);
    EXPECT_EQ(progressStepCount(10, 38, 5), 1900);
    EXPECT_EQ(progressStepCount(10, 38, 0), 0);
    EXPECT_EQ(progressStepCount(10, 128, INT_MAX), INT_MAX);
    EXPECT_EQ(progressStepCount(13, 65536, 65536), INT_MAX);
    EXPECT_EQ(progressStepCount(INT_MAX, 3), INT_MAX);
}

}  // namespace
