// Tests of matice's functions and of its main, compiled from the program's
// own source. Each call runs inside one recording of the seam, with standard
// output and standard error sent to files, so that what it printed takes its
// place among its heap requests and releases.

#include "heap_seam.h"
#include "history.h"
#include "listing.h"
#include "matice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#define dup _dup
#define dup2 _dup2
#define fileno _fileno
#define close _close
#define getpid _getpid
#else
#include <unistd.h>
#endif

#ifdef __SANITIZE_ADDRESS__
#include <cstdint>
#include <sanitizer/common_interface_defs.h>

// The sanitizers write their reports to a copy of standard error made at
// start-up, so that a report made while a test sends descriptor 2 to a file
// still reaches the reader.
const bool reportsReachTheReader = [] {
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(dup(2))));
    return true;
}();
#endif

namespace
{

// One step of a call's history. Blocks are named by the request that
// obtained them, counted from 1 as the seam counts requests.
struct Step {
    enum Kind : unsigned char { Ask, Refuse, Give, Print } kind;
    std::size_t size; // Ask, Refuse: bytes asked for
    long request; // Give: the request whose block was freed; 0 if none of this call's, -1 for NULL
    std::string text; // Print: what standard output received between two heap events
};

bool operator==(const Step &a, const Step &b)
{
    return a.kind == b.kind && a.size == b.size && a.request == b.request && a.text == b.text;
}

void PrintTo(const Step &step, std::ostream *os)
{
    switch (step.kind) {
    case Step::Ask:
        *os << "malloc(" << step.size << ")";
        break;
    case Step::Refuse:
        *os << "malloc(" << step.size << ") refused";
        break;
    case Step::Give:
        if (step.request == -1)
            *os << "free(NULL)";
        else if (step.request == 0)
            *os << "free(a block that this call had not obtained, or had given back already)";
        else
            *os << "free(block of request " << step.request << ")";
        break;
    case Step::Print:
        *os << "printed " << testing::PrintToString(step.text);
        break;
    }
}

Step ask(std::size_t size)
{
    return {Step::Ask, size, 0, ""};
}

Step refuse(std::size_t size)
{
    return {Step::Refuse, size, 0, ""};
}

Step give(long request)
{
    return {Step::Give, 0, request, ""};
}

Step print(const std::string &text)
{
    return {Step::Print, 0, 0, text};
}

using History = std::vector<Step>;

// A matrix's row and column counts.
struct Counts {
    int r, s;
};

History operator+(History a, const History &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const char message[] = "Nedostatek pameti.";

std::size_t arrayBytes(int r)
{
    return static_cast<std::size_t>(r) * sizeof(int *);
}

std::size_t rowBytes(int s)
{
    return static_cast<std::size_t>(s) * sizeof(int);
}

// What alookujPamet(r, s), and whatever follows it, asks of the heap and
// prints, as tests/history.txt gives it, with request n refused (0: none);
// `printed` is what the run prints when nothing is refused.
History expected(int r, int s, long n, const std::string &printed)
{
    History want;
    long granted = 0;
    bool refused = false, given = false;
    for (const history_step &step : history) {
        const bool array = step.block == history_array;
        if (step.verb == history_ask) {
            const std::size_t size = array ? arrayBytes(r) : rowBytes(s);
            for (int k = 0; k < (array ? 1 : r) && !refused; k++) {
                refused = granted + 1 == n;
                want.push_back(refused ? refuse(size) : ask(size));
                granted += refused ? 0 : 1;
            }
        } else if (step.verb == history_print) {
            const std::string text = refused ? message : printed;
            if (!text.empty())
                want.push_back(print(text));
        } else if (!given) { // the two steps that give back come together
            given = true;
            for (long m = 0, k = 0; (k = history_release(granted, m)) != 0; m++)
                want.push_back(give(k));
        }
    }
    return want;
}

// The requests of alookujPamet(r, s), none refused.
History asked(int r, int s)
{
    History want = expected(r, s, 0, "");
    want.erase(std::find_if(want.begin(), want.end(),
                            [](const Step &step) { return step.kind != Step::Ask; }),
               want.end());
    return want;
}

// The requests whose blocks a history gives back, in order.
std::vector<long> releases(const History &history)
{
    std::vector<long> given;
    for (const Step &step : history)
        if (step.kind == Step::Give)
            given.push_back(step.request);
    return given;
}

// How many releases come before the message is printed; -1 if it is not.
long releasesBeforeMessage(const History &history)
{
    long before = 0;
    for (const Step &step : history) {
        if (step.kind == Step::Print && step.text.find(message) != std::string::npos)
            return before;
        before += step.kind == Step::Give;
    }
    return -1;
}

// Why `seen` is not `want`, when it breaks a rule of C or one of this
// program's own promises, which C does not make; empty otherwise. `want` is
// as expected() gives it.
std::string why(const History &want, const History &seen)
{
    const std::vector<long> wanted = releases(want), given = releases(seen);
    std::string fault = seamReleaseFault(wanted, given);
    if (!fault.empty())
        return fault;
    const bool messageNotAlone = std::any_of(seen.begin(), seen.end(), [](const Step &step) {
        return step.kind == Step::Print && step.text != message &&
               step.text.find(message) != std::string::npos;
    });
    if (messageNotAlone && releasesBeforeMessage(want) >= 0)
        return "this program promises the message alone on standard output, with no line break; "
               "C has no rule on it";
    const long wantedAt = releasesBeforeMessage(want), seenAt = releasesBeforeMessage(seen);
    if (wantedAt == 0 && seenAt > 0)
        return seamMessageLate;
    if (wantedAt > 0 && seenAt == 0)
        return seamMessageEarly;
    return "";
}

// A stream sent to a file of its own, in the working directory, until text()
// reads it back. Not std::tmpfile(): on Windows that makes its file in the
// root of the drive, which an ordinary user may not write.
class Redirect
{
  public:
    explicit Redirect(std::FILE *stream)
        : stream_(stream), name_("capture-" + std::to_string(getpid()) + "-" +
                                 std::to_string(fileno(stream)) + ".tmp"),
          file_(std::fopen(name_.c_str(), "w+b")), saved_(-1)
    {
        if (file_ == nullptr || std::fflush(stream_) != 0)
            return;
        saved_ = dup(fileno(stream_));
        if (saved_ >= 0 && dup2(fileno(file_), fileno(stream_)) < 0) {
            close(saved_);
            saved_ = -1;
        }
        if (ok() && std::fseek(stream_, 0, SEEK_SET) != 0)
            ADD_FAILURE() << "could not write a redirected stream from the start of its file";
    }

    Redirect(const Redirect &) = delete;
    Redirect &operator=(const Redirect &) = delete;

    // Whether the stream now goes to the file, at its start.
    bool ok() const
    {
        return saved_ >= 0;
    }

    // Puts the stream back and returns all that was written to it meanwhile.
    std::string text()
    {
        std::string all;
        if (!ok())
            return all;
        const bool flushed = std::fflush(stream_) == 0;
        const bool restored = dup2(saved_, fileno(stream_)) >= 0;
        close(saved_);
        saved_ = -1;
        if (!flushed || !restored)
            ADD_FAILURE() << "could not put a redirected stream back";
        if (std::fseek(file_, 0, SEEK_SET) != 0) {
            ADD_FAILURE() << "could not read a redirected stream back";
            return all;
        }
        char buffer[512];
        for (;;) {
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_);
            all.append(buffer, n);
            if (n < sizeof buffer)
                break;
        }
        if (std::ferror(file_) != 0)
            ADD_FAILURE() << "could not read a redirected stream back";
        return all;
    }

    ~Redirect()
    {
        text();
        if (file_ != nullptr && (std::fclose(file_) != 0 || std::remove(name_.c_str()) != 0))
            ADD_FAILURE() << "could not remove " << name_;
    }

  private:
    std::FILE *stream_;
    std::string name_;
    std::FILE *file_;
    int saved_;
};

// What one call did.
struct Observed {
    History history;      // its requests, refusals, releases and output, in order
    std::string err;      // what it wrote to standard error
    bool refused = false; // whether the seam refused a request
};

// Runs calls through the seam and fails a test that ends with blocks still held.
class Heap : public testing::Test
{
  protected:
    template <typename Call> Observed observe(long refuseAt, Call call)
    {
        Observed seen;
        std::string out;
        std::vector<HeapEvent> events;
        std::vector<std::string> faults;
        {
            Redirect err(stderr);
            Redirect redirected(stdout);
            if (!redirected.ok() || !err.ok()) {
                ADD_FAILURE() << "could not send standard output and error to files";
                return seen;
            }
            seamStart(refuseAt, stdout);
            call();
            events = seamStop();
            seen.refused = seamRefused();
            faults = seamFaults();
            out = redirected.text();
            seen.err = err.text();
        }
        for (const std::string &fault : faults)
            ADD_FAILURE() << fault;

        // Output goes between the heap events that it came between.
        std::size_t shown = 0;
        for (const HeapEvent &e : events) {
            const std::size_t at = static_cast<std::size_t>(e.printed);
            if (e.printed < 0 || at < shown || at > out.size()) {
                ADD_FAILURE() << "the seam lost track of standard output: at " << e.printed;
                return seen;
            }
            if (at > shown)
                seen.history.push_back(print(out.substr(shown, at - shown)));
            shown = at;
            if (e.kind == HeapEvent::Request) {
                seen.history.push_back(e.block != nullptr ? ask(e.size) : refuse(e.size));
                live += e.block != nullptr;
                continue;
            }
            seen.history.push_back(give(e.request));
            live -= e.request > 0;
        }
        if (shown < out.size())
            seen.history.push_back(print(out.substr(shown)));
        return seen;
    }

    // alookujPamet(r, s) must refuse at once: the message, no request, null.
    void expectRefusedUpFront(int r, int s)
    {
        SCOPED_TRACE(testing::Message() << r << " x " << s);
        int **matice = notSet;
        Observed seen = observe(0, [&] { matice = alookujPamet(r, s); });
        EXPECT_EQ(matice, nullptr);
        EXPECT_EQ(seen.history, History{print(message)});
        EXPECT_EQ(seen.err, "");
    }

    void TearDown() override
    {
        EXPECT_EQ(live, 0) << "blocks obtained in this test and never given back";
    }

    // A handle that alookujPamet cannot return, to see that a refusal returns null.
    int *notSet[1] = {};
    long live = 0;
};

TEST_F(Heap, ShapesAreFilledPrintedAndReleasedRowByRow)
{
    struct Shape {
        int r, s;
        std::string printed;
    };
    const Shape shapes[] = {
        {LISTING_ROWS, LISTING_COLUMNS, listing},
        {0, 7, ""},
        {3, 0, "\n\n\n"},
        {2, 1, "0 \n10 \n"},
        {2, 11, "0 1 2 3 4 5 6 7 8 9 10 \n10 11 12 13 14 15 16 17 18 19 20 \n"},
    };
    for (const Shape &shape : shapes) {
        const int r = shape.r, s = shape.s;
        SCOPED_TRACE(testing::Message() << r << " x " << s);

        bool complete = false;
        Observed seen = observe(0, [&] {
            int **matice = alookujPamet(r, s);
            complete = matice != nullptr;
            if (!complete)
                return;
            napln(matice, r, s);
            vypis(matice, r, s);
            dealookujPamet(matice, r);
        });
        ASSERT_TRUE(complete);
        const History want = expected(r, s, 0, shape.printed);
        EXPECT_EQ(seen.history, want) << why(want, seen.history);
        EXPECT_EQ(seen.err, "");
    }
}

TEST_F(Heap, EveryRefusalInsideAllocationPrintsThenGivesBackWhatWasObtained)
{
    const Counts shapes[] = {{LISTING_ROWS, LISTING_COLUMNS}, {1, 1}, {3, 0}, {0, 4}};
    for (const Counts shape : shapes) {
        const int r = shape.r, s = shape.s;
        for (long n = 1; n <= r + 1; n++) {
            SCOPED_TRACE(testing::Message() << r << " x " << s << ", request " << n << " refused");
            int **matice = notSet;
            Observed seen = observe(n, [&] { matice = alookujPamet(r, s); });
            EXPECT_EQ(matice, nullptr);
            const History want = expected(r, s, n, "");
            EXPECT_EQ(seen.history, want) << why(want, seen.history);
            EXPECT_EQ(seen.err, "");
        }
    }
}

TEST_F(Heap, ReleaseOfNoRowsFreesOnlyTheArray)
{
    Observed seen = observe(0, [&] {
        int **matice = alookujPamet(2, 3);
        if (matice == nullptr)
            return;
        int *rows[] = {matice[0], matice[1]};
        dealookujPamet(matice, 0);
        std::free(rows[0]);
        std::free(rows[1]);
    });
    // The test's own frees of the two rows come after the array's.
    EXPECT_EQ(seen.history, (asked(2, 3) + History{give(1), give(2), give(3)}));
}

TEST_F(Heap, CountsThatCannotBeRequestedAreRefusedBeforeAnyRequest)
{
    const Counts counts[] = {{-1, 7}, {5, -1}, {-1, 0}, {0, -1}, {INT_MIN, INT_MIN}};
    for (const Counts count : counts)
        expectRefusedUpFront(count.r, count.s);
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
    const Counts counts[] = {{rows, 1}, {1, columns}, {1, columns + 1}, {1, INT_MAX}};
    for (const Counts count : counts)
        expectRefusedUpFront(count.r, count.s);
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
            const History want = expected(LISTING_ROWS, LISTING_COLUMNS, 0, listing);
            EXPECT_EQ(seen.history, want) << why(want, seen.history);
            break;
        }
        EXPECT_EQ(status, -1) << "this program promises -1 after a refused request (255 in a POSIX "
                                 "shell); C itself gives a meaning only to 0, EXIT_SUCCESS and "
                                 "EXIT_FAILURE";
        const History want = expected(LISTING_ROWS, LISTING_COLUMNS, n, listing);
        EXPECT_EQ(seen.history, want) << why(want, seen.history);
    }
}

} // namespace
