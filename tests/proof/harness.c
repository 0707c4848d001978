/* What the proof proves of the program, for every run at once: one harness
 * for both checkers. It is compiled with the program's own source, turned
 * into C by prove.sh, and with an adapter (framac.h with PROOF_FRAMAC, else
 * cbmc.h) that gives
 *   proof_check(holds, "property")  a property the checker must prove,
 *   proof_choice()                  0 or 1, the checker trying both,
 *   proof_reached(outcome)          evidence that the analysis got there.
 * The heap is the checker's own, whose malloc may return null; the checker
 * proves every access and every free against it. The stand-ins below record
 * what the program asks of the heap and prints, and check its order.
 *
 * The listing's lines (PROOF_ROWS) and the listing itself with the number at
 * each of its places (proof_listing.h, from tests/listing.txt) come from
 * prove.sh. */

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#ifdef PROOF_FRAMAC
#include "framac.h"
#else
#include "cbmc.h"
#endif
#include "proof_listing.h"

enum { rows = PROOF_ROWS, most = rows + 1 };

static const char message[] = "Nedostatek pameti.";
static const char writeError[] = "Chyba zapisu.\n";

/* The heap as the program used it: each block obtained, in order of request. */
static void *obtained[most];
static int live[most];
static int granted;
static int refusedAfter = -1; /* granted requests before the refusal, or -1 */
static int releases;

/* Standard output and error so far, each compared with what it may become. */
struct stream {
    int length;
    int isListing, isMessage, isWriteError; /* still a prefix of each */
    int failed;                             /* its error indicator */
};
static struct stream out = {0, 1, 1, 1, 0}, err = {0, 1, 1, 1, 0};

static int prefix(int still, const char *text, int size, int at, char c)
{
    return still && at < size && text[at] == c;
}

static void put(struct stream *stream, char c)
{
    stream->isListing =
        prefix(stream->isListing, listing, (int)sizeof listing - 1, stream->length, c);
    stream->isMessage =
        prefix(stream->isMessage, message, (int)sizeof message - 1, stream->length, c);
    stream->isWriteError =
        prefix(stream->isWriteError, writeError, (int)sizeof writeError - 1, stream->length, c);
    stream->length++;
}

/* Whether a stream is now exactly TEXT (an array), by the prefix it keeps. */
#define IS(stream, prefix, text) ((stream).prefix && (stream).length == (int)sizeof(text) - 1)

static void *proof_malloc(size_t size)
{
    void *block = malloc(size);
    proof_check(refusedAfter < 0, "no request follows a refusal");
    if (block == NULL) {
        refusedAfter = granted;
        return NULL;
    }
    proof_check(granted < most, "at most one array and its rows are requested");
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
    for (int n = 0; n < granted; n++)
        if (live[n] && obtained[n] == block)
            k = n;
    proof_check(k >= 0, "free is given a block that is obtained and not yet given back");
    if (k < 0)
        return;
    if (releases == 0)
        proof_check(refusedAfter >= 0 ? IS(out, isMessage, message) : IS(out, isListing, listing),
                    "the message (or the whole listing) is printed before the first release");
    proof_check(k == (releases + 1 < granted ? releases + 1 : 0),
                "the rows are given back in ascending order, then the array");
    live[k] = 0;
    releases++;
    free(block);
}

/* A value printed with "%d " is compared with the number that the listing
 * has at that place (numberAt, digitsAt); any other makes the output none
 * of the texts it may be (neither the message nor the error holds a digit).
 * Comparing, not formatting, keeps division and loops out of what the
 * checkers must reason about. */
static void putValue(struct stream *stream, int value)
{
    const int at = stream->length;
    const int same = stream->isListing && at < (int)sizeof listing - 1 && digitsAt[at] > 0 &&
                     numberAt[at] == value;
    stream->isListing = same;
    stream->isMessage = stream->isWriteError = 0;
    stream->length += same ? digitsAt[at] + 1 : 1;
}

/* The program prints with three formats: "%d ", "\n" and the message. */
static int proof_print(const char *format, int value)
{
    if (format[0] == '%') {
        proof_check(format[1] == 'd' && format[2] == ' ' && format[3] == '\0',
                    "a value is printed only with the format %d and one space");
        putValue(&out, value);
        return 0;
    }
    for (const char *c = format; *c != '\0'; c++)
        put(&out, *c);
    return 0;
}

/* printf with one argument or two, as the program calls it. */
#define PROOF_PRINT_1(format) proof_print(format, 0)
#define PROOF_PRINT_2(format, value) proof_print(format, value)
#define PROOF_PICK(one, two, name, ...) name
#define printf(...) PROOF_PICK(__VA_ARGS__, PROOF_PRINT_2, PROOF_PRINT_1, none)(__VA_ARGS__)

/* Standard output and error are the two streams above. Whether standard
 * output's writes fail (a full disk) is chosen as the run starts; the flush
 * and the error indicator then say so. */
#undef stdout
#undef stderr
#define stdout ((FILE *)&out)
#define stderr ((FILE *)&err)

static int proof_fflush(FILE *stream)
{
    return ((struct stream *)stream)->failed ? EOF : 0;
}

static int proof_ferror(FILE *stream)
{
    return ((struct stream *)stream)->failed;
}

static int proof_fputs(const char *text, FILE *stream)
{
    for (const char *c = text; *c != '\0'; c++)
        put((struct stream *)stream, *c);
    return 0;
}

#define malloc proof_malloc
#define free proof_free
#define fflush proof_fflush
#define ferror proof_ferror
#define fputs proof_fputs
#define main matice_main
#include "main.c"
#undef main

/* One run of the program, every outcome at once: refused after 0 to rows
 * granted requests (outcomes 0 to rows) or not (outcome rows + 1), with the
 * output written or its write failed (outcome + most + 1). */
int proof_main(void)
{
    char name[] = "matice";
    char *argv[] = {name, NULL};
    out.failed = proof_choice();
    const int status = matice_main(1, argv);

    for (int n = 0; n < granted; n++)
        proof_check(!live[n], "every block obtained is given back");
    if (refusedAfter >= 0) {
        proof_check(status == -1, "a refused request ends the run with status -1");
        proof_check(IS(out, isMessage, message),
                    "after a refusal standard output is the message alone");
    } else {
        proof_check(status == (out.failed ? 1 : 0),
                    "a whole run ends with status 0, or 1 when its output could not be written");
        proof_check(IS(out, isListing, listing),
                    "after a whole run standard output is the listing");
    }
    proof_check(out.failed ? IS(err, isWriteError, writeError) : err.length == 0,
                "standard error is empty, or says the output could not be written");

    const int outcome = (refusedAfter >= 0 ? refusedAfter : rows + 1) + (out.failed ? most + 1 : 0);
    proof_reached(outcome);
    return status;
}
