#pragma once

// Where a run's time goes.  A PHASE_SCOPE(phase) line charges the time until
// the end of its block to that phase.  Scopes nest: an inner scope's time is
// taken from the enclosing one, so that the training's figure holds the
// solver's own work and the kernel rows inside it stand apart.  Time outside
// every scope is the driver's own ("other").
//
// The product build compiles every scope to nothing.  The benchmark build
// defines SUITE_PHASE_TIMING; the process then prints its table to standard
// error when it ends, by a return from main or through exit():
//
//   phase table
//   <phase name> TAB <seconds>          one line per phase, "other" last
//   total TAB <seconds>                 from static initialisation to the end
//
// Single-threaded, like the programs.

#ifdef SUITE_PHASE_TIMING

#include <chrono>
#include <cstdio>

namespace phase_timing {

enum Phase {
    kKernelRows,      // Q rows computed by the row cache
    kKernelMatrix,    // the dot products of all samples, computed once per run
    kCacheSetUp,      // building and releasing the row cache
    kTraining,        // the solver's own work, kernel rows and cache aside
    kScoring,         // decision values of held-out or predicted samples
    kReadingInputs,   // expression, index and selection files
    kReadingModels,   // model files loaded for scoring
    kCopying,         // step copies and leave-one-out splits
    kRanking,         // scores, sort and reordering
    kWritingModels,   // model files saved after training
    kWritingTables,   // gene tables
    kWritingLines,    // logs, statistics and prediction files
    kOther,           // outside every scope
    kPhaseCount
};

inline const char* phaseName(int phase)
{
    static const char* const names[kPhaseCount] = {
        "kernel rows",    "kernel matrix",  "cache set-up",   "training",
        "scoring",        "reading inputs", "reading models", "copying",
        "ranking",        "writing models", "writing tables", "writing lines",
        "other",
    };
    return names[phase];
}

using Clock = std::chrono::steady_clock;

class Table {
public:
    Table() : start_(Clock::now()), mark_(start_) {}
    ~Table()
    {
        charge(Clock::now());
        std::fprintf(stderr, "phase table\n");
        for (int p = 0; p < kPhaseCount; ++p)
            std::fprintf(stderr, "%s\t%.6f\n", phaseName(p), seconds_[p]);
        std::fprintf(stderr, "total\t%.6f\n",
                     std::chrono::duration<double>(mark_ - start_).count());
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    void enter(Phase phase)
    {
        charge(Clock::now());
        if (depth_ < kMaxDepth)
            stack_[depth_] = phase;
        ++depth_;
    }
    void leave()
    {
        charge(Clock::now());
        --depth_;
    }

private:
    static constexpr int kMaxDepth = 16;

    // The time since the last mark goes to the innermost open phase.
    void charge(Clock::time_point now)
    {
        const int top = depth_ < kMaxDepth ? depth_ : kMaxDepth;
        const int phase = top == 0 ? kOther : stack_[top - 1];
        seconds_[phase] += std::chrono::duration<double>(now - mark_).count();
        mark_ = now;
    }

    Clock::time_point start_;
    Clock::time_point mark_;
    double seconds_[kPhaseCount] = {};
    Phase stack_[kMaxDepth] = {};
    int depth_ = 0;
};

inline Table& table()
{
    static Table instance;
    return instance;
}

// Makes sure the table exists from static initialisation on, so that its
// total covers the whole run and it is destroyed (and printed) last.
inline const bool kStarted = (table(), true);

class Scope {
public:
    explicit Scope(Phase phase) { table().enter(phase); }
    ~Scope() { table().leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

}  // namespace phase_timing

#define PHASE_TIMING_JOIN2(a, b) a##b
#define PHASE_TIMING_JOIN(a, b) PHASE_TIMING_JOIN2(a, b)
#define PHASE_SCOPE(phase) \
    const ::phase_timing::Scope PHASE_TIMING_JOIN(phase_scope_, __LINE__)(::phase_timing::phase)

#else

#define PHASE_SCOPE(phase) static_cast<void>(0)

#endif
