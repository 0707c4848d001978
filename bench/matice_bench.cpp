// How the cost of matice's row-pointer matrix grows with its shape: the
// program's own functions, beside the same fill of one contiguous block of
// ints, which is kept here only as a baseline.

#include "contiguous.h"
#include "listing.h"
#include "matice.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace
{

int rows(const benchmark::State &state)
{
    return static_cast<int>(state.range(0));
}

int columns(const benchmark::State &state)
{
    return static_cast<int>(state.range(1));
}

// Reports elements per second, and the element count to fit complexity over.
void countElements(benchmark::State &state)
{
    const std::int64_t n = state.range(0) * state.range(1);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
    state.SetComplexityN(n);
}

// Each measurement below is written out whole, beside its rival, and not
// made of shared pieces: the two sides of a ratio are then the same code
// around what each of them times.
void rowPointerAllocFillRelease(benchmark::State &state)
{
    const int r = rows(state), s = columns(state);
    for ([[maybe_unused]] auto _ : state) {
        int **matice = alookujPamet(r, s);
        if (matice == nullptr) {
            state.SkipWithError("the heap refused the matrix");
            break;
        }
        napln(matice, r, s);
        benchmark::ClobberMemory();
        dealookujPamet(matice, r);
    }
    countElements(state);
}

void contiguousAllocFillRelease(benchmark::State &state)
{
    const int r = rows(state), s = columns(state);
    for ([[maybe_unused]] auto _ : state) {
        int *block = contiguousAlloc(r, s);
        if (block == nullptr) {
            state.SkipWithError("the heap refused the block");
            break;
        }
        benchmark::DoNotOptimize(block);
        contiguousFill(block, r, s);
        benchmark::ClobberMemory();
        std::free(block);
    }
    countElements(state);
}

void rowPointerFill(benchmark::State &state)
{
    const int r = rows(state), s = columns(state);
    int **matice = alookujPamet(r, s);
    if (matice == nullptr) {
        state.SkipWithError("the heap refused the matrix");
        return;
    }
    for ([[maybe_unused]] auto _ : state) {
        napln(matice, r, s);
        benchmark::ClobberMemory();
    }
    dealookujPamet(matice, r);
    countElements(state);
}

void contiguousFillOnly(benchmark::State &state)
{
    const int r = rows(state), s = columns(state);
    int *block = contiguousAlloc(r, s);
    if (block == nullptr) {
        state.SkipWithError("the heap refused the block");
        return;
    }
    benchmark::DoNotOptimize(block);
    for ([[maybe_unused]] auto _ : state) {
        contiguousFill(block, r, s);
        benchmark::ClobberMemory();
    }
    std::free(block);
    countElements(state);
}

// Prints with standard output on /dev/null, fully buffered as it is when the
// program writes to a file or a pipe (main sets that up).
void rowPointerPrint(benchmark::State &state)
{
    const int r = rows(state), s = columns(state);
    int **matice = alookujPamet(r, s);
    const int sink = open("/dev/null", O_WRONLY);
    const bool flushed = std::fflush(stdout) == 0;
    const int report = dup(STDOUT_FILENO);
    if (matice == nullptr || sink < 0 || !flushed || report < 0 || dup2(sink, STDOUT_FILENO) < 0) {
        state.SkipWithError("could not set up the matrix or /dev/null");
    } else {
        napln(matice, r, s);
        for ([[maybe_unused]] auto _ : state)
            vypis(matice, r, s);
        if (std::fflush(stdout) != 0)
            state.SkipWithError("could not write to /dev/null");
        dup2(report, STDOUT_FILENO);
    }
    if (report >= 0)
        close(report);
    if (sink >= 0)
        close(sink);
    if (matice != nullptr)
        dealookujPamet(matice, r);
    countElements(state);
}

// Shapes from the program's own up to a million elements, for the complexity
// fit; the skewed ones, with as many elements as the largest, show the price
// of one heap request per row.
constexpr std::pair<int, int> growing[] = {
    {LISTING_ROWS, LISTING_COLUMNS}, {10, 10}, {32, 32}, {100, 100}, {316, 316}, {1000, 1000}};
constexpr std::pair<int, int> skewed[] = {{10, 100000}, {100000, 10}};

void add(const std::string &name, void (*run)(benchmark::State &))
{
    benchmark::internal::Benchmark *grow =
        benchmark::RegisterBenchmark((name + "/growing").c_str(), run);
    for (const auto &shape : growing)
        grow->Args({shape.first, shape.second});
    grow->ArgNames({"r", "s"})->Complexity();

    benchmark::internal::Benchmark *skew =
        benchmark::RegisterBenchmark((name + "/skewed").c_str(), run);
    for (const auto &shape : skewed)
        skew->Args({shape.first, shape.second});
    skew->ArgNames({"r", "s"});
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any output: the report shares standard output with vypis.
    if (std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ) != 0)
        return 1;

    add("rowpointer_alloc_fill_release", rowPointerAllocFillRelease);
    add("contiguous_alloc_fill_release", contiguousAllocFillRelease);
    add("rowpointer_fill", rowPointerFill);
    add("contiguous_fill", contiguousFillOnly);
    add("rowpointer_print", rowPointerPrint);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
