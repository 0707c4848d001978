#include "heap_seam.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// Fixed storage: the recorder runs inside malloc, so it must not allocate.
constexpr std::size_t capacity = 4096;
HeapEvent events[capacity];
std::size_t count;
bool recording;
long requests;
long refuseAt;
bool refused;
std::FILE *watched;
void (*watcher)(const HeapEvent &);

// Notes where the watched stream stands; ftell counts what is still in its
// buffer, so nothing is flushed and the program's writes stay as they were.
void record(HeapEvent::Kind kind, const void *block, std::size_t size)
{
    if (count == capacity) {
        (void)std::fputs("heap seam: too many events\n", stderr);
        std::abort();
    }
    events[count] = {kind, block, size, watched != nullptr ? std::ftell(watched) : -1};
    if (watcher != nullptr)
        watcher(events[count]);
    count++;
}

} // namespace

// ld's --wrap sends the program's calls to __wrap_malloc and __wrap_free,
// and the seam's own calls of __real_malloc and __real_free to the C library:
// the names are ld's, reserved or not.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__real_malloc(std::size_t size);
extern "C" void __real_free(void *block);

extern "C" void *__wrap_malloc(std::size_t size)
{
    if (!recording)
        return __real_malloc(size);
    void *block = nullptr;
    if (++requests == refuseAt)
        refused = true;
    else
        block = __real_malloc(size);
    record(HeapEvent::Request, block, size);
    return block;
}

extern "C" void __wrap_free(void *block)
{
    if (recording)
        record(HeapEvent::Release, block, 0);
    __real_free(block);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

void seamStart(long refuse, std::FILE *stream)
{
    watched = stream;
    count = 0;
    requests = 0;
    refuseAt = refuse;
    refused = false;
    recording = true;
}

std::vector<HeapEvent> seamStop()
{
    recording = false;
    return std::vector<HeapEvent>(events, events + count);
}

bool seamRefused()
{
    return refused;
}

void seamWatch(void (*watch)(const HeapEvent &))
{
    watcher = watch;
}
