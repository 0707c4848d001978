// The program as the web page runs it: its main with the request named by
// the first argument refused (counted from 1; 0 refuses none), and the page
// told of everything it shows, through the module's "page" imports:
//  - heap: each request once it has its answer and each release before the
//    block is freed, with the request that obtained the block (the heap
//    seam's events);
//  - tick: the start of each basic block of src/main.cpp, which the page's
//    build compiles with -fsanitize-coverage=bb,trace-pc; at each, the page
//    reads the source line from the call stack and compares memory with the
//    tick before, which is how it sees a store;
//  - returned: main's own status, before anything the seam found is said.
// heap and tick come with how far standard output had been written by then
// (ftell counts what is still in stdio's buffer; nothing is flushed). When the seam
// finds a fault it is written on standard error and the status is 3.

#include "heap_seam.h"
#include "matice.h"

#include <cstddef>
#include <cstdio>

extern "C" __attribute__((import_module("page"), import_name("heap"))) void
pageHeap(int release, const void *block, std::size_t size, long printed, long request);
extern "C" __attribute__((import_module("page"), import_name("tick"))) void pageTick(long printed);
extern "C" __attribute__((import_module("page"), import_name("returned"))) void
pageReturned(int status);

// The name is the compiler's, reserved or not.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void __sanitizer_cov_trace_pc();
extern "C" void __sanitizer_cov_trace_pc()
{
    pageTick(std::ftell(stdout));
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace
{

void report(const HeapEvent &event)
{
    pageHeap(event.kind == HeapEvent::Release, event.block, event.size, event.printed,
             event.request);
}

} // namespace

int main(int argc, char *argv[])
{
    seamWatch(report);
    int status = 0;
    if (!seamRunMain(argc, argv, matice_main, status))
        return 2;
    pageReturned(status);
    (void)seamStop();
    return seamReportFaults() ? 3 : status;
}
