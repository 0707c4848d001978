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
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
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
#define write _write
#define unlink _unlink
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

// What a test that crashes says before it dies: its name, its case and the
// signal, on the standard error that the reader sees (a copy of it while a
// call's is sent to a file), in place of a bare signal's name from ctest.
// Nothing here allocates: the heap may be what broke.
struct Crash {
    char test[256];
    char situation[512];
    int reportTo = 2;
    // The files that a call's output goes to, removed as the process dies.
    struct Capture {
        char name[64];
        int fds[2];
    } captures[2];
} crash;

void copy(char *to, std::size_t size, const std::string &from)
{
    const std::size_t n = std::min(size - 1, from.size());
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

void say(const char *text)
{
    (void)!write(crash.reportTo, text, static_cast<unsigned>(std::strlen(text)));
}

const char *signalWords(int number)
{
    switch (number) {
    case SIGSEGV:
        return "SIGSEGV, an access to memory that the process may not use, such as through a "
               "null pointer or one far past a block";
    case SIGFPE:
        return "SIGFPE, an arithmetic fault, such as a division by zero";
    case SIGILL:
        return "SIGILL, an instruction that the processor cannot run";
    case SIGABRT:
        return "SIGABRT: abort() was called, as the C library does when it finds its heap "
               "damaged";
#ifdef SIGBUS
    case SIGBUS:
        return "SIGBUS, an access to memory that the hardware cannot make, such as a misaligned "
               "one";
#endif
    default:
        break;
    }
    return "a signal";
}

#ifdef _WIN32
constexpr int crashes[] = {SIGSEGV, SIGFPE, SIGILL, SIGABRT};
void (*handledBefore[sizeof crashes / sizeof crashes[0]])(int);
#else
constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction handledBefore[sizeof crashes / sizeof crashes[0]];
#endif

// Says what died, removes the capture files, and gives the signal to what
// handled it before (the default, or a sanitizer's report).
void reportCrash(int number)
{
    say("\n");
    say(crash.test);
    if (crash.situation[0] != '\0') {
        say(", case ");
        say(crash.situation);
    }
    say(": died of ");
    say(signalWords(number));
    say("\n");
    for (Crash::Capture &capture : crash.captures) {
        if (capture.name[0] == '\0')
            continue;
        for (const int fd : capture.fds)
            (void)close(fd);
        (void)unlink(capture.name);
    }
}

#ifdef _WIN32
extern "C" void onCrash(int number);
extern "C" void onCrash(int number)
{
    reportCrash(number);
    for (std::size_t n = 0; n < sizeof crashes / sizeof crashes[0]; n++)
        if (crashes[n] == number)
            (void)std::signal(number, handledBefore[n]);
    (void)std::raise(number);
}

bool nameCrashes() noexcept
{
    for (std::size_t n = 0; n < sizeof crashes / sizeof crashes[0]; n++)
        handledBefore[n] = std::signal(crashes[n], onCrash);
    return true;
}
#else
extern "C" void onCrash(int number, siginfo_t *info, void *);
// cppcheck-suppress constParameterCallback ; sigaction gives it so
extern "C" void onCrash(int number, siginfo_t *info, void *)
{
    reportCrash(number);
    for (std::size_t n = 0; n < sizeof crashes / sizeof crashes[0]; n++)
        if (crashes[n] == number)
            (void)sigaction(number, &handledBefore[n], nullptr);
    // A fault comes again as the instruction runs again; a signal sent is sent again.
    if (info->si_code <= 0)
        (void)raise(number);
}

bool nameCrashes() noexcept
{
    struct sigaction action = {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (std::size_t n = 0; n < sizeof crashes / sizeof crashes[0]; n++)
        (void)sigaction(crashes[n], &action, &handledBefore[n]);
    return true;
}
#endif

const bool crashesNamed = nameCrashes();

// A case of a test: its words for SCOPED_TRACE, and for what a crash says.
class Case
{
  public:
    Case(const char *file, int line, const testing::Message &words)
        : trace_(file, line, words.GetString())
    {
        copy(crash.situation, sizeof crash.situation, words.GetString());
    }
    Case(const Case &) = delete;
    Case &operator=(const Case &) = delete;
    ~Case()
    {
        crash.situation[0] = '\0';
    }

  private:
    testing::ScopedTrace trace_;
};

// `words` is what follows a stream's <<, which parentheses would end.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define CASE(words) const Case scopedCase(__FILE__, __LINE__, testing::Message() << words)

// One step of a call's history. Blocks are named by the request that
// obtained them, counted from 1 as the seam counts requests.
struct Step {
    enum Kind : unsigned char { Ask, Refuse, Give, Print } kind;
    std::size_t size; // Ask, Refuse: bytes asked for
    long request; // Give: the request whose block was freed; 0 if none of this call's, -1 for NULL
    std::string text;     // Print: what standard output received between two heap events
    std::string function; // Ask, Refuse, Give: what was called (malloc, free, new, ...)
};

bool operator==(const Step &a, const Step &b)
{
    return a.kind == b.kind && a.size == b.size && a.request == b.request && a.text == b.text &&
           a.function == b.function;
}

void PrintTo(const Step &step, std::ostream *os)
{
    switch (step.kind) {
    case Step::Ask:
        *os << step.function << "(" << step.size << " bytes)";
        break;
    case Step::Refuse:
        *os << step.function << "(" << step.size << " bytes) answered null";
        break;
    case Step::Give:
        if (step.request == -1)
            *os << step.function << "(NULL)";
        else if (step.request == 0)
            *os << step.function
                << "(a block that this call had not obtained, or had given back already)";
        else
            *os << step.function << "(block of request " << step.request << ")";
        break;
    case Step::Print:
        *os << "printed " << testing::PrintToString(step.text);
        break;
    }
}

// What this program promises to call: malloc for every block, free to give it back.
Step ask(std::size_t size, const char *function = "malloc")
{
    return {Step::Ask, size, 0, "", function};
}

Step refuse(std::size_t size, const char *function = "malloc")
{
    return {Step::Refuse, size, 0, "", function};
}

Step give(long request, const char *function = "free")
{
    return {Step::Give, 0, request, "", function};
}

Step print(const std::string &text)
{
    return {Step::Print, 0, 0, text, ""};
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
    const auto called = std::find_if(seen.begin(), seen.end(), [](const Step &step) {
        return step.kind != Step::Print &&
               step.function != (step.kind == Step::Give ? "free" : "malloc");
    });
    if (called != seen.end())
        return called->function + " was called: " + seamMallocPromised;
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
        if (!ok())
            return;
        Crash::Capture &capture = crash.captures[stream_ == stderr ? 0 : 1];
        copy(capture.name, sizeof capture.name, name_);
        capture.fds[0] = fileno(file_);
        capture.fds[1] = fileno(stream_);
        if (stream_ == stderr)
            crash.reportTo = saved_;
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
        crash.captures[stream_ == stderr ? 0 : 1].name[0] = '\0';
        if (stream_ == stderr)
            crash.reportTo = 2;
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
    History history;                 // its requests, refusals, releases and output, in order
    std::string err;                 // what it wrote to standard error
    bool refused = false;            // whether the seam refused a request
    std::vector<std::string> faults; // what the seam found wrong with its blocks
    std::vector<HeapEvent> events;   // as the seam recorded them
};

// Runs calls through the seam and fails a test that ends with blocks still held.
class Heap : public testing::Test
{
  protected:
    // Each fault that the seam finds fails the test, unless `faultsExpected`.
    template <typename Call> Observed observe(long refuseAt, Call call, bool faultsExpected = false)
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
            if (!faultsExpected)
                ADD_FAILURE() << fault;
        seen.faults = faults;
        seen.events = events;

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
                seen.history.push_back(e.block != nullptr ? ask(e.size, e.function)
                                                          : refuse(e.size, e.function));
                live += e.block != nullptr;
                continue;
            }
            seen.history.push_back(give(e.request, e.function));
            live -= e.request > 0;
        }
        if (shown < out.size())
            seen.history.push_back(print(out.substr(shown)));
        return seen;
    }

    // alookujPamet(r, s) must refuse at once: the message, no request, null.
    void expectRefusedUpFront(int r, int s)
    {
        CASE(r << " x " << s);
        int **matice = notSet;
        Observed seen = observe(0, [&] { matice = alookujPamet(r, s); });
        EXPECT_EQ(matice, nullptr);
        EXPECT_EQ(seen.history, History{print(message)});
        EXPECT_EQ(seen.err, "");
    }

    void SetUp() override
    {
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        copy(crash.test, sizeof crash.test,
             std::string(test->test_suite_name()) + "." + test->name());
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
        CASE(r << " x " << s);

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
            CASE(r << " x " << s << ", request " << n << " refused");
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
    const History want = asked(2, 3) + History{give(1), give(2), give(3)};
    EXPECT_EQ(seen.history, want) << why(want, seen.history);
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
        CASE("request " << n << " refused");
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

// The pointer as the compiler cannot follow it, so that it does not warn of
// the mistakes that the cases below make on purpose.
template <typename T> T *hidden(T *pointer)
{
    T *volatile held = pointer;
    return held;
}

unsigned char *bytes(void *block)
{
    return hidden(static_cast<unsigned char *>(block));
}

// Stores `value` at byte `at` of `block`, a store that the compiler keeps
// though the block is freed next.
template <typename T> void store(void *block, std::size_t at, T value)
{
    unsigned char from[sizeof value];
    std::memcpy(from, static_cast<const void *>(&value), sizeof value);
    volatile unsigned char *to = bytes(block) + at;
    for (std::size_t n = 0; n < sizeof value; n++)
        to[n] = from[n];
}

// Whether `size` bytes from `at` hold 0, 1, 2, ...
bool counting(const unsigned char *at, std::size_t size)
{
    for (std::size_t n = 0; n < size; n++)
        if (at[n] != n)
            return false;
    return true;
}

void countUp(unsigned char *at, std::size_t size)
{
    for (std::size_t n = 0; n < size; n++)
        at[n] = static_cast<unsigned char>(n);
}

// A use of the allocation functions, as C and C++ allow it or not.
struct Use {
    const char *what;
    long refuseAt;
    std::function<bool()> run; // whether the blocks held what they must
    History want;
    std::vector<std::string> words; // each in the seam's faults; none: no fault
    std::string absent;             // in none of them
};

// The cases, correct uses first, then the mistakes that C and C++ forbid,
// which clang's analyzer sees too: they are what the seam must name.
// NOLINTBEGIN(clang-analyzer-unix.Malloc,clang-analyzer-unix.MismatchedDeallocator,clang-analyzer-cplusplus.NewDeleteLeaks)
std::vector<Use> uses()
{
    [[maybe_unused]] const std::size_t most = static_cast<std::size_t>(-1); // not on Windows
    const std::string intBytes = std::to_string(sizeof(int));
    const std::string rule = "malloc, calloc, realloc, reallocarray or aligned_alloc";
    return {
        {"calloc's block is zero-filled",
         0,
         [] {
             unsigned char *block = bytes(std::calloc(7, sizeof(int)));
             const bool zero =
                 block != nullptr && std::all_of(block, block + 7 * sizeof(int),
                                                 [](unsigned char b) { return b == 0; });
             std::free(block);
             return zero;
         },
         {ask(7 * sizeof(int), "calloc"), give(1)},
         {},
         ""},
        {"realloc keeps the bytes as the block grows",
         0,
         [] {
             unsigned char *block = bytes(std::malloc(8));
             countUp(block, 8);
             unsigned char *grown = bytes(std::realloc(block, 16));
             const bool kept = grown != nullptr && counting(grown, 8);
             std::free(grown);
             return kept;
         },
         {ask(8), ask(16, "realloc"), give(1, "realloc"), give(2)},
         {},
         ""},
        {"realloc keeps the first bytes as the block shrinks",
         0,
         [] {
             unsigned char *block = bytes(std::malloc(16));
             countUp(block, 16);
             unsigned char *shrunk = bytes(std::realloc(block, 8));
             const bool kept = shrunk != nullptr && counting(shrunk, 8);
             std::free(shrunk);
             return kept;
         },
         {ask(16), ask(8, "realloc"), give(1, "realloc"), give(2)},
         {},
         ""},
        {"realloc of null obtains a block",
         0,
         [] {
             std::free(hidden(std::realloc(hidden(static_cast<void *>(nullptr)), 12)));
             return true;
         },
         {ask(12, "realloc"), give(1)},
         {},
         ""},
        {"a refused realloc leaves the block as it was",
         2,
         [] {
             unsigned char *block = bytes(std::malloc(8));
             unsigned char *same = hidden(block);
             countUp(block, 8);
             void *moved = std::realloc(block, 16);
             const bool kept = moved == nullptr && counting(same, 8);
             std::free(moved != nullptr ? moved : same);
             return kept;
         },
         {ask(8), refuse(16, "realloc"), give(1)},
         {},
         ""},
#ifndef _WIN32 // Windows' C library has neither reallocarray nor aligned_alloc
        {"reallocarray obtains and grows a block",
         0,
         [] {
             void *block = hidden(reallocarray(nullptr, 3, sizeof(int)));
             std::free(hidden(reallocarray(block, 6, sizeof(int))));
             return true;
         },
         {ask(3 * sizeof(int), "reallocarray"), ask(6 * sizeof(int), "reallocarray"),
          give(1, "reallocarray"), give(2)},
         {},
         ""},
        {"reallocarray of a count past std::size_t is answered null, and leaves the block",
         0,
         [] {
             void *block = std::malloc(8);
             void *same = hidden(block);
             const volatile std::size_t half = most / 2;
             errno = 0;
             void *moved = reallocarray(block, half, sizeof(int));
             const bool said = errno == ENOMEM;
             std::free(moved != nullptr ? moved : same);
             return moved == nullptr && said;
         },
         {ask(8), refuse(most, "reallocarray"), give(1)},
         {},
         ""},
        {"aligned_alloc aligns",
         0,
         [] {
             void *block = hidden(std::aligned_alloc(64, 128));
             const bool aligned = reinterpret_cast<std::uintptr_t>(block) % 64 == 0;
             std::free(block);
             return aligned;
         },
         {ask(128, "aligned_alloc"), give(1)},
         {},
         ""},
#endif
        {"free(NULL) does nothing",
         0,
         [] {
             std::free(hidden(static_cast<void *>(nullptr)));
             return true;
         },
         {give(-1)},
         {},
         ""},
        {"new and delete",
         0,
         [] {
             const int *value = hidden(new int(5));
             const bool made = *value == 5;
             delete value;
             return made;
         },
         {ask(sizeof(int), "new"), give(1, "delete")},
         {},
         ""},
        {"new[] and delete[]",
         0,
         [] {
             delete[] hidden(new int[7]);
             return true;
         },
         {ask(7 * sizeof(int), "new[]"), give(1, "delete[]")},
         {},
         ""},
        {"a refused new throws std::bad_alloc",
         1,
         [] {
             try {
                 delete[] hidden(new int[7]);
                 return false;
             } catch (const std::bad_alloc &) {
                 return true;
             }
         },
         {refuse(7 * sizeof(int), "new[]")},
         {},
         ""},
        {"a refused new(std::nothrow) returns null",
         1,
         [] { return hidden(new (std::nothrow) int[7]) == nullptr; },
         {refuse(7 * sizeof(int), "new[]")},
         {},
         ""},
        {"free of what new obtained",
         0,
         [] {
             std::free(hidden(new int(1)));
             return true;
         },
         {ask(sizeof(int), "new"), give(1, "free")},
         {"the block of request 1 (new, " + intBytes +
          " bytes asked for) was obtained by new and given back by free at release 1: what new "
          "obtains is given back by delete."},
         ""},
        {"delete of what malloc obtained",
         0,
         [] {
             delete hidden(static_cast<int *>(std::malloc(sizeof(int))));
             return true;
         },
         {ask(sizeof(int)), give(1, "delete")},
         {"was obtained by malloc and given back by delete at release 1: what " + rule +
          " obtains is given back by free (or realloc)."},
         ""},
        {"delete[] of what new obtained",
         0,
         [] {
             delete[] hidden(new int(1));
             return true;
         },
         {ask(sizeof(int), "new"), give(1, "delete[]")},
         {"was obtained by new and given back by delete[] at release 1: what new obtains is given "
          "back by delete."},
         ""},
        {"delete of what new[] obtained",
         0,
         [] {
             delete hidden(new int[7]);
             return true;
         },
         {ask(7 * sizeof(int), "new[]"), give(1, "delete")},
         {"what new[] obtains is given back by delete[]."},
         ""},
        {"realloc of what new[] obtained",
         0,
         [] {
             std::free(hidden(std::realloc(hidden(new int[2]), 4 * sizeof(int))));
             return true;
         },
         {ask(2 * sizeof(int), "new[]"), ask(4 * sizeof(int), "realloc"), give(1, "realloc"),
          give(2)},
         {"was obtained by new[] and given back by realloc at release 1"},
         ""},
        {"free of a pointer inside a block",
         0,
         [] {
             unsigned char *block = bytes(std::malloc(40));
             std::free(hidden(block + 4));
             std::free(block);
             return true;
         },
         {ask(40), give(0), give(1)},
         {", 4 bytes into the block of request 1 (malloc, 40 bytes asked for): free takes only a "
          "pointer that " +
          rule + " returned, the block's first byte. Nothing was given back."},
         ""},
        {"a block freed twice",
         0,
         [] {
             void *block = std::malloc(8);
             void *same = hidden(block);
             std::free(block);
             std::free(same);
             return true;
         },
         {ask(8), give(1), give(0)},
         {"the block of request 1 (malloc, 8 bytes asked for, freed by free at release 1) was "
          "given "
          "back again, by free at release 2: a block is given back once."},
         ""},
        {"realloc of a freed block",
         0,
         [] {
             void *block = std::malloc(8);
             void *same = hidden(block);
             std::free(block);
             return std::realloc(same, 16) == nullptr;
         },
         {ask(8), give(1), give(0, "realloc")},
         {"was given back again, by realloc at release 2"},
         ""},
        {"an int stored where the block asked for 7 bytes",
         0,
         [] {
             void *block = std::malloc(7);
             store(block, 4, 1);
             std::free(block);
             return true;
         },
         {ask(7), give(1)},
         {"the block of request 1 (malloc, 7 bytes asked for, freed by free at release 1) was "
          "written past its end: byte 7, just past its end",
          "7 bytes are room for 1 int and 3 bytes more, not a whole number of ints: 4 bytes an int "
          "here, n ints need n * sizeof(int)."},
         "<="},
        {"7 ints stored in a block that asked for 7 bytes",
         0,
         [] {
             void *block = std::malloc(7);
             for (int j = 0; j < 7; j++)
                 store(block, sizeof(int) * static_cast<std::size_t>(j), j);
             std::free(block);
             return true;
         },
         {ask(7), give(1)},
         {"7 bytes are room for 1 int and 3 bytes more",
          "The bytes changed run 21 bytes past the end: the block is smaller than what is stored "
          "in "
          "it, as when the size asked for is a count without its sizeof, or the sizeof of another "
          "type."},
         "<="},
        {"the pointer just past an array of 5 pointers",
         0,
         [] {
             void *array = std::malloc(5 * sizeof(int *));
             store(array, 5 * sizeof(int *), static_cast<int *>(nullptr));
             std::free(array);
             return true;
         },
         {ask(5 * sizeof(int *)), give(1)},
         {"just past its end", "a loop that goes one step too far (<= where < belongs)"},
         "The bytes changed run"},
        {"the int just past a block of 7 ints",
         0,
         [] {
             void *block = std::malloc(28);
             store(block, 28, 0x07070707); // byte 28 the same on either byte order
             std::free(block);
             return true;
         },
         {ask(28), give(1)},
         {"byte 28, just past its end, holds 0x07 where the seam had put 0xfd; seen when it was "
          "freed. 28 bytes are room for 7 ints: a loop that goes one step too far (<= where < "
          "belongs) writes the int just past them."},
         ""},
        {"an int stored further past a block of 7 ints",
         0,
         [] {
             void *block = std::malloc(28);
             store(block, 32, 8);
             std::free(block);
             return true;
         },
         {ask(28), give(1)},
         {"byte 32, 4 bytes past its end", "28 bytes are room for 7 ints."},
         "<="},
        {"a byte stored 2 bytes past a block of 7 ints",
         0,
         [] {
             void *block = std::malloc(28);
             store(block, 29, static_cast<unsigned char>(1));
             std::free(block);
             return true;
         },
         {ask(28), give(1)},
         {"byte 29, 1 byte past its end", "28 bytes are room for 7 ints."},
         "<="},
        {"a store after the free",
         0,
         [] {
             void *block = std::malloc(8);
             void *same = hidden(block);
             std::free(block);
             store(same, 0, 0);
             return true;
         },
         {ask(8), give(1)},
         {"the block of request 1 (malloc, 8 bytes asked for, freed by free at release 1) was "
          "written after it was freed: byte 0 holds 0x00"},
         ""},
    };
}
// NOLINTEND(clang-analyzer-unix.Malloc,clang-analyzer-unix.MismatchedDeallocator,clang-analyzer-cplusplus.NewDeleteLeaks)

TEST_F(Heap, AllocationFunctionsAreFollowedAsCAndCppAllow)
{
    for (const Use &use : uses()) {
        CASE(use.what);
        bool right = false;
        const auto call = [&] { right = use.run(); };
        Observed seen = observe(use.refuseAt, call, true);
        EXPECT_TRUE(right) << "what the blocks held, or what the call answered, is not right";
        EXPECT_EQ(seen.history, use.want);
        std::string found;
        for (const std::string &fault : seen.faults)
            found += fault + "\n";
        if (use.words.empty()) {
            EXPECT_EQ(found, "");
        }
        for (const std::string &words : use.words)
            EXPECT_NE(found.find(words), std::string::npos) << "no fault says: " << words << "\n"
                                                            << found;
        if (!use.absent.empty()) {
            EXPECT_EQ(found.find(use.absent), std::string::npos) << found;
        }
    }
}

// Rows from calloc are correct C: the seam finds nothing, and the history
// differs from this program's only in the function named, which it promises.
TEST_F(Heap, RowsFromCallocRunCleanAndBreakOnlyAPromise)
{
    bool zero = false;
    Observed seen = observe(0, [&] {
        int **matice = static_cast<int **>(std::malloc(arrayBytes(2)));
        if (matice == nullptr)
            return;
        for (int i = 0; i < 2; i++)
            matice[i] = static_cast<int *>(std::calloc(3, sizeof(int)));
        zero =
            matice[0] != nullptr && matice[1] != nullptr && matice[0][0] == 0 && matice[1][2] == 0;
        napln(matice, 2, 3);
        vypis(matice, 2, 3);
        dealookujPamet(matice, 2);
    });
    EXPECT_TRUE(zero);
    const History want = expected(2, 3, 0, "0 1 2 \n10 11 12 \n");
    History callocRows = want;
    for (std::size_t n = 1; n <= 2; n++)
        callocRows[n].function = "calloc";
    EXPECT_EQ(seen.history, callocRows);
    EXPECT_EQ(why(want, seen.history), std::string("calloc was called: ") + seamMallocPromised);
    EXPECT_EQ(seamFunctionFault(seen.events),
              std::string("request 2 called calloc: ") + seamMallocPromised);
}

TEST_F(Heap, ACrashNamesTheTestItsCaseAndItsSignal)
{
#ifdef GTEST_HAS_DEATH_TEST
    EXPECT_DEATH(
        {
            CASE("5 x 7, request 3 refused");
            observe(0, [] { (void)std::raise(SIGSEGV); });
        },
        "Heap\\.ACrashNamesTheTestItsCaseAndItsSignal, case 5 x 7, request 3 refused: died of "
        "SIGSEGV, an access to memory");
#else
    GTEST_SKIP() << "GoogleTest has no death tests here";
#endif
}

} // namespace
