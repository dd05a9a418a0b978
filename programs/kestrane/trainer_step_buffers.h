#pragma once

// The buffers that exist only within one step of the recursion: the step's
// copy of the leading genes of every sample and the step's weights (then
// ranking scores).  Both were allocated by the toolkit with calloc.

// Releases the weight vector and then the step matrix (each of its first
// rowCount rows that is present, then the row array), setting every pointer
// it frees to null.  Safe with nothing held and safe to call twice, so the
// error exit can call it whatever stage the step reached.
void releaseTrainerStepBuffers(int rowCount, double*** stepRows, double** weights);
