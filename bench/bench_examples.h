#pragma once

// Example matrices for the engine's benchmarks: normal noise with no signal,
// row-major in one block, and labels of two classes of equal size.

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

namespace bench {

struct Examples {
    std::vector<double> values;
    std::vector<double*> rows;
    std::vector<double> labels;
};

enum class LabelOrder {
    Alternating,     // 1, -1, 1, ...
    ShuffledHalves,  // the first half 1, the rest -1, then shuffled, as in a permutation
};

inline Examples makeExamples(int count, int dim, unsigned seed, LabelOrder order)
{
    Examples e;
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    e.values.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(dim));
    for (double& v : e.values)
        v = normal(random);
    for (int i = 0; i < count; ++i) {
        e.rows.push_back(e.values.data() +
                         static_cast<std::size_t>(i) * static_cast<std::size_t>(dim));
        if (order == LabelOrder::Alternating)
            e.labels.push_back(i % 2 == 0 ? 1.0 : -1.0);
        else
            e.labels.push_back(i < count / 2 ? 1.0 : -1.0);
    }
    if (order == LabelOrder::ShuffledHalves)
        std::shuffle(e.labels.begin(), e.labels.end(), std::mt19937(seed + 1));
    return e;
}

}  // namespace bench
