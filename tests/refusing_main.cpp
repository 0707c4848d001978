// Runs matice as a process with heap request N of the run refused, N from the
// first argument (0 refuses none); the remaining arguments go to the program.
// Then checks the run's own heap history, so that a process test can see it
// where no in-process test can run: every block obtained is given back once,
// the rows in ascending order and the array last, and when standard output
// is a file, something was printed before the first release; and nothing was
// written past a block's end or into a freed block. A history that is not so
// is reported on standard error, with how many requests the run made, and
// the status is 3.

#include "heap_seam.h"
#include "matice.h"

#include <algorithm>
#include <cstdio>
#include <functional>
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
        const std::string account = "heap: " + blocks(obtained.size()) + " obtained, " +
                                    std::to_string(given.size()) + " released: ";
        std::string why;
        std::vector<const void *> a = want, b = given;
        const std::less<> before; // pointers to unrelated blocks: < is not ordered
        std::sort(a.begin(), a.end(), before);
        std::sort(b.begin(), b.end(), before);
        const auto array = std::find(given.begin(), given.end(), want.back());
        if (std::adjacent_find(b.begin(), b.end()) != b.end() ||
            !std::includes(a.begin(), a.end(), b.begin(), b.end(), before))
            why = "a block was freed twice, or one that malloc did not give: C lets each block "
                  "be freed once";
        else if (array != given.end() && array + 1 != given.end())
            why = "the array was freed before a row: C allows no read of a freed block, and the "
                  "rows' addresses are read from the array";
        else if (a == b)
            why = "this program promises to give back the rows in ascending order; C allows any "
                  "order, so long as the array comes last";
        else
            why = "this program promises to give back every block it obtained before it returns "
                  "(a block never freed is a leak)";
        (void)std::fprintf(stderr, "%s%s\n", account.c_str(), why.c_str());
        return false;
    }
    if (counted && printedBeforeRelease == 0) {
        (void)std::fputs(seamRefused()
                             ? "heap: a block was given back before the message was printed: "
                               "this program promises the message before the first release; C "
                               "allows either order\n"
                             : "heap: a block was given back before the listing was printed: "
                               "C allows no read of a freed block\n",
                         stderr);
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
