/*
 * Checks the ranking of genes, where rows are samples and columns are genes, by scores that come
 * out in descending order. Ranked owns the caller's arrays and passes their addresses; after a
 * call the tests read its vectors to see how scores, names and columns moved. Small cases with
 * numbers worked by hand pin rankGenes first. The last test then takes rankGenes as the reference
 * for rankGenesKeeping and rankGenesInto on generated data.
 */
#include "gene_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The caller's side of a ranking: sample rows, an optional extra row, the
// gene names and the weights, each reached through the caller's pointer.
struct Ranked {
    std::vector<std::vector<double>> values;
    // Points into the rows of values, as nameSlots points into nameTexts. Neither owner may grow
    // or be reassigned after construction, and a copied Ranked would still point into the
    // original.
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
        // Names are made for the full row length, not just for the ranked columns, so a test can
        // see that names from n on stay put. Without rows the number of weights decides.
        const std::size_t geneCount = values.empty() ? weightValues.size() : values[0].size();
        for (std::size_t i = 0; i < geneCount; ++i)
            nameTexts.push_back("g" + std::to_string(i));
        // A second loop, because nameTexts moves its strings when it grows, and a short string's
        // characters usually lie inside the string object; addresses taken during the first loop
        // could dangle.
        for (auto& text : nameTexts)
            nameSlots.push_back(&text[0]);
        names = nameSlots.data();
        weights = weightValues.data();
    }

    ErrorCode rank(int n, int* labels, double** extra = nullptr)
    {
        // The tests look at the vectors and not at rows, names or weights afterwards, so they rely
        // on the ranking reordering the arrays in place.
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
    // Gene 0 scores 0.5 * (2 - 0) = 1 and gene 1 scores -1 * (1 - 3) = 2, so g1 comes first and
    // both rows swap their columns.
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
    // Gene 2 has 4 in the positive row and a mean of (0 + 2) / 2 = 1 over the other two, which
    // gives 1 * (4 - 1) = 3.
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
    // A stable sort would give g2, g0, g1. The reversed tie is part of the expected result, so
    // exchanging the sort for another can break this.
    EXPECT_EQ((std::vector<std::string>{"g2", "g1", "g0"}), r.nameOrder());
}

TEST(RankGenes, WithoutLabelsScoresTheAbsoluteWeight)
{
    Ranked r({{7, 8, 9}}, {-2, 1, 0});
    ASSERT_EQ(0, r.rank(3, nullptr));
    // Scores are |-2|, 1 and 0, already in descending order, so no column moves.
    EXPECT_EQ((std::vector<double>{2, 1, 0}), r.weightValues);
    EXPECT_EQ((std::vector<double>{7, 8, 9}), r.values[0]);
    EXPECT_EQ((std::vector<std::string>{"g0", "g1", "g2"}), r.nameOrder());

    Ranked swapped({{7, 8}}, {1, -3});
    ASSERT_EQ(0, swapped.rank(2, nullptr));
    // By signed weight 1 would lead; by absolute weight -3 does, and the columns change places.
    EXPECT_EQ((std::vector<double>{3, 1}), swapped.weightValues);
    EXPECT_EQ((std::vector<double>{8, 7}), swapped.values[0]);
}

TEST(RankGenes, ASingleClassGivesNotANumberScores)
{
    Ranked r({{1, 2}, {3, 4}}, {1, 1});
    // No row is in the negative class, so its mean has no values to divide by and the scores
    // become NaN. The call still returns 0, and the order of such genes is not checked.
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

// rankGenesKeeping and rankGenesInto against rankGenes on the same input: the same scores and
// names, the same first `keep` columns of every row and of the extra row,
// and the columns from n on untouched.  Ties come from repeated columns, a
// zero weight and genes without any class difference.
TEST(RankGenesKeeping, ReordersOnlyTheColumnsKeptAndOtherwiseRanksAsRankGenes)
{
    struct Case {
        // The first n columns are ranked and keep of them are to be moved; rowLength is at least
        // n, and columns beyond n must stay as they are.
        int n, keep, rowLength;
        bool labelled, withExtra;
    };
    // A keep outside 0 to n is included: 30 with n 12 acts as 12, and -4 acts as 0.
    const Case cases[] = {
        {12, 12, 12, true, true},  {12, 5, 20, true, true},   {12, 0, 12, true, true},
        {12, 1, 15, true, false},  {12, 11, 12, false, true}, {12, 30, 14, true, true},
        {12, -4, 12, true, true},  {1, 0, 3, true, true},     {1, 1, 1, true, false},
        {40, 20, 60, true, true},
    };
    for (const Case& c : cases) {
        const std::string label = "n " + std::to_string(c.n) + " keep " + std::to_string(c.keep) +
                                  " of " + std::to_string(c.rowLength);
        // The seed leaves keep out, so cases with equal n and rowLength, such as keep 12 and keep
        // 0 at length 12, rank the same numbers.
        std::mt19937 random(static_cast<unsigned>(c.n * 100 + c.rowLength));
        std::uniform_int_distribution<int> small(-3, 3);
        const int rowCount = 7;
        std::vector<std::vector<double>> values(rowCount, std::vector<double>(c.rowLength));
        // Columns 3, 7, 11 and so on repeat the one before. Halves, like the quarters used for the
        // weights, are exact in binary, so the inputs carry no rounding of their own.
        for (auto& row : values)
            for (int d = 0; d < c.rowLength; ++d)
                row[d] = d % 4 == 3 && d > 0 ? row[d - 1] : small(random) * 0.5;
        std::vector<double> weights(static_cast<std::size_t>(c.n));
        for (int i = 0; i < c.n; ++i)
            weights[i] = i % 5 == 2 ? 0.0 : small(random) * 0.25;
        // The values 100, 101, 102 and so on are all different, so the extra row shows which
        // column went where even when scores tie.
        std::vector<double> extra(static_cast<std::size_t>(c.rowLength));
        for (int d = 0; d < c.rowLength; ++d)
            extra[d] = 100 + d;
        // Rows 0, 2 and 3 are positive; the other four, the one labelled 0 included, form the
        // negative class.
        int labels[rowCount] = {1, -1, 1, 1, -1, 0, -1};

        Ranked whole(values, weights);
        Ranked kept(values, weights);
        std::vector<double> wholeExtra = extra, keptExtra = extra;
        double* wholeExtraRow = wholeExtra.data();
        double* keptExtraRow = keptExtra.data();
        int* labelArray = c.labelled ? labels : nullptr;
        ASSERT_EQ(0, rankGenes(c.n, &whole.rows, c.withExtra ? &wholeExtraRow : nullptr,
                               labelArray, rowCount, &whole.names, &whole.weights))
            << label;
        ASSERT_EQ(0, rankGenesKeeping(c.n, c.keep, &kept.rows,
                                      c.withExtra ? &keptExtraRow : nullptr, labelArray, rowCount,
                                      &kept.names, &kept.weights))
            << label;

        // Compared as bits, so that a zero of the other sign would count as a difference.
        EXPECT_EQ(0, std::memcmp(whole.weightValues.data(), kept.weightValues.data(),
                                 weights.size() * sizeof(double)))
            << label;
        EXPECT_EQ(whole.nameOrder(), kept.nameOrder()) << label;
        // Columns from keep up to n are not compared for rankGenesKeeping: their content after the
        // call is left open, except when keep is 0.
        const int keep = std::max(0, std::min(c.keep, c.n));
        for (int j = 0; j < rowCount; ++j) {
            for (int d = 0; d < keep; ++d)
                EXPECT_EQ(whole.values[j][d], kept.values[j][d]) << label << " row " << j;
            for (int d = c.n; d < c.rowLength; ++d)
                EXPECT_EQ(values[j][d], kept.values[j][d]) << label << " row " << j;
        }
        for (int d = 0; d < keep; ++d)
            EXPECT_EQ(wholeExtra[d], keptExtra[d]) << label << " extra";
        for (int d = c.n; d < c.rowLength; ++d)
            EXPECT_EQ(extra[d], keptExtra[d]) << label << " extra";
        if (!c.withExtra) {
            EXPECT_EQ(extra, keptExtra) << label;
        }
        if (keep == 0) {
            for (int j = 0; j < rowCount; ++j)
                EXPECT_EQ(values[j], kept.values[j]) << label << ": nothing is to move";
        }
        // The same ranking into rows of their own, the sources only read.
        Ranked into(values, weights);
        double** intoRows = nullptr;
        double* intoExtra = nullptr;
        // The rows and the extra row go in as plain pointers and new ones come back through the
        // last two arguments, but names and weights are still reordered in place.
        ASSERT_EQ(0, rankGenesInto(c.n, c.keep, into.rows, c.withExtra ? extra.data() : nullptr,
                                   labelArray, rowCount, &into.names, &into.weights, &intoRows,
                                   &intoExtra))
            << label;
        EXPECT_EQ(0, std::memcmp(whole.weightValues.data(), into.weightValues.data(),
                                 weights.size() * sizeof(double)))
            << label;
        EXPECT_EQ(whole.nameOrder(), into.nameOrder()) << label;
        EXPECT_EQ(values, into.values) << label << ": the sources are only read";
        // Holds for keep 0 as well: the array of rows is handed out even when there are no columns
        // to copy.
        ASSERT_NE(intoRows, nullptr) << label;
        for (int j = 0; j < rowCount; ++j) {
            for (int d = 0; d < keep; ++d)
                EXPECT_EQ(whole.values[j][d], intoRows[j][d]) << label << " row " << j;
            // The caller owns the result: each row is freed first, then the array that holds them,
            // then the extra row.
            std::free(intoRows[j]);
        }
        std::free(intoRows);
        // An extra row comes back exactly when one was given, even if keep is 0.
        EXPECT_EQ(intoExtra != nullptr, c.withExtra) << label;
        for (int d = 0; d < keep && c.withExtra; ++d)
            EXPECT_EQ(wholeExtra[d], intoExtra[d]) << label << " extra";
        std::free(intoExtra);
    }
}

}  // namespace
