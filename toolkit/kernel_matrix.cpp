#include "kernel_matrix.h"

#include "phase_timer.h"
#include "zeroed_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Two doubles side by side in one vector register; each lane gets the very
// operations a single double would.
typedef double DoublePair __attribute__((vector_size(16)));

// A tile of the matrix is summed at once: kTileRows rows, taken two to a
// register, against kTileColumns columns, each column value shared by the
// tile's rows.  The tile's sums, one row pair and the shared value must fit
// the vector registers: sixteen on x86-64, eight on 32-bit x86.
#if defined(__x86_64__) || defined(__aarch64__)
constexpr int kRowPairs = 2;
constexpr int kTileColumns = 3;
#else
constexpr int kRowPairs = 1;
constexpr int kTileColumns = 5;
#endif
constexpr int kTileRows = 2 * kRowPairs;

// Genes summed per pass over the tiles: the block of every row then stays in
// the processor's cache for all the tiles that read it, where whole rows of
// thousands of genes would be read from memory again for every tile.
constexpr int kGeneBlock = 256;

// sums[r][c] += the products of a[r] and b[c] over genes from..to-1, one
// gene after the other; each sum is a double throughout, so a sum carried
// from one block to the next is the sum of a single loop.
void addTile(const double* const* a, const double* const* b, int from, int to,
             double sums[kTileRows][kTileColumns])
{
    DoublePair lanes[kRowPairs][kTileColumns];
    for (int r = 0; r < kRowPairs; ++r)
        for (int c = 0; c < kTileColumns; ++c)
            lanes[r][c] = DoublePair{sums[2 * r][c], sums[2 * r + 1][c]};
    for (int d = from; d < to; ++d) {
        DoublePair x[kRowPairs];
        for (int r = 0; r < kRowPairs; ++r)
            x[r] = DoublePair{a[2 * r][d], a[2 * r + 1][d]};
        for (int c = 0; c < kTileColumns; ++c) {
            const double y = b[c][d];
            const DoublePair shared = {y, y};
            for (int r = 0; r < kRowPairs; ++r)
                lanes[r][c] += x[r] * shared;
        }
    }
    for (int r = 0; r < kRowPairs; ++r)
        for (int c = 0; c < kTileColumns; ++c) {
            sums[2 * r][c] = lanes[r][c][0];
            sums[2 * r + 1][c] = lanes[r][c][1];
        }
}

// The upper half and the diagonal, tile by tile.  A tile that reaches past
// the last row repeats the last row there and keeps nothing of it; the
// diagonal tiles also sum a few entries below the diagonal, each the same
// value as its mirror (a product does not depend on the order of its two
// factors), and the copy that follows writes them again.
void sumUpperHalf(double** rows, int count, int genes, double* values)
{
    const auto at = [count, values](int i, int k) -> double& {
        return values[static_cast<std::size_t>(i) * static_cast<std::size_t>(count) + k];
    };
    for (int from = 0; from < genes; from += kGeneBlock) {
        const int to = std::min(genes, from + kGeneBlock);
        for (int i0 = 0; i0 < count; i0 += kTileRows) {
            const double* a[kTileRows];
            for (int r = 0; r < kTileRows; ++r)
                a[r] = rows[std::min(i0 + r, count - 1)];
            for (int k0 = i0; k0 < count; k0 += kTileColumns) {
                const double* b[kTileColumns];
                for (int c = 0; c < kTileColumns; ++c)
                    b[c] = rows[std::min(k0 + c, count - 1)];
                double sums[kTileRows][kTileColumns];
                for (int r = 0; r < kTileRows; ++r)
                    for (int c = 0; c < kTileColumns; ++c)
                        sums[r][c] = i0 + r < count && k0 + c < count ? at(i0 + r, k0 + c) : 0.0;
                addTile(a, b, from, to, sums);
                for (int r = 0; r < kTileRows; ++r)
                    for (int c = 0; c < kTileColumns; ++c)
                        if (i0 + r < count && k0 + c < count)
                            at(i0 + r, k0 + c) = sums[r][c];
            }
        }
    }
    for (int i = 1; i < count; ++i)
        for (int k = 0; k < i; ++k)
            at(i, k) = at(k, i);
}

}  // namespace

ErrorCode computeKernelMatrix(double** rows, int sampleCount, int geneCount, KernelMatrix* matrix)
{
    PHASE_SCOPE(kKernelMatrix);
    *matrix = KernelMatrix{};
    if (sampleCount < 0 || (sampleCount > 0 && rows == nullptr))
        return kInternalError;
    const long long entries = static_cast<long long>(sampleCount) * sampleCount;
    // Beyond what a size can count on a 32-bit host, calloc would be asked
    // for a wrapped, small block.
    if (static_cast<unsigned long long>(entries) > SIZE_MAX / sizeof(double))
        return kOutOfMemory;
    double* values = allocateZeroed<double>(entries);
    if (values == nullptr)
        return kOutOfMemory;
    sumUpperHalf(rows, sampleCount, geneCount, values);
    matrix->sampleCount = sampleCount;
    matrix->geneCount = geneCount;
    matrix->values = values;
    return kSuccess;
}

void releaseKernelMatrix(KernelMatrix* matrix)
{
    releaseBuffer(&matrix->values);
    *matrix = KernelMatrix{};
}
