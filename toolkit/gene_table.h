#pragma once

#include "error_messages.h"

// The column title of the weight tables, "Weigths" (the spelling is part of
// the tables' format), in a buffer of its own that the caller releases with
// free; null when memory runs out.
char* allocateWeightsTitle();

// Writes a gene table: a header line with a tab and the title of every
// titled column, then one line per named row: the name and, for every titled
// column, a tab and the value as "%lf".  Rows with a null name and columns
// with a null title are left out.  columns[c][i] is the value of row i in
// column c.  The file gets mode 0600; the lines are written whole, in
// batches (LineBatch); a short write, or memory running out, leaves whole
// lines only.
// Every argument is required (null or a zero count gives 17).
// Returns 0, 14, 16 or 17.
ErrorCode writeGeneTable(const char* path, double** columns, char** columnNames,
                         char** rowNames, int columnCount, int rowCount);
