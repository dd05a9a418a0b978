/*
 * Checks that a run is refused with kRunReplacesNamedFile when it would overwrite a file it was
 * told to read, or when its statistics file would fall on an input or on a working file of the
 * run. One table of cases drives the trainer's check, a second one the checks of the two
 * validators. Each case gets its own scratch folder, where the inputs are written first, then the
 * case's links are made, and only then is the check called. That order matters because a hard link
 * needs an existing target.
 */
#include "replaced_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "schedules.h"
#include "test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::writeFile;

// Every check runs in a scratch working folder that holds the inputs
// "data.txt", "labels.idx" and "counts.sel", and whatever a case adds.
void writeInputs()
{
    // The names are relative, so the caller must already hold a ScratchDir(true); without it the
    // files would land in the folder the tests were started from.
    writeFile("data.txt", "G\tA\tB\ng1\t1\t2\n");
    writeFile("labels.idx", "1\n-1\n");
    writeFile("counts.sel", "1\n");
}

struct TrainerCase {
    const char* what;
    const char* link;    // a second name made for `target` before the check ("" for none)
    const char* target;  // the input it names
    const char* input;
    const char* index;
    SelectionAlgorithm algorithm;
    std::vector<int> schedule;
    ErrorCode expected;
};

// Step files carry their gene count in the name: with the schedule {1000, 500}, an input that is
// also 500g.model is refused, while 200g.genes is harmless because no step has 200 genes. With
// Ratio, any count from the first one down is expected to collide, so 3g.model is refused when the
// schedule starts at 4.
TEST(ReplacedFiles, TrainerInputsAgainstItsProgressAndStepFiles)
{
    // An input called Progress.txt passes while no such file exists, since nothing can be lost,
    // and the selection file matters only with User.
    const TrainerCase cases[] = {
        {"plain inputs", "", "", "data.txt", "labels.idx", Fixed, {1000, 500}, 0},
        {"no Progress.txt yet", "", "", "Progress.txt", "labels.idx", Fixed, {1000}, 0},
        {"input is Progress.txt", "Progress.txt", "data.txt", "data.txt", "labels.idx", Fixed,
         {1000}, kRunReplacesNamedFile},
        {"index is Progress.txt by another path", "Progress.txt", "labels.idx", "data.txt",
         "./Progress.txt", Fixed, {1000}, kRunReplacesNamedFile},
        {"index is a step's model", "500g.model", "labels.idx", "data.txt", "labels.idx", Fixed,
         {1000, 500}, kRunReplacesNamedFile},
        {"input is a step's ranking", "1000g.sort", "data.txt", "data.txt", "labels.idx", DivByN,
         {1000, 500}, kRunReplacesNamedFile},
        {"a count the schedule does not hold", "200g.genes", "data.txt", "data.txt",
         "labels.idx", Fixed, {1000, 500}, 0},
        {"selection file is a step's table", "7g.genes", "counts.sel", "data.txt", "labels.idx",
         User, {7, 7, 3}, kRunReplacesNamedFile},
        {"selection file unused without -user", "Progress.txt", "counts.sel", "data.txt",
         "labels.idx", Fixed, {1000}, 0},
        {"any count down from the first with -ratio", "3g.model", "data.txt", "data.txt",
         "labels.idx", Ratio, {4, 3, 2, 1, 0}, kRunReplacesNamedFile},
    };
    for (const TrainerCase& c : cases) {
        ScratchDir scratch(true);
        writeInputs();
        // A hard link gives one file two unrelated names, so a check that merely compared path
        // strings would miss these collisions. If the link cannot be made, ASSERT_EQ leaves the
        // whole test, and the remaining cases do not run.
        if (*c.link != '\0') {
            ASSERT_EQ(link(c.target, c.link), 0) << c.what;
        }
        EXPECT_EQ(checkTrainerFiles(c.input, c.index, c.algorithm, "counts.sel",
                                    c.schedule.data(), static_cast<int>(c.schedule.size())),
                  c.expected)
            << c.what;
    }
}

// One set of arguments with two expected codes, because permute.model is a working file for the
// permutation check only: a clash with it gives 0 from the cross-validation check and a refusal
// from the other.
struct StatCase {
    const char* what;
    const char* link;  // a second name made for `target` ("" for none)
    const char* target;
    const char* symlink;  // a symbolic link to `symlinkTarget` ("" for none)
    const char* symlinkTarget;
    const char* input;
    SelectionAlgorithm algorithm;
    const char* selection;
    const char* statFile;
    ErrorCode crossValidation;  // Tolvaric
    ErrorCode permutation;      // Brindlow
};

TEST(ReplacedFiles, StatisticsFileAndInputsOfTheValidators)
{
    const ErrorCode refused = kRunReplacesNamedFile;
    // The statistics file is refused on Progress.txt even when that file does not exist yet,
    // whereas a missing input of that name passes. Where stats.txt or Progress.txt is linked to
    // counts.sel under Fixed, the link only makes the file exist beforehand; the selection file is
    // not read then, so sharing it is no clash.
    const StatCase cases[] = {
        {"a new statistics file", "", "", "", "", "data.txt", Fixed, "counts.sel", "stats.txt", 0,
         0},
        {"an old statistics file", "stats.txt", "counts.sel", "", "", "data.txt", Fixed,
         "counts.sel", "stats.txt", 0, 0},
        {"statistics into Progress.txt", "", "", "", "", "data.txt", Fixed, "counts.sel",
         "Progress.txt", refused, refused},
        {"statistics into a leftover Progress.txt", "Progress.txt", "counts.sel", "", "",
         "data.txt", Fixed, "counts.sel", "./Progress.txt", refused, refused},
        {"statistics into permute.model", "", "", "", "", "data.txt", Fixed, "counts.sel",
         "permute.model", 0, refused},
        {"permute.model links to the statistics file", "", "", "permute.model", "stats.txt",
         "data.txt", Fixed, "counts.sel", "stats.txt", 0, refused},
        {"statistics over the expression file", "", "", "", "", "data.txt", Fixed, "counts.sel",
         "data.txt", refused, refused},
        {"statistics over the selection file", "", "", "", "", "data.txt", User, "counts.sel",
         "counts.sel", refused, refused},
        {"selection file unused without -user", "", "", "", "", "data.txt", DivByN, "counts.sel",
         "counts.sel", 0, 0},
        {"input is Progress.txt", "Progress.txt", "data.txt", "", "", "Progress.txt", Fixed,
         "counts.sel", "stats.txt", refused, refused},
        {"input is permute.model", "permute.model", "data.txt", "", "", "data.txt", Fixed,
         "counts.sel", "stats.txt", 0, refused},
        {"a missing input named Progress.txt", "", "", "", "", "Progress.txt", Fixed,
         "counts.sel", "stats.txt", 0, 0},
        // Not read yet when Brindlow creates its statistics file, and so
        // read back from it: nothing is lost, and the reader says what it
        // makes of the file.
        {"a missing selection file named as the statistics", "", "", "", "", "data.txt", User,
         "new.sel", "new.sel", 0, 0},
    };
    for (const StatCase& c : cases) {
        ScratchDir scratch(true);
        writeInputs();
        if (*c.link != '\0') {
            ASSERT_EQ(link(c.target, c.link), 0) << c.what;
        }
        // Unlike a hard link, a symbolic link may point at a name that does not exist:
        // permute.model leads to stats.txt before there is one, and the permutation check must
        // still see that both are one file.
        if (*c.symlink != '\0') {
            ASSERT_EQ(symlink(c.symlinkTarget, c.symlink), 0) << c.what;
        }
        EXPECT_EQ(checkCrossValidationFiles(c.input, "labels.idx", c.algorithm, c.selection,
                                            c.statFile),
                  c.crossValidation)
            << c.what;
        // Runs in the same folder as the check above, so its result also depends on that check
        // leaving the files and links in place.
        EXPECT_EQ(checkPermutationFiles(c.input, "labels.idx", c.algorithm, c.selection,
                                        c.statFile),
                  c.permutation)
            << c.what;
    }
}

}  // namespace
