/* What the proof proves of the program, for every run at once: one harness
 * for both checkers. It is compiled with the program's own source, turned
 * into C by prove.sh, and with an adapter (framac.h with PROOF_FRAMAC, else
 * cbmc.h) that gives
 *   proof_check(holds, "property")  a property the checker must prove,
 *   proof_interval(low, high)       any int from low to high, the checker
 *                                   trying every one (proof_choice(): 0 or 1),
 *   for (n = 0, v = proof_from(low, high); n < proof_count(low, high);
 *        n++, v++)                  a loop that covers every v from low to
 *                                   high, in whatever way the checker
 *                                   proves fastest,
 *   proof_reached(outcome)          evidence that the analysis got there.
 * The heap is the checker's own, whose malloc may return null; the checker
 * proves every access and every free against it. The stand-ins below record
 * what the program asks of the heap and prints, and check its order against
 * the rules of C and against the history that tests/history.txt gives
 * (history.h).
 *
 * Three parts, each an entry of its own (proof_run, proof_shapes and
 * proof_counts, at the end; proof_main runs all three):
 *  - main as the platform starts it, its output compared with the listing;
 *  - the four functions, called as main calls them, for every shape from
 *    0 x 0 to PROOF_MOST_ROWS x PROOF_MOST_COLUMNS, each compared with the
 *    r x s listing that 10 * i + j makes (each row count in turn, and the
 *    column counts as the checker proves them fastest);
 *  - alookujPamet given counts that cannot be requested: negative, or (with
 *    a 32-bit size_t) past what one request can count.
 *
 * The listing's lines (PROOF_ROWS) and the listing itself with the number at
 * each of its places (proof_listing.h, from tests/listing.txt) come from
 * prove.sh, and so do the largest shape's bounds. */

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#ifdef PROOF_FRAMAC
#include "framac.h"
#else
#include "cbmc.h"
#endif
#include "history.h"
#include "proof_listing.h"

enum {
    rows = PROOF_ROWS,
    mostRows = PROOF_MOST_ROWS,
    mostColumns = PROOF_MOST_COLUMNS,
    most = (rows > mostRows ? rows : mostRows) + 1 /* blocks a run may hold */
};

static const char message[] = "Nedostatek pameti.";
static const char writeError[] = "Chyba zapisu.\n";

/* The heap as the program used it: each block obtained, in order of request. */
static void *obtained[most];
static int live[most];
static int allowed;  /* requests the run may have granted: the array and its rows */
static int requests; /* asked for, granted or not */
static int granted;
static int refusedAfter; /* granted requests before the refusal, or -1 */
static int releases;

/* Standard output and error as stdio keeps them. What the program puts is
 * compared, as it goes, with each text it may become: the listing, the r x s
 * listing of the shape being run (the grid), the message, the write error.
 * Put bytes wait in the stream's buffer until it is flushed: when it is full,
 * at a line break if it is line-buffered, at the end of each call if it is
 * unbuffered, at fflush, and when main returns. A flush that the system
 * refuses (a full disk, a closed pipe) loses its bytes, however many of them
 * reached the file first, and sets the error indicator, which stays set;
 * ferror reports what has failed so far and nothing that is still waiting. */
struct stream {
    int length;                             /* bytes put */
    int isListing, isMessage, isWriteError; /* still a prefix of each */
    int gridRows, gridColumns, row, column, isGrid;
    int waiting;  /* put and not yet flushed */
    int capacity; /* the buffer's size; 0 when unbuffered */
    int byLine;   /* line-buffered */
    int canFail;  /* whether the system may refuse a flush */
    int error, lost;
};
static struct stream out, err;

/* What had been printed when the first block was given back. */
static int messageFirst, listingFirst, gridFirst;

static void reset(struct stream *stream, int capacity, int byLine, int canFail)
{
    const struct stream fresh = {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, capacity, byLine, canFail, 0, 0};
    *stream = fresh;
}

/* Nothing obtained, nothing printed, streams that cannot fail, and room for
 * an array of r rows and the rows: how each run starts, and (with r = 0) how
 * it leaves the harness, so that the next starts from one state whatever
 * this one did. */
static void clear(int r)
{
    for (int n = 0; n < most; n++) {
        obtained[n] = NULL;
        live[n] = 0;
    }
    allowed = r + 1;
    requests = granted = releases = 0;
    refusedAfter = -1;
    messageFirst = listingFirst = gridFirst = 0;
    reset(&out, 4096, 0, 0);
    reset(&err, 0, 0, 0);
}

/* main's run: its output compared with the listing. Standard output is a
 * terminal (line-buffered), a file or pipe (fully buffered), or a buffer
 * small enough to fill within a line, and each flush of either stream may
 * be refused. */
static void startMain(void)
{
    clear(rows);
    const int kind = proof_interval(0, 2);
    reset(&out, kind == 0 ? 1024 : kind == 1 ? 4096 : 8, kind == 0, 1);
    reset(&err, 0, 0, 1);
}

/* A run of the functions for an r x s matrix: its output compared with the
 * grid, and never lost. */
static void startShape(int r, int s)
{
    clear(r);
    out.isListing = 0;
    out.isGrid = 1;
    out.gridRows = r;
    out.gridColumns = s;
}

static int flush(struct stream *stream)
{
    if (stream->waiting == 0)
        return 0;
    stream->waiting = 0;
    if (stream->canFail && proof_choice()) {
        stream->error = stream->lost = 1;
        return EOF;
    }
    return 0;
}

static int prefix(int still, const char *text, int size, int at, char c)
{
    return still && at < size && text[at] == c;
}

#define IS(stream, prefix, text) ((stream).prefix && (stream).length == (int)sizeof(text) - 1)
#define GRID_DONE(stream)                                                                          \
    ((stream).isGrid && (stream).row == (stream).gridRows && (stream).column == 0)

/* Puts `size` bytes in the buffer (a character c, or a value's digits and
 * its space), flushing it when it is full or, line-buffered, at a line
 * break; EOF when that flush failed. */
static int queue(struct stream *stream, int size, char c)
{
    stream->length += size;
    stream->waiting += size;
    if (stream->capacity > 0 &&
        (stream->waiting >= stream->capacity || (stream->byLine && c == '\n')))
        return flush(stream);
    return 0;
}

static int put(struct stream *stream, char c)
{
    const int at = stream->length;
    stream->isListing = prefix(stream->isListing, listing, (int)sizeof listing - 1, at, c);
    stream->isMessage = prefix(stream->isMessage, message, (int)sizeof message - 1, at, c);
    stream->isWriteError =
        prefix(stream->isWriteError, writeError, (int)sizeof writeError - 1, at, c);
    if (c == '\n') {
        stream->isGrid = stream->isGrid && stream->column == stream->gridColumns &&
                         stream->row < stream->gridRows;
        stream->row++;
        stream->column = 0;
    } else {
        stream->isGrid = 0;
    }
    return queue(stream, 1, c);
}

/* A value printed with "%d " is compared with the number that the listing
 * has at that place (numberAt, digitsAt) and with the grid's 10 * i + j at
 * its place; neither the message nor the error holds a digit. Comparing,
 * not formatting, keeps division and loops out of what the checkers must
 * reason about; the bytes a value takes are its digits and its space where
 * it is the listing's, and 2 elsewhere, which only the buffer's count sees. */
static int putValue(struct stream *stream, int value)
{
    const int at = stream->length;
    const int same = stream->isListing && at < (int)sizeof listing - 1 && digitsAt[at] > 0 &&
                     numberAt[at] == value;
    stream->isListing = same;
    stream->isMessage = stream->isWriteError = 0;
    stream->isGrid = stream->isGrid && stream->row < stream->gridRows &&
                     stream->column < stream->gridColumns &&
                     value == 10 * stream->row + stream->column;
    stream->column++;
    return queue(stream, same ? digitsAt[at] + 1 : 2, ' ');
}

/* An unbuffered stream hands over each call's bytes at its end. */
static int called(struct stream *stream, int failed)
{
    if (stream->capacity == 0 && flush(stream) == EOF)
        failed = 1;
    return failed ? EOF : 0;
}

/* The program prints with three formats: "%d ", "\n" and the message. */
static int proof_print(const char *format, int value)
{
    int failed = 0;
    if (format[0] == '%') {
        proof_check(format[1] == 'd' && format[2] == ' ' && format[3] == '\0',
                    "a value is printed only with the format %d and one space");
        failed = putValue(&out, value) == EOF;
    } else {
        for (const char *c = format; *c != '\0'; c++)
            failed |= put(&out, *c) == EOF;
    }
    return called(&out, failed);
}

/* printf with one argument or two, as the program calls it. */
#define PROOF_PRINT_1(format) proof_print(format, 0)
#define PROOF_PRINT_2(format, value) proof_print(format, value)
#define PROOF_PICK(one, two, name, ...) name
#define printf(...) PROOF_PICK(__VA_ARGS__, PROOF_PRINT_2, PROOF_PRINT_1, none)(__VA_ARGS__)

#undef stdout
#undef stderr
#define stdout ((FILE *)&out)
#define stderr ((FILE *)&err)

static int proof_fflush(FILE *stream)
{
    return flush((struct stream *)stream);
}

static int proof_ferror(FILE *stream)
{
    return ((struct stream *)stream)->error;
}

static int proof_fputs(const char *text, FILE *stream)
{
    int failed = 0;
    for (const char *c = text; *c != '\0'; c++)
        failed |= put((struct stream *)stream, *c) == EOF;
    return called((struct stream *)stream, failed);
}

static void *proof_malloc(size_t size)
{
    requests++;
    proof_check(refusedAfter < 0, "no request follows a refusal");
    /* A request of no bytes gets one (C lets malloc(0) give a block that
     * must not be touched): no int or pointer fits in it, so any access is
     * still an error, and its address is one that can be compared. */
    void *block = malloc(size > 0 ? size : 1);
    if (block == NULL) {
        refusedAfter = granted;
        return NULL;
    }
    proof_check(granted < allowed, "at most one array and its rows are requested");
    if (granted < most) {
        obtained[granted] = block;
        live[granted] = 1;
        granted++;
    }
    return block;
}

static void proof_free(void *block)
{
    int k = -1;
    for (int n = 0; n < most; n++) /* not to granted: a bound that is a constant */
        if (n < granted && live[n] && obtained[n] == block)
            k = n;
    proof_check(k >= 0, "free is given a block that is obtained and not yet given back");
    if (k < 0)
        return;
    if (releases == 0) {
        messageFirst = IS(out, isMessage, message);
        listingFirst = IS(out, isListing, listing);
        gridFirst = GRID_DONE(out);
    }
    proof_check(
        k != 0 || releases + 1 == granted,
        "the array is given back after every row (C: the rows' addresses are read from it)");
    proof_check(k == 0 || k + 1 == history_release(granted, releases),
                "the program's promise: the rows are given back in the order of tests/history.txt "
                "(C allows any)");
    live[k] = 0;
    releases++;
    free(block);
}

#define malloc proof_malloc
#define free proof_free
#define fflush proof_fflush
#define ferror proof_ferror
#define fputs proof_fputs
#define main matice_main
#include "main.c"
#undef main

/* What every run ends with: nothing left, and after a refusal the message
 * alone, printed before the first release. */
static void ended(void)
{
    for (int n = 0; n < most; n++)
        proof_check(!live[n], "every block obtained is given back");
    if (refusedAfter >= 0) {
        proof_check(IS(out, isMessage, message),
                    "the program's promise: after a refusal standard output is the message alone");
        proof_check(releases == 0 || messageFirst,
                    "the program's promise: the message is printed before the first release "
                    "(C allows it after too)");
    }
}

/* main's run. Its outcomes: refused after 0 to rows granted requests
 * (0 to rows) or not (rows + 1), with nothing of standard output lost or
 * some of it (that plus rows + 2). */
static void mainRun(void)
{
    char name[] = "matice";
    char *argv[] = {name, NULL};
    startMain();
    const int status = matice_main(1, argv);
    (void)flush(&out); /* what exit does */

    ended();
    if (refusedAfter >= 0) {
        proof_check(status == -1,
                    "the program's promise: a refused request ends the run with status -1");
    } else {
        proof_check(IS(out, isListing, listing),
                    "after a whole run standard output is the listing of tests/listing.txt");
        proof_check(!IS(out, isListing, listing) || listingFirst,
                    "the whole listing is printed before the first release");
        proof_check(status == (out.lost ? 1 : 0),
                    "a whole run returns 0 when all its output was written, 1 when some was lost");
    }
    proof_check(out.lost ? err.lost || IS(err, isWriteError, writeError) : err.length == 0,
                "standard error is empty, or says Chyba zapisu. when standard output lost bytes");
    proof_reached((refusedAfter >= 0 ? refusedAfter : rows + 1) + (out.lost ? rows + 2 : 0));
    clear(0);
}

/* The functions for an r x s matrix, as main calls them. Its outcomes:
 * 100000 + 10000 * r + 100 * s + the granted requests before the refusal, or
 * r + 1. */
static void shapeRun(int r, int s)
{
    startShape(r, s);
    int **matice = alookujPamet(r, s);
    if (matice != NULL) {
        proof_check(refusedAfter < 0, "a matrix is returned only when no request was refused");
        napln(matice, r, s);
        vypis(matice, r, s);
        dealookujPamet(matice, r);
    } else {
        proof_check(refusedAfter >= 0, "null is returned only after a refusal");
    }
    (void)flush(&out);

    ended();
    if (refusedAfter < 0) {
        proof_check(GRID_DONE(out), "standard output is the r x s listing, value 10 * i + j");
        proof_check(gridFirst, "the whole listing is printed before the first release");
    }
    proof_check(err.length == 0, "nothing is printed on standard error");
    proof_reached(100000 + 10000 * r + 100 * s + (refusedAfter >= 0 ? refusedAfter : r + 1));
    clear(0);
}

/* alookujPamet given counts that it must refuse before any request. Its
 * outcomes: 200000 + the case. */
static void countRun(int which, int r, int s)
{
    clear(0);
    int **matice = alookujPamet(r, s);
    proof_check(matice == NULL, "counts that cannot be requested give null");
    proof_check(requests == 0, "counts that cannot be requested are not requested");
    proof_check(IS(out, isMessage, message), "counts that cannot be requested print the message");
    proof_reached(200000 + which);
    clear(0);
}

/* alookujPamet given counts that it must refuse: negative everywhere, past
 * size_t only where it has 32 bits (prove.sh runs this part alone for that). */
int proof_counts(void)
{
    const int any = proof_interval(INT_MIN, INT_MAX);
    countRun(0, proof_interval(INT_MIN, -1), any);
    countRun(1, any, proof_interval(INT_MIN, -1));
    if ((uintmax_t)INT_MAX > SIZE_MAX / sizeof(int *))
        countRun(2, proof_interval((int)(SIZE_MAX / sizeof(int *)) + 1, INT_MAX), any);
    if ((uintmax_t)INT_MAX > SIZE_MAX / sizeof(int))
        countRun(3, any, proof_interval((int)(SIZE_MAX / sizeof(int)) + 1, INT_MAX));
    return 0;
}

/* Each shape from one state, as clear() leaves it (Eva's merge; CBMC reads
 * it as a comment). */
int proof_shapes(void)
{
    for (int r = 0; r <= mostRows; r++)
        for (int n = 0, s = proof_from(0, mostColumns); n < proof_count(0, mostColumns); n++, s++) {
            /*@ slevel merge; */
            shapeRun(r, s);
        }
    return 0;
}

int proof_run(void)
{
    mainRun();
    return 0;
}

/* The three parts, one after the other: what Eva analyses with a 64-bit
 * size_t. CBMC runs each part alone (proof_run, proof_shapes, proof_counts). */
int proof_main(void)
{
    mainRun();
    /*@ slevel merge; */
    proof_shapes();
    /*@ slevel merge; */
    return proof_counts();
}
