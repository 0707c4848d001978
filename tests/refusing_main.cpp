// Runs matice as a process with heap request N of the run refused, N from the
// first argument (0 refuses none); the remaining arguments go to the program.
// Then checks the run's own heap history, so that a process test can see it
// where no in-process test can run: every block obtained is given back once,
// the rows in ascending order and the array last, and when standard output
// is a file, something was printed before the first release; and nothing was
// written past a block's end or into a freed block. A history that is not so
// is reported on standard error, and the status is 3.

#include "heap_seam.h"
#include "matice.h"

#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{

// Whether standard output is a regular file, whose position counts what was
// printed (a device such as /dev/full may report 0 however much was).
bool toFile()
{
    struct stat status;
    return fstat(fileno(stdout), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether the history is as described above; if not, says why on standard
// error. What was printed is checked only where `counted`.
bool releasedInOrder(const std::vector<HeapEvent> &events, bool counted)
{
    std::vector<const void *> obtained, given;
    long printedBeforeRelease = -1;
    for (const HeapEvent &e : events) {
        if (e.kind == HeapEvent::Request && e.block != nullptr)
            obtained.push_back(e.block);
        if (e.kind == HeapEvent::Release) {
            if (given.empty())
                printedBeforeRelease = e.printed;
            given.push_back(e.block);
        }
    }
    std::vector<const void *> want;
    if (!obtained.empty()) {
        want.assign(obtained.begin() + 1, obtained.end());
        want.push_back(obtained.front());
    }
    if (given != want) {
        (void)std::fprintf(stderr,
                           "heap: %lu blocks obtained, %lu released, not rows ascending and then "
                           "the array\n",
                           static_cast<unsigned long>(obtained.size()),
                           static_cast<unsigned long>(given.size()));
        return false;
    }
    if (counted && printedBeforeRelease == 0) {
        (void)std::fputs("heap: a block was released before anything was printed\n", stderr);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const long refuseAt = seamRequestArgument(argc, argv);
    if (refuseAt < 0)
        return 2;
    const bool counted = toFile();
    seamStart(refuseAt, stdout);
    const int status = matice_main(argc - 1, argv + 1);
    const bool inOrder = releasedInOrder(seamStop(), counted);
    const std::vector<std::string> faults = seamFaults();
    for (const std::string &fault : faults)
        (void)std::fprintf(stderr, "%s\n", fault.c_str());
    if (!inOrder || !faults.empty())
        return 3;
    return status;
}
