// Tests of matice's functions and of its main, compiled from the program's
// own source, with every heap request and release seen through the seam.

#include "heap_seam.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

void dealookujPamet(int **matice, int r);
int **alookujPamet(int r, int s);
void napln(int **matice, int r, int s);
void vypis(int **matice, int r, int s);
int matice_main(int argc, char *argv[]);

bool operator==(const HeapEvent &a, const HeapEvent &b)
{
    return a.kind == b.kind && a.block == b.block && a.size == b.size;
}

void PrintTo(const HeapEvent &e, std::ostream *os)
{
    if (e.kind == HeapEvent::Request)
        *os << "malloc(" << e.size << ") = " << e.block;
    else
        *os << "free(" << e.block << ")";
}

namespace
{

const std::string message = "Nedostatek pameti.";
const std::string listing = "0 1 2 3 4 5 6 \n"
                            "10 11 12 13 14 15 16 \n"
                            "20 21 22 23 24 25 26 \n"
                            "30 31 32 33 34 35 36 \n"
                            "40 41 42 43 44 45 46 \n";

// A handle that alookujPamet cannot return, to see that a refusal returns null.
int *notSet[1];

// The heap history that an r x s matrix must leave, with the blocks taken
// from `seen`: the array and then the rows requested in order, each at its
// size, up to request number refusedAt (refused, so nothing after it); then,
// when `released` or after a refusal, the rows obtained in ascending order
// and last the array.
std::vector<HeapEvent> history(const std::vector<HeapEvent> &seen, int r, int s, long refusedAt,
                               bool released)
{
    std::vector<HeapEvent> want;
    std::vector<const void *> kept;
    for (long n = 1; n <= r + 1L; n++) {
        std::size_t size = n == 1 ? static_cast<std::size_t>(r) * sizeof(int *)
                                  : static_cast<std::size_t>(s) * sizeof(int);
        if (n == refusedAt) {
            want.push_back({HeapEvent::Request, nullptr, size});
            released = true;
            break;
        }
        const std::size_t at = static_cast<std::size_t>(n - 1);
        const void *block = at < seen.size() ? seen[at].block : nullptr;
        want.push_back({HeapEvent::Request, block, size});
        kept.push_back(block);
    }
    if (released && !kept.empty()) {
        for (std::size_t i = 1; i < kept.size(); i++)
            want.push_back({HeapEvent::Release, kept[i], 0});
        want.push_back({HeapEvent::Release, kept[0], 0});
    }
    return want;
}

std::vector<HeapEvent> operator+(std::vector<HeapEvent> a, const std::vector<HeapEvent> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What one call did: its output, its heap events, whether a request was refused.
struct Observed {
    std::string out;
    std::string err;
    std::vector<HeapEvent> heap;
    bool refused;
};

// Runs calls through the seam and fails a test that ends with blocks still held.
class Heap : public testing::Test
{
  protected:
    template <typename Call> Observed observe(long refuseAt, Call call)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        seamStart(refuseAt);
        call();
        Observed seen;
        seen.heap = seamStop();
        seen.refused = seamRefused();
        seen.err = testing::internal::GetCapturedStderr();
        seen.out = testing::internal::GetCapturedStdout();
        for (const HeapEvent &e : seen.heap)
            if (e.kind == HeapEvent::Release)
                live--;
            else if (e.block != nullptr)
                live++;
        return seen;
    }

    // alookujPamet(r, s) must refuse at once: the message, no request, null.
    void expectRefusedUpFront(int r, int s)
    {
        SCOPED_TRACE(testing::Message() << r << " x " << s);
        int **matice = notSet;
        Observed seen = observe(0, [&] { matice = alookujPamet(r, s); });
        EXPECT_EQ(matice, nullptr);
        EXPECT_EQ(seen.out, message);
        EXPECT_EQ(seen.err, "");
        EXPECT_TRUE(seen.heap.empty());
    }

    void TearDown() override
    {
        EXPECT_EQ(live, 0) << "blocks obtained in this test and never given back";
    }

    long live = 0;
};

TEST_F(Heap, ShapesAreFilledPrintedAndReleasedRowByRow)
{
    struct Shape {
        int r, s;
        std::string printed;
    };
    const Shape shapes[] = {
        {5, 7, listing},
        {0, 7, ""},
        {3, 0, "\n\n\n"},
        {2, 1, "0 \n10 \n"},
        {2, 11, "0 1 2 3 4 5 6 7 8 9 10 \n10 11 12 13 14 15 16 17 18 19 20 \n"},
    };
    for (const Shape &shape : shapes) {
        const int r = shape.r, s = shape.s;
        SCOPED_TRACE(testing::Message() << r << " x " << s);

        int **matice = nullptr;
        Observed made = observe(0, [&] { matice = alookujPamet(r, s); });
        ASSERT_NE(matice, nullptr);
        EXPECT_EQ(made.out, "");
        EXPECT_EQ(made.heap, history(made.heap, r, s, 0, false));

        Observed shown = observe(0, [&] {
            napln(matice, r, s);
            vypis(matice, r, s);
        });
        EXPECT_EQ(shown.out, shape.printed);
        EXPECT_TRUE(shown.heap.empty());

        Observed gone = observe(0, [&] { dealookujPamet(matice, r); });
        EXPECT_EQ(gone.out, "");
        EXPECT_EQ(made.heap + gone.heap, history(made.heap, r, s, 0, true));
    }
}

TEST_F(Heap, EveryRefusalInsideAllocationGivesBackWhatWasObtained)
{
    const int shapes[][2] = {{5, 7}, {1, 1}, {3, 0}, {0, 4}};
    for (const auto &shape : shapes) {
        const int r = shape[0], s = shape[1];
        for (long n = 1; n <= r + 1; n++) {
            SCOPED_TRACE(testing::Message() << r << " x " << s << ", request " << n << " refused");
            int **matice = notSet;
            Observed seen = observe(n, [&] { matice = alookujPamet(r, s); });
            EXPECT_EQ(matice, nullptr);
            EXPECT_EQ(seen.out, message);
            EXPECT_EQ(seen.err, "");
            EXPECT_EQ(seen.heap, history(seen.heap, r, s, n, true));
        }
    }
}

TEST_F(Heap, ReleaseOfNoRowsFreesOnlyTheArray)
{
    int **matice = nullptr;
    observe(0, [&] { matice = alookujPamet(2, 3); });
    ASSERT_NE(matice, nullptr);
    int *rows[] = {matice[0], matice[1]};

    Observed gone = observe(0, [&] { dealookujPamet(matice, 0); });
    EXPECT_EQ(gone.heap, (std::vector<HeapEvent>{{HeapEvent::Release, matice, 0}}));

    observe(0, [&] {
        std::free(rows[0]);
        std::free(rows[1]);
    });
}

TEST_F(Heap, CountsThatCannotBeRequestedAreRefusedBeforeAnyRequest)
{
    const int counts[][2] = {{-1, 7}, {5, -1}, {-1, 0}, {0, -1}, {INT_MIN, INT_MIN}};
    for (const auto &count : counts)
        expectRefusedUpFront(count[0], count[1]);
}

TEST_F(Heap, ByteSizesPastTheSizeTypeAreRefusedBeforeAnyRequest)
{
    if (sizeof(std::size_t) > sizeof(int))
        GTEST_SKIP() << "std::size_t is wider than int here: no count's byte size can wrap it";

    const std::size_t most = static_cast<std::size_t>(-1);
    const int rows = static_cast<int>(most / sizeof(int *) + 1);
    const int columns = static_cast<int>(most / sizeof(int) + 1);
    // columns + 1 ints wrap to a 4-byte block: the case that would let napln
    // write far past the row.
    const int counts[][2] = {{rows, 1}, {1, columns}, {1, columns + 1}, {1, INT_MAX}};
    for (const auto &count : counts)
        expectRefusedUpFront(count[0], count[1]);
}

// Refuses request 1, 2, ... of a whole run until a run refuses nothing.
TEST_F(Heap, ProgramEndsCleanlyWhicheverRequestIsRefused)
{
    char name[] = "matice";
    char *argv[] = {name, nullptr};
    for (long n = 1;; n++) {
        SCOPED_TRACE(testing::Message() << "request " << n << " refused");
        ASSERT_LT(n, 100) << "the run never stopped asking";
        int status = 0;
        Observed seen = observe(n, [&] { status = matice_main(1, argv); });
        EXPECT_EQ(seen.err, "");
        if (!seen.refused) {
            EXPECT_GT(n, 1);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(seen.out, listing);
            EXPECT_EQ(seen.heap, history(seen.heap, 5, 7, 0, true));
            break;
        }
        EXPECT_EQ(status, -1);
        EXPECT_EQ(seen.out, message);
        EXPECT_EQ(seen.heap, history(seen.heap, 5, 7, n, true));
    }
}

} // namespace
