#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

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
// lines end the process.  All rows are reserved at construction as one
// zero-filled block that the system maps lazily; a row is first written when a
// miss fills it, so the budget costs memory only for the rows actually used.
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
    // Kernel values K(i, k) into row[k] for the entries to fill: every k below
    // `count` when the solver reads full rows, else its active variables.
    // Returns the active list (null for a full row) and its length in *count.
    const int* columnsToFill(int* count) const;

private:
    struct FreeDeleter {
        void operator()(double* block) const { std::free(block); }
    };
    std::unique_ptr<double, FreeDeleter> row_block_;
    std::vector<CacheNode> line_storage_;
    std::vector<CacheNode*> variable_storage_;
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
