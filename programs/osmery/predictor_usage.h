#pragma once

// The usage text Osmery prints after message 13, on standard output.
void printPredictorUsage();
