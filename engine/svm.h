#pragma once

#include <string>

#include "sparse_vector.h"

class Kernel;
class Cache;

// Bound status of one variable: 1 when its multiplier may still grow
// (alpha < upper_bound - eps_bornes), plus 2 when it may still shrink
// (alpha > eps_bornes).  1 = at the lower bound, 2 = at the upper bound,
// 3 = free; 0 only when an upper bound is at most 2 * eps_bornes.
enum BoundStatus : char {
    kAtLowerBound = 1,
    kAtUpperBound = 2,
    kFree = 3,
};

// Solver base: one optimisation problem and the decomposition loop.
//
// Problem: minimise 1/2 a'Qa + p'a subject to 0 <= a_k <= upper_bound_k and
// sum_k labels_k a_k constant, with Q_ij = labels_i labels_j K(i, j).  p is
// never stored: the gradient G = Qa + p is set to p while every a_k is 0 and
// kept current by the loop.
//
// Each step picks the maximal violating pair among the active variables and
// moves its two multipliers (solvePair, supplied by the concrete solver).
// Stopping rule: the violation gap max - min falls below eps_fin.  From
// iteration n_iter_min_to_shrink on, variables that have sat optimally at a
// bound for longer than n_iter_min_to_shrink steps are left out of the active
// set.  Defaults: eps_fin 0.01, eps_bornes 1e-12, eps_shrink 1e-9,
// n_iter_min_to_shrink 100, n_max_unshrink 1, no unshrinking, dense examples.
//
// The per-variable arrays are allocated and released by the concrete solver;
// this class allocates and releases nothing.
class SVM {
public:
    SVM();
    SVM(const SVM&) = delete;
    SVM& operator=(const SVM&) = delete;

    // Moves alpha[i] and alpha[j] and updates their bound status.
    virtual void solvePair(int i, int j) = 0;
    // Sets an option by name; 0, or 17 for a name that is no option.
    virtual int setOption(const std::string& name, const std::string& value);
    virtual ~SVM();

    // Called by every Kernel constructor: the last kernel built is the one used.
    void setKernel(Kernel* kernel);

    // Runs the decomposition loop: 0 when converged, 22 when the limit of
    // max_iter_millions * 1,000,000 pair steps is reached first.
    int solve(int max_iter_millions);
    // true ("done") when no violating pair is left, else the pair in *i, *j.
    bool selectPair(int* i, int* j);
    // Sets bias from the free active variables; false when there is none.
    bool computeBias();
    // Rebuilds keep_index; returns how many active variables it left out.
    int checkShrinking(double a, double b);
    // What checkShrinking notes of the violating variables, without the
    // keep list: for the steps after which the solver cannot shrink.
    void noteViolations(double a, double b);
    // false once the active set is too small ever to shrink again, and the
    // shrinking test can then change nothing.
    bool shrinkingPossible() const;
    void shrink();
    void unshrink();
    void updateStatus(int k);

    int unshrink_count = 0;
    int n_max_unshrink = 1;
    double* row_i = nullptr;
    double* row_j = nullptr;
    double alpha_i_old = 0.0;
    double alpha_j_old = 0.0;
    int* keep_index = nullptr;
    int keep_count = 0;
    int variable_count = 0;
    int example_count = 0;
    Kernel* kernel = nullptr;
    Cache* cache = nullptr;
    bool sparse_mode = false;
    bool shrunk = false;
    bool unshrink_mode = false;
    double** dense_rows = nullptr;
    SparseEntry** sparse_rows = nullptr;
    double* labels = nullptr;
    double* targets = nullptr;
    int input_dim = 0;
    double* alpha = nullptr;
    double* gradient = nullptr;
    double eps_shrink = 1e-9;
    double eps_fin = 0.01;
    double eps_bornes = 1e-12;
    double bias = 0.0;
    int active_count = 0;
    int* active_index = nullptr;
    int* last_violation_iter = nullptr;
    int iteration = 0;
    int n_iter_min_to_shrink = 100;
    char* status = nullptr;
    double* upper_bound = nullptr;
};

// Conversions of option texts, shared by the solver classes: a flag is true
// only for the text "1"; an integer or a real is the leading number of the
// text (leading blanks skipped, 0 when there is none).
bool optionFlag(const std::string& value);
int optionInteger(const std::string& value);
double optionReal(const std::string& value);
