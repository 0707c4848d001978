// matice: builds a 5 x 7 integer matrix on the heap as an array of
// separately allocated rows, fills element (i, j) with 10 * i + j, prints it
// row by row, gives every block back and exits 0.
//
// The matrix is a block of row pointers, each pointing at a block of its own
// for that row's ints; it records neither of its dimensions, so every call
// is given them. When the heap refuses a request the program prints
// "Nedostatek pameti." (no line break), gives back what it had obtained and
// exits -1. When the listing cannot be written it says so on standard error
// and exits 1; when the message cannot, it says so too and still exits -1.

#include <cstdio>
#include <cstdlib>

// Frees row blocks 0 to r - 1 of matice in ascending order, then the array of
// row pointers itself. matice must not be used afterwards.
void dealookujPamet(int **matice, int r)
{
    for (int i = 0; i < r; i++)
        std::free(matice[i]);
    std::free(static_cast<void *>(matice));
}

// Returns a new r x s matrix that the caller owns and releases with
// dealookujPamet and the same r. On a refused request, or on counts that
// cannot be requested (negative, or a byte size past std::size_t), prints
// "Nedostatek pameti.", leaves nothing allocated and returns null.
int **alookujPamet(int r, int s)
{
    int **matice = nullptr;

    // Checked before any request: on a 32-bit size_t a large count would
    // otherwise wrap to a small block. A wrapped row count would have the
    // loop below store row pointers past the array; a wrapped column count
    // would have napln write past each row.
    if (r >= 0 && s >= 0 &&
        static_cast<std::size_t>(r) <= static_cast<std::size_t>(-1) / sizeof(int *) &&
        static_cast<std::size_t>(s) <= static_cast<std::size_t>(-1) / sizeof(int))
        matice = static_cast<int **>(std::malloc(static_cast<std::size_t>(r) * sizeof(int *)));
    if (matice == nullptr) {
        std::printf("Nedostatek pameti.");
        return nullptr;
    }
    for (int i = 0; i < r; i++) {
        matice[i] = static_cast<int *>(std::malloc(static_cast<std::size_t>(s) * sizeof(int)));
        if (matice[i] == nullptr) {
            std::printf("Nedostatek pameti.");
            dealookujPamet(matice, i);
            return nullptr;
        }
    }
    return matice;
}

// Sets element (i, j) of the r x s matrix matice to 10 * i + j. The values
// must fit an int: 10 * (r - 1) + (s - 1) <= INT_MAX.
void napln(int **matice, int r, int s)
{
    for (int i = 0; i < r; i++)
        for (int j = 0; j < s; j++)
            matice[i][j] = 10 * i + j;
}

// Prints the r x s matrix matice to standard output, one line per row, each
// value followed by one space.
void vypis(int **matice, int r, int s)
{
    for (int i = 0; i < r; i++) {
        for (int j = 0; j < s; j++)
            std::printf("%d ", matice[i][j]);
        std::printf("\n");
    }
}

// Runs the one job; arguments are ignored. Returns 0, -1 when the heap refused
// a request, 1 when the listing could not be written. When what it printed
// could not be written, it also says so on standard error.
int main(int, char *[])
{
    int a = 5;
    int b = 7;

    int **matice = alookujPamet(a, b);
    if (matice == nullptr) {
        // The refusal keeps its status, but a lost message is said.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            (void)std::fputs("Chyba zapisu.\n", stderr);
        return -1;
    }
    napln(matice, a, b);
    vypis(matice, a, b);
    dealookujPamet(matice, a);

    // A listing that the system refused to write is not a success. (A pipe
    // whose reader has gone kills the process by SIGPIPE first, unless it
    // is ignored.)
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        (void)std::fputs("Chyba zapisu.\n", stderr);
        return 1;
    }
    return 0;
}
