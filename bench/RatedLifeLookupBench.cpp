// Matching a body to its row of the rated-life table, as every reading does once: a
// body near the table's end, and one the table lacks (every row compared).

#include <benchmark/benchmark.h>

#include <string>

#include "wear/ModelMatch.h"
#include "wear/Wear.h"

namespace {

using namespace frametick;

void BM_RatedLifeListedPhoto(benchmark::State& state) {
    const wear::RatedLife* row = nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(row = wear::findRatedLife("PENTAX Corporation", "PENTAX K20D"));
    if (!row) state.SkipWithError("the K20D was not found");
}
BENCHMARK(BM_RatedLifeListedPhoto);

void BM_RatedLifeUnlistedProductName(benchmark::State& state) {
    const wear::RatedLife* row = nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(row = wear::findRatedLifeByProductName("Canon EOS 550D"));
    if (row) state.SkipWithError("the 550D, which is not listed, was found");
}
BENCHMARK(BM_RatedLifeUnlistedProductName);

// What the command-line reader and the windows do with a reading's two fields.
void BM_WearSentenceOfAReading(benchmark::State& state) {
    std::string sentence;
    for (auto _ : state) {
        sentence = wear::wearSentence(wear::wearOfReading("Canon EOS 5D Mark III", "48213"));
        benchmark::DoNotOptimize(sentence.data());
    }
    if (sentence.empty()) state.SkipWithError("no sentence for a listed body");
}
BENCHMARK(BM_WearSentenceOfAReading);

}  // namespace
