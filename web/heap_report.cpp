// matice as the web page runs it: the program's own source, linked with
// -Wl,--wrap=malloc,--wrap=free, so that each request and release that its
// main makes is reported to the page as it happens, with how much standard
// output had been written by then; the page refuses whichever request it
// chooses. The C library's own requests before main are not reported.

#include "matice.h"

#include <cstddef>
#include <cstdio>

// What the page gives the module (its "page" imports).
extern "C" {
// A request for size bytes; true refuses it.
__attribute__((import_module("page"), import_name("request"))) int pageRequest(std::size_t size,
                                                                               long printed);
// What the request just made returned.
__attribute__((import_module("page"), import_name("obtained"))) void pageObtained(void *block);
// block is about to be freed, still as the program left it.
__attribute__((import_module("page"), import_name("release"))) void pageRelease(void *block,
                                                                                long printed);
}

namespace
{
bool reporting;
} // namespace

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__real_malloc(std::size_t size);
extern "C" void __real_free(void *block);

extern "C" void *__wrap_malloc(std::size_t size)
{
    if (!reporting)
        return __real_malloc(size);
    if (pageRequest(size, std::ftell(stdout)) != 0)
        return nullptr;
    void *block = __real_malloc(size);
    pageObtained(block);
    return block;
}

extern "C" void __wrap_free(void *block)
{
    if (reporting)
        pageRelease(block, std::ftell(stdout));
    __real_free(block);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

int main(int argc, char *argv[])
{
    reporting = true;
    const int status = matice_main(argc, argv);
    reporting = false;
    return status;
}
