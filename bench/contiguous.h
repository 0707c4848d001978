// The baseline that the row-pointer matrix is measured against: the same r x s
// ints in one heap block, row after row. Kept in a file of its own so that
// the compiler treats it as it treats the program's functions: called, not
// inlined into the benchmark loop.
#pragma once

// Returns a block of r * s ints that the caller frees, or null when refused.
// r and s are the benchmark's own shapes, not negative and small enough that
// the byte size fits std::size_t: unlike the README's block_new, it checks
// neither.
int *contiguousAlloc(int r, int s);

// Sets element (i, j) of the r x s block to 10 * i + j, as napln does.
void contiguousFill(int *block, int r, int s);
