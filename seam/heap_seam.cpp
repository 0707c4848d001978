#include "heap_seam.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace
{

// What the seam writes: into a fresh block, past every block's end, and over
// a block once it is freed.
constexpr unsigned char freshByte = 0xa5;
constexpr unsigned char guardByte = 0xfd;
constexpr unsigned char freedByte = 0xdd;
constexpr std::size_t guardBytes = 16;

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

// Each block obtained in this recording, by request number - 1. A freed one
// is kept, filled with freedByte, until the recording stops, so that a write
// into it, or a second free, is seen.
struct Block {
    unsigned char *bytes;
    std::size_t size;
    bool freed;
};
Block blocks[capacity];
std::size_t obtained;

// A fault found in a block: what, where, and the byte found there.
struct Fault {
    enum Kind : unsigned char { PastEnd, PastEndHeld, AfterFree, FreedTwice, FreedPointer } kind;
    long request; // the request that obtained the block; 0 for a pointer that no request returned
    std::size_t size, at;
    unsigned found, put;
    const void *pointer;
};
Fault faults[64];
std::size_t faultCount;

void fault(const Fault &f)
{
    if (faultCount < sizeof faults / sizeof faults[0])
        faults[faultCount++] = f;
}

// Notes where the watched stream stands; ftell counts what is still in its
// buffer, so nothing is flushed and the program's writes stay as they were.
void record(HeapEvent::Kind kind, const void *block, std::size_t size, long request)
{
    if (count == capacity) {
        (void)std::fputs("heap seam: too many events\n", stderr);
        std::abort();
    }
    events[count] = {kind, block, size, watched != nullptr ? std::ftell(watched) : -1, request};
    if (watcher != nullptr)
        watcher(events[count]);
    count++;
}

// The first of `size` bytes from `at` that is not `want`, or `size`.
std::size_t firstChanged(const unsigned char *at, std::size_t size, unsigned char want)
{
    std::size_t n = 0;
    while (n < size && at[n] == want)
        n++;
    return n;
}

// Checks that bytes `from` to `to` of block number k still hold `want`; if
// not, notes a fault of `kind` at the first that does not.
void check(std::size_t k, std::size_t from, std::size_t to, unsigned char want, Fault::Kind kind)
{
    const Block &b = blocks[k];
    const std::size_t at = from + firstChanged(b.bytes + from, to - from, want);
    if (at < to)
        fault({kind, static_cast<long>(k) + 1, b.size, at, b.bytes[at], want, b.bytes});
}

// Whether every byte of the pointer's own value is freedByte: a pointer read
// out of a freed block.
bool readFromFreed(const void *block)
{
    const auto value = reinterpret_cast<std::uintptr_t>(block);
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    return firstChanged(bytes, sizeof bytes, freedByte) == sizeof bytes;
}

std::string hex(unsigned byte)
{
    char text[8];
    (void)std::snprintf(text, sizeof text, "0x%02x", byte);
    return text;
}

std::string describe(const Fault &f)
{
    const std::string block = "the block of request " + std::to_string(f.request) + " (" +
                              std::to_string(f.size) + " bytes)";
    const std::string holds = " holds " + hex(f.found) + " where the seam had put " + hex(f.put);
    switch (f.kind) {
    case Fault::PastEnd:
    case Fault::PastEndHeld:
        return block + " was written past its end: byte " + std::to_string(f.at) + ", " +
               (f.at == f.size ? std::string("just") : std::to_string(f.at - f.size) + " bytes") +
               " past its end," + holds + "; seen when it was " +
               (f.kind == Fault::PastEnd ? "freed" : "still held at the end") +
               ". A loop that goes one step too far (<= where < belongs) writes there.";
    case Fault::AfterFree:
        return block + " was written after it was freed: byte " + std::to_string(f.at) + holds +
               ". Nothing may be stored in a block once it is given back.";
    case Fault::FreedTwice:
        return block + " was freed twice: a block is given back once.";
    case Fault::FreedPointer:
        break;
    }
    char pointer[32];
    (void)std::snprintf(pointer, sizeof pointer, "%p", f.pointer);
    return std::string("free was given ") + pointer + ", the seam's filling of a freed block (" +
           hex(freedByte) + " in every byte): a pointer read out of a block after it was freed, " +
           "such as a row's pointer read from an array already given back.";
}

} // namespace

// ld's --wrap sends the program's calls to __wrap_malloc and __wrap_free,
// and the seam's own calls of __real_malloc and __real_free to the C library:
// the names are ld's, reserved or not.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__real_malloc(std::size_t size);
extern "C" void __real_free(void *block);
extern "C" void *__wrap_malloc(std::size_t size);
extern "C" void __wrap_free(void *block);

extern "C" void *__wrap_malloc(std::size_t size)
{
    if (!recording)
        return __real_malloc(size);
    unsigned char *bytes = nullptr;
    if (++requests == refuseAt)
        refused = true;
    else if (size <= static_cast<std::size_t>(-1) - guardBytes &&
             static_cast<std::size_t>(requests) <= capacity)
        bytes = static_cast<unsigned char *>(__real_malloc(size + guardBytes));
    if (bytes != nullptr) {
        std::memset(bytes, freshByte, size);
        std::memset(bytes + size, guardByte, guardBytes);
        blocks[requests - 1] = {bytes, size, false};
        obtained = static_cast<std::size_t>(requests);
    }
    record(HeapEvent::Request, bytes, size, requests);
    return bytes;
}

extern "C" void __wrap_free(void *block)
{
    if (!recording) {
        __real_free(block);
        return;
    }
    std::size_t k = obtained;
    while (k > 0 && blocks[k - 1].bytes != block)
        k--;
    const bool live = block != nullptr && k > 0 && !blocks[k - 1].freed;
    record(HeapEvent::Release, block, 0, block == nullptr ? -1 : live ? static_cast<long>(k) : 0);
    if (block == nullptr)
        return;
    if (k > 0) {
        Block &b = blocks[k - 1];
        if (b.freed) {
            fault({Fault::FreedTwice, static_cast<long>(k), b.size, 0, 0, 0, block});
            return;
        }
        check(k - 1, b.size, b.size + guardBytes, guardByte, Fault::PastEnd);
        std::memset(b.bytes, freedByte, b.size + guardBytes);
        b.freed = true;
        return;
    }
    if (readFromFreed(block)) {
        fault({Fault::FreedPointer, 0, 0, 0, 0, 0, block});
        return;
    }
    __real_free(block); // obtained before this recording
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

// Every counter and flag of the last recording starts again; its blocks went
// back to the C library when it stopped.
void seamStart(long refuse, std::FILE *stream)
{
    watched = stream;
    count = 0;
    requests = 0;
    refuseAt = refuse;
    refused = false;
    obtained = 0;
    faultCount = 0;
    recording = true;
}

bool seamRunMain(int argc, char *argv[], int (*program)(int, char *[]), int &status)
{
    long refuse = -1;
    if (argc >= 2) {
        char *end = nullptr;
        const long n = std::strtol(argv[1], &end, 10);
        if (end != argv[1] && *end == '\0' && n >= 0)
            refuse = n;
    }
    if (refuse < 0) {
        (void)std::fprintf(stderr,
                           "usage: %s N [ARGUMENT...]: runs matice with heap request N refused "
                           "(counted from 1; 0 refuses none)\n",
                           argc > 0 ? argv[0] : "runner");
        return false;
    }
    seamStart(refuse, stdout);
    status = program(argc - 1, argv + 1);
    return true;
}

std::vector<HeapEvent> seamStop()
{
    recording = false;
    for (std::size_t k = 0; k < obtained; k++) {
        Block &b = blocks[k];
        if (b.bytes == nullptr)
            continue;
        if (!b.freed) {
            check(k, b.size, b.size + guardBytes, guardByte, Fault::PastEndHeld);
        } else {
            check(k, 0, b.size + guardBytes, freedByte, Fault::AfterFree);
            __real_free(b.bytes);
        }
        b = {};
    }
    return std::vector<HeapEvent>(events, events + count);
}

bool seamRefused()
{
    return refused;
}

std::vector<std::string> seamFaults()
{
    std::vector<std::string> texts;
    texts.reserve(faultCount);
    for (std::size_t n = 0; n < faultCount; n++)
        texts.push_back("heap: " + describe(faults[n]));
    return texts;
}

void seamWatch(void (*watch)(const HeapEvent &))
{
    watcher = watch;
}

bool seamReportFaults()
{
    const std::vector<std::string> found = seamFaults();
    for (const std::string &fault : found)
        (void)std::fprintf(stderr, "%s\n", fault.c_str());
    return !found.empty();
}

std::string seamReleaseFault(const std::vector<long> &wanted, const std::vector<long> &given)
{
    if (given == wanted)
        return "";
    if (std::find(given.begin(), given.end(), -1) != given.end())
        return "this program promises to free only the blocks it obtained; C allows free(NULL), "
               "which does nothing";
    std::vector<long> a = wanted, b = given;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (std::find(given.begin(), given.end(), 0) != given.end() ||
        std::adjacent_find(b.begin(), b.end()) != b.end())
        return "C lets each block be freed once, and only a block that malloc gave";
    const auto array = std::find(given.begin(), given.end(), 1);
    if (array != given.end() && std::any_of(array + 1, given.end(), [](long n) { return n > 1; }))
        return "the array was freed before a row: C allows no read of a freed block, and the rows' "
               "addresses are read from the array";
    if (a == b) {
        std::vector<long> rows;
        std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(rows),
                     [](long n) { return n > 1; });
        return std::string("this program promises to give back the rows in ") +
               (std::is_sorted(rows.begin(), rows.end()) ? "ascending" : "descending") +
               " order; C allows any order, so long as the array comes last";
    }
    return "this program promises to give back every block it obtained before it returns (a "
           "block never freed is a leak)";
}

const char seamMessageLate[] = "this program promises to print the message before the first "
                               "release; C allows either order, and the output is the same";
const char seamMessageEarly[] = "this program promises to print the message after the releases; "
                                "C allows either order, and the output is the same";
