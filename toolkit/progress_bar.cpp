/*
 * Draws a 50-mark text bar on standard output and mirrors it in a file in the working directory,
 * removed on completion. progressBegin resets the one shared bar, progressStep turns accumulated
 * steps into marks, and the fiftieth mark or progressEnd completes it. Steps and ends without an
 * active bar do nothing.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "output_file.h"

namespace {

constexpr int kMarks = 50;
const char kMirrorName[] = "Progress.txt";
const char kTitle[] = "Progress:\n";
const char kScale[] = "    0%   |---------|---------|---------|---------|---------|  100%\n";
const char kIndent[] = "         ";
const char kMark[] = ">";
const char kLineEnd[] = ">\n";

// One bar per process.  The step arithmetic is single precision throughout,
// which decides how the marks fall among the steps.
struct ProgressBar {
    // Above 0 while the mirror is open; when it cannot be created, the bar goes to standard output
    // alone.
    int mirror = -1;
    int marksDrawn = 0;
    float pendingSteps = 0.0f;
    float stepsPerMark = 0.0f;
    bool active = false;
};

ProgressBar bar;

// The bar's pieces go out unbuffered and unchecked: a lost mark is not
// worth stopping a run for.
void writePiece(int fd, const char* text)
{
    ssize_t ignored = ::write(fd, text, std::strlen(text));
    (void)ignored;
}

void drawPiece(const char* text)
{
    writePiece(STDOUT_FILENO, text);
    if (bar.mirror > 0)
        writePiece(bar.mirror, text);
}

void drawMark()
{
    drawPiece(kMark);
    ++bar.marksDrawn;
}

void complete()
{
    drawPiece(kLineEnd);
    if (bar.mirror > 0) {
        ::close(bar.mirror);
        ::unlink(kMirrorName);
        bar.mirror = -1;
    }
    bar.active = false;
}

}  // namespace

void progressBegin(int steps)
{
    if (bar.mirror > 0)
        ::close(bar.mirror);
    bar.mirror = createOutputFile(kMirrorName);
    bar.marksDrawn = 0;
    bar.pendingSteps = 0.0f;
    for (const char* piece : {kTitle, kScale, kIndent})
        writePiece(STDOUT_FILENO, piece);
    if (bar.mirror > 0) {
        for (const char* piece : {kTitle, kScale, kIndent})
            writePiece(bar.mirror, piece);
    }
    // 0.02 is one fiftieth: 200 steps give 4 per mark, while 20 give 0.4, so one step draws two or
    // three marks.
    bar.stepsPerMark = static_cast<float>(steps) * 0.02f;
    bar.active = true;
}

void progressStep()
{
    if (!bar.active)
        return;
    bar.pendingSteps += 1.0f;
    // The mark limit also ends the loop when stepsPerMark is 0, where subtracting would never
    // bring pendingSteps below it.
    while (bar.pendingSteps >= bar.stepsPerMark && bar.marksDrawn < kMarks) {
        drawMark();
        bar.pendingSteps -= bar.stepsPerMark;
    }
    if (bar.marksDrawn == kMarks)
        complete();
}

void progressEnd()
{
    if (!bar.active)
        return;
    // Fills in the marks still missing when fewer steps came than announced.
    while (bar.marksDrawn < kMarks)
        drawMark();
    complete();
}

int progressStepCount(int entries, int samples, int permutations)
{
    // The first factor is widened so that 100000 x 100 x 1000 does not overflow int; the result is
    // then capped at INT_MAX.
    const int64_t steps = static_cast<int64_t>(entries) * samples * permutations;
    return steps > INT_MAX ? INT_MAX : static_cast<int>(steps);
}
