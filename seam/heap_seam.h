// A seam between the program and the heap, for programs linked with
// -Wl,--wrap= for each of malloc, calloc, realloc, reallocarray,
// aligned_alloc and free (seam/CMakeLists.txt), and with the seam's own
// operator new and delete, which C++ lets a program replace: it records the
// program's own requests and releases while a recording is open, and can
// refuse one request in it.
//
// Like a debug allocator, it also checks the blocks of the recording: each
// fresh block is filled with seamFills' fresh byte (so a value read before
// it is written is plain to see; calloc's are zero-filled, as calloc
// promises) and followed by guard bytes of its guard byte, checked when the
// block is freed and, for a block still held, when the recording stops: its
// guardBytes on the page, and elsewhere three times the block's size more,
// room for a row asked for in bytes and filled with ints. A freed block is
// filled with its freed byte and kept until then, so that a write into it, a
// second free or a pointer read out of it is seen too; so is a block given
// back by a function that may not give it back (free of what new obtained,
// delete of what malloc did), and a pointer into a block given back as if it
// were the block. What it finds is in seamFaults().
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct HeapEvent {
    enum Kind : unsigned char { Request, Release } kind;
    const void *block;    // what a request returned (null when refused), or what was freed
    std::size_t size;     // bytes asked for; 0 for a release
    long printed;         // where the watched stream stood just before: bytes written to it
    long request;         // a request's number, from 1; for a release, the request whose block
                          // it gives back (0 for a block not obtained in this recording or given
                          // back already, -1 for a null pointer)
    const char *function; // what was called: for a request malloc, calloc, realloc,
                          // reallocarray, aligned_alloc, new or new[]; for a release free,
                          // realloc, reallocarray, delete or delete[]. A realloc that moves a
                          // block is a request, then the release of the old block.
};

// What the seam writes, byte by byte: into a fresh block, past each block's
// end, and over a block once it is freed; and how many guard bytes follow
// a block on the page, whose module exports this (web/CMakeLists.txt) for
// the page to read.
struct SeamFills {
    unsigned char fresh, guard, freed, guardBytes;
};
extern const SeamFills seamFills;

// Opens a recording in which request number refuseAt (counted from 1) gets
// null without reaching the heap (new throws std::bad_alloc); 0 refuses
// nothing. Each event notes how far `watched` (a seekable stream, or null for
// none) had been written by then.
void seamStart(long refuseAt, std::FILE *watched);

// For a runner: opens a recording that watches standard output and refuses
// the request that argv[1] names (a whole decimal number, 0 for none), and
// runs program with the arguments after it, whose status it puts in status.
// The runner stops the recording. When argv[1] names no request, prints a
// usage line on standard error and returns false, having run nothing.
bool seamRunMain(int argc, char *argv[], int (*program)(int, char *[]), int &status);

// Closes the recording and returns its events in the order they happened.
std::vector<HeapEvent> seamStop();

// Whether the open or last recording refused a request.
bool seamRefused();

// What the last recording found wrong with its blocks, each in a sentence
// that names the block by its request; empty when nothing.
std::vector<std::string> seamFaults();

// Writes each of seamFaults() on standard error, a line each; whether there
// was any.
bool seamReportFaults();

// Why a run gave back the blocks of the requests in `given`, in that order
// (0 for a block that no request of its gave, or one given back already, and
// -1 for free(NULL)),
// where `wanted` was due: the rule of C, or the promise of this program's that
// C does not make, that the difference breaks; empty when they are the same.
// Request 1 is the array of row pointers, the others its rows.
std::string seamReleaseFault(const std::vector<long> &wanted, const std::vector<long> &given);

// Why a run whose requests and releases were as due broke a promise, when it
// called another function than this program promises (malloc to obtain, free
// to give back): events as seamStop() gave them; empty when it did not.
// seamMallocPromised is the promise's own words.
std::string seamFunctionFault(const std::vector<HeapEvent> &events);
extern const char seamMallocPromised[];

// What a run breaks that gave a block back before it printed the message
// (late), or that printed it before it gave back the blocks that were due
// first (early).
extern const char seamMessageLate[];
extern const char seamMessageEarly[];

// Has each event given to watcher as it is recorded (null for none): a
// request once it has its answer, a release before the block is freed.
void seamWatch(void (*watcher)(const HeapEvent &event));
