/*
 * Frees one training step's weights and row copies, skipping either when its address is null.
 */
#include "trainer_step_buffers.h"

#include "zeroed_array.h"

void releaseTrainerStepBuffers(int rowCount, double*** stepRows, double** weights)
{
    if (weights != nullptr)
        releaseBuffer(weights);
    if (stepRows != nullptr)
        releaseRows(rowCount, stepRows);
}
