// The program as the web page runs it: its main with the request named by
// the first argument refused (counted from 1; 0 refuses none), and the page
// told of everything it shows, through the module's "page" imports:
//  - heap: each request once it has its answer and each release before the
//    block is freed, with the request that obtained the block and the name
//    of the function called (malloc, calloc, free, ...: its address and
//    length in bytes), the heap seam's events;
//  - tick: the start of each basic block of src/main.cpp, which the page's
//    build compiles with -fsanitize-coverage=bb,trace-pc; at each, the page
//    reads the source line from the call stack and compares memory with the
//    tick before, which is how it sees a store;
//  - access: each load and store of src/main.cpp, before it is made, with
//    its address and size (-fsanitize-coverage=trace-loads,trace-stores),
//    which is how the page sees each line run and an access outside a block;
//  - enter: the start of each function of src/main.cpp, once its frame is
//    made (-finstrument-function-entry-bare), when the module's exported
//    __stack_pointer is that frame's base, from which DWARF places its locals;
//  - returned: main's own status, before anything the seam found is said;
//  - printed: each printf of src/main.cpp once it has put its bytes, with
//    them (the build links the page's module with --wrap=printf), so that
//    what waits in stdio's buffer is known as it was put.
// heap and tick come with how much had been printed to standard output by
// then: ftell counts what was printed, written or still in stdio's buffer,
// and flushes nothing. When the seam finds a fault it is written on standard
// error and the status is 3.

#include "heap_seam.h"
#include "matice.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

extern "C" __attribute__((import_module("page"), import_name("heap"))) void
pageHeap(int release, const void *block, std::size_t size, long printed, long request,
         const char *function, std::size_t length);
extern "C" __attribute__((import_module("page"), import_name("tick"))) void pageTick(long printed);
extern "C" __attribute__((import_module("page"), import_name("returned"))) void
pageReturned(int status);
extern "C" __attribute__((import_module("page"), import_name("access"))) void
pageAccess(int store, const void *at, int size, long printed);
extern "C" __attribute__((import_module("page"), import_name("enter"))) void pageEnter();
extern "C" __attribute__((import_module("page"), import_name("printed"))) void
pagePrinted(const char *bytes, int length, long printed);

// The name is the compiler's, reserved or not.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void __sanitizer_cov_trace_pc();
extern "C" void __sanitizer_cov_trace_pc()
{
    pageTick(std::ftell(stdout));
}
extern "C" void __cyg_profile_func_enter_bare();
extern "C" void __cyg_profile_func_enter_bare()
{
    pageEnter();
}
// Each load and store of 1, 2, 4, 8 or 16 bytes (its pointer's type is
// the compiler's; C linkage does not tell them apart).
extern "C" void __sanitizer_cov_load1(const void *at);
extern "C" void __sanitizer_cov_load2(const void *at);
extern "C" void __sanitizer_cov_load4(const void *at);
extern "C" void __sanitizer_cov_load8(const void *at);
extern "C" void __sanitizer_cov_load16(const void *at);
extern "C" void __sanitizer_cov_store1(const void *at);
extern "C" void __sanitizer_cov_store2(const void *at);
extern "C" void __sanitizer_cov_store4(const void *at);
extern "C" void __sanitizer_cov_store8(const void *at);
extern "C" void __sanitizer_cov_store16(const void *at);
extern "C" void __sanitizer_cov_load1(const void *at)
{
    pageAccess(0, at, 1, std::ftell(stdout));
}
extern "C" void __sanitizer_cov_load2(const void *at)
{
    pageAccess(0, at, 2, std::ftell(stdout));
}
extern "C" void __sanitizer_cov_load4(const void *at)
{
    pageAccess(0, at, 4, std::ftell(stdout));
}
extern "C" void __sanitizer_cov_load8(const void *at)
{
    pageAccess(0, at, 8, std::ftell(stdout));
}
extern "C" void __sanitizer_cov_load16(const void *at)
{
    pageAccess(0, at, 16, std::ftell(stdout));
}
extern "C" void __sanitizer_cov_store1(const void *at)
{
    pageAccess(1, at, 1, std::ftell(stdout));
}
extern "C" void __sanitizer_cov_store2(const void *at)
{
    pageAccess(1, at, 2, std::ftell(stdout));
}
extern "C" void __sanitizer_cov_store4(const void *at)
{
    pageAccess(1, at, 4, std::ftell(stdout));
}
extern "C" void __sanitizer_cov_store8(const void *at)
{
    pageAccess(1, at, 8, std::ftell(stdout));
}
extern "C" void __sanitizer_cov_store16(const void *at)
{
    pageAccess(1, at, 16, std::ftell(stdout));
}
// printf as the program calls it: the C library's, then the page told what
// it put (the first 1023 bytes of it) and how far standard output stands.
extern "C" int __wrap_printf(const char *format, ...);
extern "C" int __wrap_printf(const char *format, ...)
{
    std::va_list args;
    std::va_list again;
    va_start(args, format);
    va_copy(again, args);
    const int put = std::vfprintf(stdout, format, args);
    va_end(args);
    char text[1024];
    const int formatted = std::vsnprintf(text, sizeof text, format, again);
    va_end(again);
    pagePrinted(text, std::clamp(formatted, 0, static_cast<int>(sizeof text) - 1),
                std::ftell(stdout));
    return put;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace
{

void report(const HeapEvent &event)
{
    pageHeap(event.kind == HeapEvent::Release, event.block, event.size, event.printed,
             event.request, event.function, std::strlen(event.function));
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
