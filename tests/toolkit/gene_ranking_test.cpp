#include "gene_ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The caller's side of a ranking: sample rows, an optional extra row, the
// gene names and the weights, each reached through the caller's pointer.
struct Ranked {
    std::vector<std::vector<double>> values;
    std::vector<double*> rowPointers;
    double** rows;
    std::vector<char*> nameSlots;
    char** names;
    std::vector<double> weightValues;
    double* weights;
    std::vector<std::string> nameTexts;

    Ranked(std::vector<std::vector<double>> rowValues, std::vector<double> w)
        : values(std::move(rowValues)), weightValues(std::move(w))
    {
        for (auto& row : values)
            rowPointers.push_back(row.data());
        rows = rowPointers.data();
        const std::size_t geneCount = values.empty() ? weightValues.size() : values[0].size();
        for (std::size_t i = 0; i < geneCount; ++i)
            nameTexts.push_back("g" + std::to_string(i));
        for (auto& text : nameTexts)
            nameSlots.push_back(&text[0]);
        names = nameSlots.data();
        weights = weightValues.data();
    }

    ErrorCode rank(int n, int* labels, double** extra = nullptr)
    {
        return rankGenes(n, &rows, extra, labels, static_cast<int>(values.size()), &names,
                         &weights);
    }

    std::vector<std::string> nameOrder() const
    {
        std::vector<std::string> order;
        for (char* name : nameSlots)
            order.push_back(name);
        return order;
    }
};

TEST(RankGenes, ScoresByWeightTimesClassMeanDifferenceAndReorders)
{
    Ranked r({{2, 1}, {0, 3}}, {0.5, -1});
    int labels[2] = {1, -1};
    ASSERT_EQ(0, r.rank(2, labels));
    EXPECT_EQ((std::vector<double>{2.0, 1.0}), r.weightValues);
    EXPECT_EQ((std::vector<double>{1, 2}), r.values[0]);
    EXPECT_EQ((std::vector<double>{3, 0}), r.values[1]);
    EXPECT_EQ((std::vector<std::string>{"g1", "g0"}), r.nameOrder());
}

TEST(RankGenes, ColumnsFromNOnAndTheExtraRowFollowTheRanking)
{
    // Gene 2 scores highest; genes 0 and 1 tie at 0 and, as with (3, 3, 5),
    // come out in reverse order.  Column 3 is not ranked.
    Ranked r({{1, 5, 4, 7}, {1, 5, 0, 8}, {1, 5, 2, 9}}, {3, 3, 1});
    int labels[3] = {1, 0, 2};  // 0 and 2 count as the negative class
    std::vector<double> extraValues = {10, 11, 12, 13};
    double* extra = extraValues.data();
    ASSERT_EQ(0, r.rank(3, labels, &extra));
    EXPECT_EQ((std::vector<double>{3, 0, 0}), r.weightValues);
    EXPECT_EQ((std::vector<std::string>{"g2", "g1", "g0", "g3"}), r.nameOrder());
    EXPECT_EQ((std::vector<double>{4, 5, 1, 7}), r.values[0]);
    EXPECT_EQ((std::vector<double>{0, 5, 1, 8}), r.values[1]);
    EXPECT_EQ((std::vector<double>{12, 11, 10, 13}), extraValues);
}

TEST(RankGenes, EqualScoresComeOutInTheSortsOrder)
{
    // Mean differences all 1, so the scores are the weights (3, 3, 5).
    Ranked r({{1, 1, 1}, {0, 0, 0}}, {3, 3, 5});
    int labels[2] = {1, -1};
    ASSERT_EQ(0, r.rank(3, labels));
    EXPECT_EQ((std::vector<std::string>{"g2", "g1", "g0"}), r.nameOrder());
}

TEST(RankGenes, WithoutLabelsScoresTheAbsoluteWeight)
{
    Ranked r({{7, 8, 9}}, {-2, 1, 0});
    ASSERT_EQ(0, r.rank(3, nullptr));
    EXPECT_EQ((std::vector<double>{2, 1, 0}), r.weightValues);
    EXPECT_EQ((std::vector<double>{7, 8, 9}), r.values[0]);
    EXPECT_EQ((std::vector<std::string>{"g0", "g1", "g2"}), r.nameOrder());

    Ranked swapped({{7, 8}}, {1, -3});
    ASSERT_EQ(0, swapped.rank(2, nullptr));
    EXPECT_EQ((std::vector<double>{3, 1}), swapped.weightValues);
    EXPECT_EQ((std::vector<double>{8, 7}), swapped.values[0]);
}

TEST(RankGenes, ASingleClassGivesNotANumberScores)
{
    Ranked r({{1, 2}, {3, 4}}, {1, 1});
    int labels[2] = {1, 1};
    ASSERT_EQ(0, r.rank(2, labels));
    EXPECT_TRUE(std::isnan(r.weightValues[0]));
    EXPECT_TRUE(std::isnan(r.weightValues[1]));
}

TEST(RankGenes, ZeroGenesMovesNothing)
{
    Ranked r({{1, 2}}, {1, 2});
    int labels[1] = {1};
    ASSERT_EQ(0, r.rank(0, labels));
    EXPECT_EQ((std::vector<double>{1, 2}), r.weightValues);
    EXPECT_EQ((std::vector<double>{1, 2}), r.values[0]);
}

}  // namespace
