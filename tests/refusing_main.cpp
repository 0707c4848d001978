// Runs matice as a process with heap request N of the run refused, N from the
// first argument (0 refuses none); the remaining arguments go to the program.
// Then checks the run's own heap history, so that a process test can see it
// where no in-process test can run: every block obtained is given back once,
// in the order that tests/history.txt gives, each by malloc and free; when
// standard output is a file, the listing and the message were printed before
// the first release; and nothing was written past a block's end or into a
// freed block. A history that is not so is reported on standard error, with
// how many requests the run made, and the status is 3.

#include "heap_seam.h"
#include "history.h"
#include "matice.h"

#include <algorithm>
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

// "1 block", "2 blocks".
std::string blocks(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " block" : " blocks");
}

// Whether the history is as described above; if not, says why on standard
// error, and whether it breaks a rule of C or a promise of this program's
// that C does not make. What was printed is checked only where `counted`.
bool releasedInOrder(const std::vector<HeapEvent> &events, bool counted)
{
    long granted = 0;
    std::vector<long> given;
    long printedBeforeRelease = -1;
    for (const HeapEvent &e : events) {
        if (e.kind == HeapEvent::Request) {
            granted += e.block != nullptr;
            continue;
        }
        if (given.empty())
            printedBeforeRelease = e.printed;
        given.push_back(e.request);
    }
    std::vector<long> wanted;
    for (long n; (n = history_release(granted, static_cast<long>(wanted.size()))) != 0;)
        wanted.push_back(n);
    const std::string fault = seamReleaseFault(wanted, given);
    if (!fault.empty()) {
        (void)std::fprintf(stderr, "heap: %s obtained, %lu released: %s\n",
                           blocks(static_cast<std::size_t>(granted)).c_str(),
                           static_cast<unsigned long>(given.size()), fault.c_str());
        return false;
    }
    const std::string called = seamFunctionFault(events);
    if (!called.empty()) {
        (void)std::fprintf(stderr, "heap: %s\n", called.c_str());
        return false;
    }
    if (counted && printedBeforeRelease == 0) {
        if (!seamRefused()) {
            (void)std::fputs(
                "heap: a block was given back before the listing was printed: C allows no "
                "read of a freed block\n",
                stderr);
            return false;
        }
        (void)std::fprintf(stderr,
                           "heap: a block was given back before the message was printed: %s\n",
                           seamMessageLate);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool counted = toFile();
    int status = 0;
    if (!seamRunMain(argc, argv, matice_main, status))
        return 2;
    const std::vector<HeapEvent> events = seamStop();
    const bool inOrder = releasedInOrder(events, counted);
    const bool faulty = seamReportFaults();
    if (!inOrder || faulty) {
        const long requests =
            static_cast<long>(std::count_if(events.begin(), events.end(), [](const HeapEvent &e) {
                return e.kind == HeapEvent::Request;
            }));
        (void)std::fprintf(stderr, "heap: the run made %ld requests%s\n", requests,
                           seamRefused() ? ", one of them refused" : ", none refused");
        return 3;
    }
    return status;
}
