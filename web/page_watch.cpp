// Linked into tests/matice_refusing for the web page: the program runs with
// the request named by its first argument refused, as in the process tests,
// and the heap seam gives each of its requests and releases to the page as
// it happens, through the module's "page" import, with how much standard
// output had been written by then. A release reaches the page before the
// block is freed, so the page can still read the block as the program left
// it.

#include "heap_seam.h"

#include <cstddef>

extern "C" __attribute__((import_module("page"), import_name("event"))) void
pageEvent(int release, const void *block, std::size_t size, long printed);

namespace
{

void report(const HeapEvent &event)
{
    pageEvent(event.kind == HeapEvent::Release, event.block, event.size, event.printed);
}

// Before main, which opens the seam's recording.
const bool watching = (seamWatch(report), true);

} // namespace
