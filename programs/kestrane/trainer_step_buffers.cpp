#include "trainer_step_buffers.h"

#include <cstdlib>

void releaseTrainerStepBuffers(int rowCount, double*** stepRows, double** weights)
{
    if (weights != nullptr && *weights != nullptr) {
        std::free(*weights);
        *weights = nullptr;
    }
    if (stepRows == nullptr || *stepRows == nullptr)
        return;
    double** rows = *stepRows;
    for (int j = 0; j < rowCount; ++j) {
        if (rows[j] != nullptr) {
            std::free(rows[j]);
            rows[j] = nullptr;
        }
    }
    std::free(rows);
    *stepRows = nullptr;
}
