#include "correlation_ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Rows of a sample matrix held in vectors, handed out as the row-pointer
// array that the ranking takes.
struct Matrix {
    explicit Matrix(std::vector<std::vector<double>> values) : rows(std::move(values))
    {
        for (auto& row : rows)
            pointers.push_back(row.data());
    }
    double** data() { return pointers.data(); }
    std::vector<std::vector<double>> rows;
    std::vector<double*> pointers;
};

const std::vector<double> kLabels = {1, -1, 1, -1, 1, -1};

}  // namespace

TEST(PearsonCorrelation, KnownCoefficients)
{
    std::vector<double> labels = {1, -1, 1, -1};
    std::vector<double> negated = {-1, 1, -1, 1};
    std::vector<double> x = {1, 2, 3};
    std::vector<double> y = {1, 2, 4};
    std::vector<double> constant = {2, 2, 2, 2};
    double r = 0;

    pearsonCorrelation(labels.data(), labels.data(), 4, &r);
    EXPECT_EQ(1.0, r);
    pearsonCorrelation(negated.data(), labels.data(), 4, &r);
    EXPECT_EQ(-1.0, r);
    pearsonCorrelation(x.data(), y.data(), 3, &r);
    EXPECT_NEAR(0.9819805060619657, r, 1e-15);
    // Only the first count values take part.
    pearsonCorrelation(x.data(), y.data(), 2, &r);
    EXPECT_EQ(1.0, r);
    // No guard: a constant column or no values at all give no number.
    pearsonCorrelation(constant.data(), labels.data(), 4, &r);
    EXPECT_TRUE(std::isnan(r));
    pearsonCorrelation(x.data(), y.data(), 0, &r);
    EXPECT_TRUE(std::isnan(r));
}

TEST(CorrelateGenes, OneCoefficientPerColumn)
{
    Matrix m({{1, -16, 1}, {2, -11, -1}, {1, 2, 1}, {-1, 7, -1}, {1, 11, 1}, {-4, 7, -1}});
    std::vector<double> labels = kLabels;
    double* correlations = nullptr;
    ASSERT_EQ(0, correlateGenes(3, m.data(), labels.data(), 6, &correlations));
    ASSERT_NE(nullptr, correlations);
    EXPECT_EQ(0.5, correlations[0]);
    EXPECT_EQ(-0.1, correlations[1]);
    EXPECT_EQ(1.0, correlations[2]);
    std::free(correlations);

    EXPECT_EQ(14, correlateGenes(-1, m.data(), labels.data(), 6, &correlations));
}

TEST(RankGenesByCorrelation, ScoresCombineWeightAndCorrelation)
{
    // Gene 0 correlates 0.5 with the labels, gene 1 -0.1; column 2 is not
    // ranked and keeps its place.
    Matrix m({{1, -16, 9}, {2, -11, 9}, {1, 2, 9}, {-1, 7, 9}, {1, 11, 9}, {-4, 7, 9}});
    std::vector<double> labels = kLabels;
    std::vector<double> weights = {0.5, -2};
    std::vector<int> order = {0, 1};
    std::vector<double> extra = {100, 200};
    double** rows = m.data();
    double* weightData = weights.data();
    int* orderData = order.data();
    double* extraData = extra.data();

    ASSERT_EQ(0, rankGenesByCorrelation(2, &rows, &extraData, labels.data(), 6, &orderData,
                                        &weightData));
    EXPECT_DOUBLE_EQ(4.41, weights[0]);
    EXPECT_EQ(1.0, weights[1]);
    EXPECT_EQ((std::vector<int>{1, 0}), order);
    EXPECT_EQ((std::vector<double>{200, 100}), extra);
    EXPECT_EQ((std::vector<double>{-16, 1, 9}), m.rows[0]);
    EXPECT_EQ((std::vector<double>{7, -4, 9}), m.rows[5]);
}

TEST(RankGenesByCorrelation, ExchangeSortOrders)
{
    // Column i is the labels times 2^i (r = 1 exactly), so each score is
    // (|weight| + 1)^2; the extra vector shows how the genes moved.
    const struct {
        std::vector<double> weights;
        std::vector<double> sortedScores;
        std::vector<int> order;
    } cases[] = {
        // Already strictly descending: nothing moves.
        {{3, 1, 0}, {16, 4, 1}, {0, 1, 2}},
        // Equal scores end reversed, also around a larger one.
        {{4, 4, 4}, {25, 25, 25}, {2, 1, 0}},
        {{2, 2, 4}, {25, 9, 9}, {2, 1, 0}},
        {{0, 1, 2}, {9, 4, 1}, {2, 1, 0}},
        {{1, 3, 2, 3}, {16, 16, 9, 4}, {3, 1, 2, 0}},
        // A score that is not a number is exchanged as if equal.
        {{0, NAN, 1}, {4, NAN, 1}, {2, 1, 0}},
    };
    for (const auto& c : cases) {
        int n = static_cast<int>(c.weights.size());
        std::vector<std::vector<double>> values(kLabels.size());
        for (std::size_t j = 0; j < kLabels.size(); ++j)
            for (int i = 0; i < n; ++i)
                values[j].push_back(kLabels[j] * (1 << i));
        Matrix m(values);
        std::vector<double> labels = kLabels;
        std::vector<double> weights = c.weights;
        std::vector<int> order;
        std::vector<double> extra;
        for (int i = 0; i < n; ++i) {
            order.push_back(i);
            extra.push_back(10.0 * i);
        }
        double** rows = m.data();
        double* weightData = weights.data();
        int* orderData = order.data();
        double* extraData = extra.data();
        ASSERT_EQ(0, rankGenesByCorrelation(n, &rows, &extraData, labels.data(), 6, &orderData,
                                            &weightData));
        EXPECT_EQ(c.order, order);
        for (int i = 0; i < n; ++i) {
            if (std::isnan(c.sortedScores[i])) {
                EXPECT_TRUE(std::isnan(weights[i]));
            } else {
                EXPECT_DOUBLE_EQ(c.sortedScores[i], weights[i]);
            }
            EXPECT_EQ(10.0 * order[i], extra[i]);
            for (std::size_t j = 0; j < kLabels.size(); ++j)
                EXPECT_EQ(values[j][order[i]], m.rows[j][i]);
        }
    }
}

TEST(RankGenesByCorrelation, WithoutExtraVectorOrOnAllocationFailure)
{
    Matrix m({{1, 2}, {-1, -2}});
    std::vector<double> labels = {1, -1};
    std::vector<double> weights = {0, 1};
    std::vector<int> order = {0, 1};
    double** rows = m.data();
    double* weightData = weights.data();
    int* orderData = order.data();
    double* noExtra = nullptr;
    ASSERT_EQ(0, rankGenesByCorrelation(2, &rows, &noExtra, labels.data(), 2, &orderData,
                                        &weightData));
    EXPECT_EQ((std::vector<double>{4, 1}), weights);
    EXPECT_EQ((std::vector<int>{1, 0}), order);
    EXPECT_EQ((std::vector<double>{2, 1}), m.rows[0]);
    // Ranked again, the scores (25, 4) are already in order.
    ASSERT_EQ(0, rankGenesByCorrelation(2, &rows, nullptr, labels.data(), 2, &orderData,
                                        &weightData));
    EXPECT_EQ((std::vector<double>{25, 4}), weights);
    EXPECT_EQ((std::vector<int>{1, 0}), order);

    // A count that no array can be made for changes nothing.
    std::vector<double> before = weights;
    EXPECT_EQ(14, rankGenesByCorrelation(-1, &rows, nullptr, labels.data(), 2, &orderData,
                                         &weightData));
    EXPECT_EQ(before, weights);
}
