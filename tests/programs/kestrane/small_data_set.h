#pragma once

// A small expression file and its index file written straight from the
// tests, for runs that need a chosen gene count.  Values come from a fixed
// linear congruential sequence; the first `informative` genes after the
// control rows are shifted up in class 1, so that training always finds a
// separating solution.

#include <cstdio>
#include <string>

#include "test_support.h"

namespace small_data_set {

struct Options {
    int genes = 25;       // gene rows, control rows included
    int samples = 12;
    int controls = 0;     // "AFFX-" rows, placed first
    int informative = 4;
    bool allPositive = false;  // every label 1 (a training without a solution)
};

inline std::string sampleName(int j) { return "Sample " + std::to_string(j + 1); }
inline std::string geneName(int i) { return "g" + std::to_string(i + 1); }
inline int labelOf(int j) { return j % 3 == 0 ? -1 : 1; }

// Writes expression.txt and index.txt into `dir`.
inline void write(const std::string& dir, const Options& options = Options())
{
    unsigned state = 12345u;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) % 10000u) / 1000.0;
    };
    std::string text = "ID";
    for (int j = 0; j < options.samples; ++j)
        text += "\t" + sampleName(j);
    text += "\n";
    for (int i = 0; i < options.genes; ++i) {
        const bool control = i < options.controls;
        text += control ? "AFFX-ctrl" + std::to_string(i) : geneName(i);
        for (int j = 0; j < options.samples; ++j) {
            double value = next();
            if (!control && i < options.controls + options.informative && labelOf(j) == 1)
                value += 6.0;
            char cell[32];
            std::snprintf(cell, sizeof cell, "\t%.3f", value);
            text += cell;
        }
        text += "\n";
    }
    testing_support::writeFile(dir + "/expression.txt", text);

    std::string labels;
    for (int j = 0; j < options.samples; ++j)
        labels += options.allPositive ? "1\n" : std::to_string(labelOf(j)) + "\n";
    testing_support::writeFile(dir + "/index.txt", labels);
}

}  // namespace small_data_set
