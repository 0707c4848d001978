/*
 * Gets one uninitialised block and fills it in address order, computing each row's start instead
 * of loading a pointer.
 */
#include "contiguous.h"

#include <cstddef>
#include <cstdlib>

int *contiguousAlloc(int r, int s)
{
    const std::size_t n = static_cast<std::size_t>(r) * static_cast<std::size_t>(s);
    return static_cast<int *>(std::malloc(n * sizeof(int)));
}

void contiguousFill(int *block, int r, int s)
{
    for (int i = 0; i < r; i++) {
        // Widened before multiplying, so the offset cannot overflow int; with s = 7, row 2 starts
        // at block + 14.
        int *row = block + static_cast<std::size_t>(i) * static_cast<std::size_t>(s);
        for (int j = 0; j < s; j++)
            row[j] = 10 * i + j;
    }
}
