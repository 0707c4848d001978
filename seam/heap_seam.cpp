#include "heap_seam.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

constexpr SeamFills seamFills = {0xa5, 0xfd, 0xdd, 16};

namespace
{

constexpr std::size_t most = static_cast<std::size_t>(-1);

// How many guard bytes follow a block of `size` bytes: on the page, whose
// drawing of the heap knows them, seamFills.guardBytes; elsewhere three times
// the block's size more, so that a count of bytes given where a count of ints
// was meant still writes into the seam's own bytes, not over the C library's
// records.
std::size_t guardFor(std::size_t size)
{
#ifdef __wasi__
    (void)size;
    return seamFills.guardBytes;
#else
    return seamFills.guardBytes + 3 * size;
#endif
}

// Fixed storage: the recorder runs inside malloc, so it must not allocate.
constexpr std::size_t capacity = 4096;
HeapEvent events[capacity];
std::size_t count;
bool recording;
long requests;
long releases;
long refuseAt;
bool refused;
std::FILE *watched;
void (*watcher)(const HeapEvent &);

// Which functions may give back a block: free (or realloc) what the C
// library's functions obtained, delete what new did, delete[] what new[] did.
enum Family : unsigned char { C, Scalar, Array };

// Each block obtained in this recording, by request number - 1. A freed one
// is kept, filled with seamFills.freed, until the recording stops, so that a
// write into it, or a second free, is seen.
struct Block {
    unsigned char *bytes;
    std::size_t size;
    std::size_t guard; // the guard bytes past its end
    const char *by;    // what obtained it
    Family family;
    const char *freedBy; // what gave it back; null while it is held
    long freedAt;        // at which release of the recording, from 1
};
Block blocks[capacity];
std::size_t obtained;

// A fault found in a block: what, where, and the byte found there.
struct Fault {
    enum Kind : unsigned char {
        PastEnd,
        PastEndHeld,
        AfterFree,
        FreedTwice,
        FreedPointer,
        Inside,
        Mismatch
    } kind;
    long request; // the request that obtained the block; 0 for a pointer that no request returned
    Block block;  // the block as it was then
    std::size_t at, last; // the first byte changed, and the last of its run (past the end)
    unsigned found, put;
    const void *pointer;
    const char *by; // but for the guards' faults: what was given the pointer
    long release;   // and at which release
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
void record(HeapEvent::Kind kind, const void *block, std::size_t size, long request,
            const char *function)
{
    if (count == capacity) {
        (void)std::fputs("heap seam: too many events\n", stderr);
        std::abort();
    }
    events[count] = {kind,    block,   size, watched != nullptr ? std::ftell(watched) : -1,
                     request, function};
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
    if (at == to)
        return;
    std::size_t last = to - 1;
    while (b.bytes[last] == want)
        last--;
    fault({kind, static_cast<long>(k) + 1, b, at, last, b.bytes[at], want, b.bytes, nullptr, 0});
}

// Whether every byte of the pointer's own value is seamFills.freed: a
// pointer read out of a freed block.
bool readFromFreed(const void *block)
{
    const auto value = reinterpret_cast<std::uintptr_t>(block);
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    return firstChanged(bytes, sizeof bytes, seamFills.freed) == sizeof bytes;
}

// ld's --wrap sends the program's calls to __wrap_malloc and the like, and
// the seam's own calls of __real_malloc and the like to the C library: the
// names are ld's, reserved or not. Windows' C library has no aligned_alloc.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__real_malloc(std::size_t size);
extern "C" void *__real_calloc(std::size_t n, std::size_t size);
extern "C" void *__real_realloc(void *block, std::size_t size);
extern "C" void __real_free(void *block);
#ifndef _WIN32
extern "C" void *__real_aligned_alloc(std::size_t alignment, std::size_t size);
#endif
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

// `size` bytes from the C library, at a multiple of `alignment` (0: as malloc
// aligns).
unsigned char *allocate(std::size_t size, std::size_t alignment)
{
    if (alignment == 0)
        return static_cast<unsigned char *>(__real_malloc(size));
#ifdef _WIN32
    return nullptr;
#else
    return static_cast<unsigned char *>(
        __real_aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment));
#endif
}

// A request in the recording: a block of `size` bytes for the program, at a
// multiple of `alignment` (0: as malloc aligns), zero-filled or fresh; null
// when refused or when the C library has no such block.
void *obtain(std::size_t size, std::size_t alignment, bool zero, const char *by, Family family)
{
    unsigned char *bytes = nullptr;
    const bool aligns = (alignment & (alignment - 1)) == 0;
    if (++requests == refuseAt)
        refused = true;
    else if (aligns && size <= (most - seamFills.guardBytes - alignment) / 4 &&
             static_cast<std::size_t>(requests) <= capacity)
        bytes = allocate(size + guardFor(size), alignment);
    if (bytes != nullptr) {
        std::memset(bytes, zero ? 0 : seamFills.fresh, size);
        std::memset(bytes + size, seamFills.guard, guardFor(size));
        blocks[requests - 1] = {bytes, size, guardFor(size), by, family, nullptr, 0};
        obtained = static_cast<std::size_t>(requests);
    }
    if (bytes == nullptr)
        errno = ENOMEM;
    record(HeapEvent::Request, bytes, size, requests, by);
    return bytes;
}

// What a pointer given back is to the seam: null, one of its blocks (held or
// freed), a pointer into one (offset bytes from its start), one read out of a
// freed block, or one that it did not give (obtained before the recording).
struct Located {
    enum What : unsigned char { Null, Held, Freed, Inside, FromFreed, Other } what;
    std::size_t k; // the block's request, for Held, Freed and Inside
    std::size_t offset;
};

Located locate(const void *pointer)
{
    if (pointer == nullptr)
        return {Located::Null, 0, 0};
    for (std::size_t k = obtained; k > 0; k--)
        if (blocks[k - 1].bytes == pointer)
            return {blocks[k - 1].freedBy != nullptr ? Located::Freed : Located::Held, k, 0};
    const auto at = reinterpret_cast<std::uintptr_t>(pointer);
    for (std::size_t k = obtained; k > 0; k--) {
        const Block &b = blocks[k - 1];
        const auto start = reinterpret_cast<std::uintptr_t>(b.bytes);
        if (b.bytes != nullptr && at > start && at - start < b.size + b.guard)
            return {Located::Inside, k, at - start};
    }
    return {readFromFreed(pointer) ? Located::FromFreed : Located::Other, 0, 0};
}

// A release in the recording, by `by`; whether the pointer is not the seam's
// and goes to the C library.
bool giveBack(void *pointer, const char *by, Family family)
{
    const Located found = locate(pointer);
    const long release = ++releases;
    const long request = static_cast<long>(found.k);
    record(HeapEvent::Release, pointer, 0,
           found.what == Located::Null   ? -1
           : found.what == Located::Held ? request
                                         : 0,
           by);
    switch (found.what) {
    case Located::Null:
        return false;
    case Located::Other:
        return true;
    case Located::FromFreed:
        fault({Fault::FreedPointer, 0, {}, 0, 0, 0, 0, pointer, by, release});
        return false;
    case Located::Inside:
        fault({Fault::Inside, request, blocks[found.k - 1], found.offset, 0, 0, 0, pointer, by,
               release});
        return false;
    case Located::Freed:
        fault({Fault::FreedTwice, request, blocks[found.k - 1], 0, 0, 0, 0, pointer, by, release});
        return false;
    case Located::Held:
        break;
    }
    Block &b = blocks[found.k - 1];
    if (b.family != family)
        fault({Fault::Mismatch, request, b, 0, 0, 0, 0, pointer, by, release});
    b.freedBy = by;
    b.freedAt = release;
    check(found.k - 1, b.size, b.size + b.guard, seamFills.guard, Fault::PastEnd);
    std::memset(b.bytes, seamFills.freed, b.size + b.guard);
    return false;
}

// realloc in the recording: a new block with the old one's bytes, then the
// old one given back; a refusal leaves the old one as it was.
void *resize(void *pointer, std::size_t size, const char *by)
{
    if (pointer == nullptr)
        return obtain(size, 0, false, by, C);
    const Located found = locate(pointer);
    if (found.what == Located::Other)
        return __real_realloc(pointer, size);
    if (found.what != Located::Held) {
        (void)giveBack(pointer, by, C);
        return nullptr;
    }
    void *moved = obtain(size, 0, false, by, C);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, pointer, std::min(size, blocks[found.k - 1].size));
    (void)giveBack(pointer, by, C);
    return moved;
}

// n * size, or the most that std::size_t holds when that is more.
std::size_t product(std::size_t n, std::size_t size)
{
    return n != 0 && size > most / n ? most : n * size;
}

std::string hex(unsigned byte)
{
    char text[8];
    (void)std::snprintf(text, sizeof text, "0x%02x", byte);
    return text;
}

std::string plural(std::size_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What obtains a block that `family` gives back.
const char *obtainers(Family family)
{
    switch (family) {
    case Scalar:
        return "new";
    case Array:
        return "new[]";
    case C:
        break;
    }
    return "malloc, calloc, realloc, reallocarray or aligned_alloc";
}

Family family(const char *by)
{
    return std::strcmp(by, "delete") == 0 ? Scalar : std::strcmp(by, "delete[]") == 0 ? Array : C;
}

// "the block of request 2 (malloc, 28 bytes asked for, freed by free at release 1)".
std::string name(const Fault &f)
{
    const Block &b = f.block;
    std::string text = "the block of request " + std::to_string(f.request) + " (" + b.by + ", " +
                       plural(b.size, "byte", "bytes") + " asked for";
    if (b.freedBy != nullptr)
        text += ", freed by " + std::string(b.freedBy) + " at release " + std::to_string(b.freedAt);
    return text + ")";
}

// What the size asked for holds, in ints (or pointers), and how far past it
// the bytes changed run; where they are one int or pointer just past a
// whole number of them, the hint of a loop's bound.
std::string room(const Fault &f)
{
    const std::size_t size = f.block.size, ints = size / sizeof(int), rest = size % sizeof(int);
    const std::size_t run = f.last + 1 - size, pointers = size / sizeof(void *);
    const std::string bytes = " " + plural(size, "byte is", "bytes are") + " room for ";
    const std::string beyond = run <= sizeof(void *)
                                   ? ""
                                   : " The bytes changed run " + plural(run, "byte", "bytes") +
                                         " past the end: the block is smaller than what is stored "
                                         "in it, as when the size asked for is a count without its "
                                         "sizeof, or the sizeof of another type.";
    if (rest != 0)
        return bytes + (ints == 0 ? std::string("no int") : plural(ints, "int", "ints")) + " and " +
               plural(rest, "byte", "bytes") +
               " more, not a whole number of ints: " + std::to_string(sizeof(int)) +
               " bytes an int here, n ints need n * sizeof(int)." + beyond;
    const bool past = f.at == size;
    if (past && run <= sizeof(int))
        return bytes + plural(ints, "int", "ints") +
               ": a loop that goes one step too far (<= where < belongs) writes the int just "
               "past them.";
    if (past && run <= sizeof(void *) && size % sizeof(void *) == 0)
        return bytes + plural(pointers, "pointer", "pointers") +
               ": a loop that goes one step too far (<= where < belongs) writes the pointer just "
               "past them.";
    return bytes + plural(ints, "int", "ints") +
           (size % sizeof(void *) == 0 && sizeof(void *) != sizeof(int)
                ? " or " + plural(pointers, "pointer", "pointers")
                : std::string()) +
           "." + beyond;
}

std::string describe(const Fault &f)
{
    const std::string holds = " holds " + hex(f.found) + " where the seam had put " + hex(f.put);
    const std::string when = f.by != nullptr
                                 ? std::string(f.by) + " at release " + std::to_string(f.release)
                                 : std::string();
    char pointer[32];
    (void)std::snprintf(pointer, sizeof pointer, "%p", f.pointer);
    switch (f.kind) {
    case Fault::PastEnd:
    case Fault::PastEndHeld:
        return name(f) + " was written past its end: byte " + std::to_string(f.at) + ", " +
               (f.at == f.block.size ? std::string("just")
                                     : plural(f.at - f.block.size, "byte", "bytes")) +
               " past its end," + holds + "; seen when it was " +
               (f.kind == Fault::PastEnd ? "freed" : "still held at the end") + "." + room(f);
    case Fault::AfterFree:
        return name(f) + " was written after it was freed: byte " + std::to_string(f.at) + holds +
               ". Nothing may be stored in a block once it is given back.";
    case Fault::FreedTwice:
        return name(f) + " was given back again, by " + when + ": a block is given back once.";
    case Fault::Inside:
        return when + " was given " + pointer + ", " +
               (f.at < f.block.size ? plural(f.at, "byte", "bytes") + " into "
                : f.at == f.block.size
                    ? std::string("just past the end of ")
                    : plural(f.at - f.block.size, "byte", "bytes") + " past the end of ") +
               name(f) + ": " + f.by + " takes only a pointer that " + obtainers(family(f.by)) +
               " returned, the block's first byte. Nothing was given back.";
    case Fault::Mismatch:
        return name(f) + " was obtained by " + f.block.by + " and given back by " + when + ": " +
               (f.block.family == C ? "what " + std::string(obtainers(C)) +
                                          " obtains is given back by free (or realloc)"
                                    : "what " + std::string(obtainers(f.block.family)) +
                                          " obtains is given back by " +
                                          (f.block.family == Scalar ? "delete" : "delete[]")) +
               ".";
    case Fault::FreedPointer:
        break;
    }
    return when + " was given " + pointer + ", the seam's filling of a freed block (" +
           hex(seamFills.freed) +
           " in every byte): a pointer read out of a block after it was freed, " +
           "such as a row's pointer read from an array already given back.";
}

// While new throws: whether the C++ runtime's malloc of the exception comes
// next, and the block it got, which is none of the program's, and whose
// release is not recorded either. (Where the runtime is linked in, as on
// Windows, its malloc and free come through the seam.)
bool throwing;
void *thrown;

#ifdef __cpp_exceptions
// What new throws when the seam refuses it; the exception is made by then.
struct Refused : std::bad_alloc {
    Refused() noexcept
    {
        throwing = false;
    }
};

// The C++ runtime's first throw makes its own lasting records, on the heap
// where it is linked in: made before any recording, so that none shows one.
bool thrownOnce() noexcept
{
    try {
        throw std::bad_alloc();
    } catch (const std::bad_alloc &) {
        return true;
    }
    return false;
}
#endif

// What new does when the seam refuses it.
[[noreturn]] void noMemory()
{
#ifdef __cpp_exceptions
    throwing = true;
    throw Refused();
#else
    (void)std::fputs("heap seam: new was refused, and this build cannot throw std::bad_alloc\n",
                     stderr);
    std::abort();
#endif
}

void *newBlock(std::size_t size, const char *by, Family family)
{
    if (!recording)
        return __real_malloc(size != 0 ? size : 1);
    return obtain(size, 0, false, by, family);
}

void dropBlock(void *block, const char *by, Family family)
{
    if (block != nullptr && block == thrown) {
        thrown = nullptr;
        __real_free(block);
        return;
    }
    if (!recording || giveBack(block, by, family))
        __real_free(block);
}

} // namespace

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__wrap_malloc(std::size_t size);
extern "C" void *__wrap_calloc(std::size_t n, std::size_t size);
extern "C" void *__wrap_realloc(void *block, std::size_t size);
extern "C" void *__wrap_reallocarray(void *block, std::size_t n, std::size_t size);
extern "C" void __wrap_free(void *block);

extern "C" void *__wrap_malloc(std::size_t size)
{
    if (throwing) {
        throwing = false;
        thrown = __real_malloc(size);
        return thrown;
    }
    return recording ? obtain(size, 0, false, "malloc", C) : __real_malloc(size);
}

extern "C" void *__wrap_calloc(std::size_t n, std::size_t size)
{
    return recording ? obtain(product(n, size), 0, true, "calloc", C) : __real_calloc(n, size);
}

extern "C" void *__wrap_realloc(void *block, std::size_t size)
{
    return recording ? resize(block, size, "realloc") : __real_realloc(block, size);
}

// The C library's own reallocarray is not called: Windows' has none.
extern "C" void *__wrap_reallocarray(void *block, std::size_t n, std::size_t size)
{
    const std::size_t bytes = product(n, size);
    if (recording)
        return resize(block, bytes, "reallocarray");
    if (bytes == most) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_realloc(block, bytes);
}

#ifndef _WIN32
extern "C" void *__wrap_aligned_alloc(std::size_t alignment, std::size_t size);
extern "C" void *__wrap_aligned_alloc(std::size_t alignment, std::size_t size)
{
    if (!recording)
        return __real_aligned_alloc(alignment, size);
    return obtain(size, alignment != 0 ? alignment : 1, false, "aligned_alloc", C);
}
#endif

extern "C" void __wrap_free(void *block)
{
    dropBlock(block, "free", C);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

// C++ lets a program replace these: each of new's forms below, and the
// delete that gives back what it obtains. (new and delete with an alignment
// of their own are left to the library, and not recorded.)
void *operator new(std::size_t size)
{
    void *block = newBlock(size, "new", Scalar);
    if (block == nullptr)
        noMemory();
    return block;
}

void *operator new[](std::size_t size)
{
    void *block = newBlock(size, "new[]", Array);
    if (block == nullptr)
        noMemory();
    return block;
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return newBlock(size, "new", Scalar);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return newBlock(size, "new[]", Array);
}

void operator delete(void *block) noexcept
{
    dropBlock(block, "delete", Scalar);
}

void operator delete[](void *block) noexcept
{
    dropBlock(block, "delete[]", Array);
}

void operator delete(void *block, const std::nothrow_t &) noexcept
{
    dropBlock(block, "delete", Scalar);
}

void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    dropBlock(block, "delete[]", Array);
}

#ifdef __cpp_sized_deallocation
void operator delete(void *block, std::size_t) noexcept
{
    dropBlock(block, "delete", Scalar);
}

void operator delete[](void *block, std::size_t) noexcept
{
    dropBlock(block, "delete[]", Array);
}
#endif

// Every counter and flag of the last recording starts again; its blocks went
// back to the C library when it stopped.
void seamStart(long refuse, std::FILE *stream)
{
#ifdef __cpp_exceptions
    static const bool warmed = thrownOnce();
    (void)warmed;
#endif
    watched = stream;
    count = 0;
    requests = 0;
    releases = 0;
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
        if (b.freedBy == nullptr) {
            check(k, b.size, b.size + b.guard, seamFills.guard, Fault::PastEndHeld);
        } else {
            check(k, 0, b.size + b.guard, seamFills.freed, Fault::AfterFree);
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
        return "C lets free be given a null pointer, or a block that malloc, calloc, realloc, "
               "reallocarray or aligned_alloc gave and that was not freed since";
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
               " order; C orders no releases, and the array comes last only because the rows' "
               "addresses are read out of it";
    }
    return "this program promises to give back every block it obtained before it returns (a "
           "block never freed is a leak)";
}

std::string seamFunctionFault(const std::vector<HeapEvent> &history)
{
    for (const HeapEvent &e : history) {
        const bool request = e.kind == HeapEvent::Request;
        if (std::strcmp(e.function, request ? "malloc" : "free") == 0)
            continue;
        return std::string(request ? "request " : "a release of request ") +
               std::to_string(e.request) + " called " + e.function + ": " + seamMallocPromised;
    }
    return "";
}

const char seamMallocPromised[] =
    "this program promises malloc for every block and free to give it back; C allows calloc (a "
    "block of zeros), realloc, reallocarray and aligned_alloc as well, each of their blocks "
    "given back by free";

const char seamMessageLate[] = "this program promises to print the message before the first "
                               "release; C allows either order, and the output is the same";
const char seamMessageEarly[] = "this program promises to print the message after the releases; "
                                "C allows either order, and the output is the same";
