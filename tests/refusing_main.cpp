// Runs matice as a process with heap request N of the run refused, N from the
// first argument; the remaining arguments go to the program.

#include "heap_seam.h"

#include <cstdlib>

int matice_main(int argc, char *argv[]);

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    seamStart(std::atol(argv[1]), nullptr);
    return matice_main(argc - 1, argv + 1);
}
