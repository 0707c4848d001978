// Runs matice as a process with heap request N of the run refused, N from the
// first argument; the remaining arguments go to the program.

#include "heap_seam.h"
#include "matice.h"

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    char *end = nullptr;
    const long refuseAt = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0')
        return 2;
    seamStart(refuseAt, nullptr);
    return matice_main(argc - 1, argv + 1);
}
