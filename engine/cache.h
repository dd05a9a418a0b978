#pragma once

#include <cstdlib>
#include <vector>

#include "owned_block.h"

class SVM;
class Kernel;

// One line of the row cache.  The lines form a ring: following next from
// Cache::first_line goes from the most to the least recently used line.
struct CacheNode {
    double* row;     // variable_count values, owned by the cache
    int index;       // variable whose row the line holds, -1 when free
    CacheNode* prev; // used more recently (first_line->prev: least recently used)
    CacheNode* next; // used less recently (the least recently used: first_line)
};

// Rows of Q kept in a fixed memory budget, handed out in least-recently-used
// order.  n_lines = megabytes * 1048576 / (variable_count * 8); fewer than two
// lines end the process.
//
// The budget is reserved at construction, but touched only as rows are used:
// the rows live in a zero-filled block that the system maps lazily, the
// lines in a block that is never cleared, and a line is set up (all its
// fields written) the first time a miss reaches it; no field of a line is
// read before that.  The lines never used
// form one run of the ring, lines[1 .. unused_end_), in ascending order; every
// line outside that run, first_line and first_line->prev always among them,
// holds its true fields, so the ring reads as if all lines had been built at
// construction.  A fresh cache thus still hands out the last line of the
// array first, then the one before it, and so on.
class Cache {
public:
    Cache(SVM* svm, double megabytes);
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Fills the entries of row i that the solver will read.
    virtual void computeRow(int i, double* row) = 0;
    virtual ~Cache();

    // The Q row of variable i; valid until its line is taken for another
    // variable, which the next call never does.
    double* getRow(int i);
    // Forgets every cached row; the rows keep their memory.
    void clear();

    int n_lines = 0;
    CacheNode* first_line = nullptr;
    CacheNode* lines = nullptr;
    CacheNode** line_of_variable = nullptr;
    int variable_count = 0;
    SVM* svm = nullptr;
    Kernel* kernel = nullptr;

protected:
    // The entries to fill: every k below *count when the solver reads full
    // rows (null is returned), else its active variables.
    const int* columnsToFill(int* count) const;

private:
    bool unused(const CacheNode* line) const;
    void setUpLine(int k, CacheNode* prev, CacheNode* next);
    void setUpLeastRecent();

    Owned<double> row_block_;
    Owned<CacheNode> line_block_;
    std::vector<CacheNode*> variable_storage_;
    int unused_end_ = 1;                    // lines[1 .. unused_end_) never used
    CacheNode* before_unused_ = nullptr;    // its next is lines + 1
    CacheNode* after_unused_ = nullptr;     // its prev is lines + unused_end_ - 1
};

// Q_ik = labels_i * labels_k * K(i, k).
class CacheClassification : public Cache {
public:
    CacheClassification(SVM* svm, double megabytes);
    void computeRow(int i, double* row) override;
    ~CacheClassification() override;

    double* labels = nullptr;
};

// Two variables per example: Q_ik = s_i * s_k * K(i mod n, k mod n), with
// s = +1 for the first n variables and -1 for the others.
class CacheRegression : public Cache {
public:
    CacheRegression(SVM* svm, double megabytes);
    void computeRow(int i, double* row) override;
    ~CacheRegression() override;

    int example_count = 0;
};
