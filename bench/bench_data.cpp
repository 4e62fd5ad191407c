// Platform data layer: big-number arithmetic against plain double over 1,024 values, and
// the cost of a preference-store commit on a database file (the game asks for one after a
// kill or a purchase and commits at most once a second; these time the commit itself).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/data/BigDouble.h"
#include "engine/data/PrefStore.h"
#include "services/CloudSaveFormat.h"

namespace {

constexpr int kCount = 1024;

// Makes kCount numbers from a fixed seed, a mantissa from 1 up to 10 times a power of ten from -30
// to 30: 2.5 and -3 give 0.0025. Everything is computed as double and converted last, so a seed
// feeds double and BigDouble the same numbers.
template <typename T>
std::vector<T> Values(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<T> out;
    for (int i = 0; i < kCount; ++i) out.push_back(T(mantissa(rng) * std::pow(10.0, exponent(rng))));
    return out;
}

// Adds two arrays element by element. Their exponents can lie up to 60 apart, so the pairs range
// from numbers of like size to ones where the smaller is too small to change the sum.
template <typename T>
void BM_Add(benchmark::State& state) {
    const auto a = Values<T>(1), b = Values<T>(2);
    std::vector<T> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) out[i] = a[i] + b[i];
        // Exposes the output array and forces the writes to memory; otherwise the compiler could
        // drop the additions, whose results nobody reads.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Products lie between about 1e-60 and 1e62, well inside the range of double, so the plain version
// never slows down or speeds up on infinities.
template <typename T>
void BM_Multiply(benchmark::State& state) {
    const auto a = Values<T>(3), b = Values<T>(4);
    std::vector<T> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) out[i] = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <typename T>
void BM_Compare(benchmark::State& state) {
    const auto a = Values<T>(5), b = Values<T>(6);
    for (auto _ : state) {
        // The count of smaller elements gives the comparisons a result that has to be computed.
        int less = 0;
        for (int i = 0; i < kCount; ++i) less += a[i] < b[i];
        benchmark::DoNotOptimize(less);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Each operation is registered for double as the baseline and for BigDouble. The explicit names
// share a prefix, so a filter such as BM_DataAdd selects both.
BENCHMARK(BM_Add<double>)->Name("BM_DataAdd/double");
BENCHMARK(BM_Add<engine::BigDouble>)->Name("BM_DataAdd/BigDouble");
BENCHMARK(BM_Multiply<double>)->Name("BM_DataMultiply/double");
BENCHMARK(BM_Multiply<engine::BigDouble>)->Name("BM_DataMultiply/BigDouble");
BENCHMARK(BM_Compare<double>)->Name("BM_DataCompare/double");
BENCHMARK(BM_Compare<engine::BigDouble>)->Name("BM_DataCompare/BigDouble");

// Mixed arithmetic pays for turning the plain number into a big one.
void BM_DataMultiplyByPlainDouble(benchmark::State& state) {
    const auto a = Values<engine::BigDouble>(7);
    std::vector<engine::BigDouble> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) out[i] = a[i] * 1.37;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DataMultiplyByPlainDouble);

void BM_DataBigDoubleToDouble(benchmark::State& state) {
    const auto a = Values<engine::BigDouble>(8);
    for (auto _ : state) {
        double sum = 0;
        // Summing makes each conversion count. With values below 1e31, the 1,024 of them stay far
        // from overflowing a double.
        for (int i = 0; i < kCount; ++i) sum += a[i].ToDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DataBigDoubleToDouble);

// A store in a scratch directory holding 2,000 int keys, flushed once.
class FlushFixture {
public:
    FlushFixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellisk-bench-XXXXXX").string();
        // mkdtemp writes the unique folder name into pattern itself, so the string is copied only
        // after the call succeeds.
        if (mkdtemp(pattern.data())) dir_ = pattern;
        store_.Open(dir_ + "/prefs.db");
        for (int i = 0; i < 2000; ++i) keys_.push_back("key" + std::to_string(i));
        // All keys are set before the single flush, so they go to the file together and the timed
        // loops begin with nothing pending.
        for (const auto& key : keys_) store_.SetInt(key, 0);
        store_.Flush();
    }
    // On a file, with the 2,000 keys committed in one transaction.
    bool Ready() const { return store_.IsOpen() && store_.commitCount() >= 1 && !store_.HasPendingChanges(); }
    ~FlushFixture() {
        // The store is closed before its folder is deleted. Leaving that to the member's own
        // destructor would be too late, as members are destroyed after this body has run.
        store_.Close();
        std::error_code ec;
        // The overload with an error code does not report a failed removal by throwing, which
        // would end the program from a destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    engine::PrefStore& Store() { return store_; }
    const std::vector<std::string>& Keys() const { return keys_; }

private:
    std::string dir_;
    engine::PrefStore store_;
    std::vector<std::string> keys_;
};

void BM_DataPrefFlushOneChangedKey(benchmark::State& state) {
    FlushFixture fixture;
    if (!fixture.Ready()) {
        state.SkipWithError("the store is not on a file with its 2,000 keys");
        return;
    }
    int value = 1;
    for (auto _ : state) {
        // The value starts at 1 over a stored 0 and grows each time, so each flush has a real
        // change to write.
        fixture.Store().SetInt("key42", value++);
        if (!fixture.Store().Flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_DataPrefFlushOneChangedKey)->Unit(benchmark::kMicrosecond);

void BM_DataPrefFlush2000ChangedKeys(benchmark::State& state) {
    FlushFixture fixture;
    if (!fixture.Ready()) {
        state.SkipWithError("the store is not on a file with its 2,000 keys");
        return;
    }
    int value = 1;
    for (auto _ : state) {
        // Setting the 2,000 keys is kept out of the timing, so the figure is the flush alone. All
        // keys get the same number within an iteration and a new one in the next.
        state.PauseTiming();
        for (const auto& key : fixture.Keys()) fixture.Store().SetInt(key, value);
        ++value;
        state.ResumeTiming();
        if (!fixture.Store().Flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_DataPrefFlush2000ChangedKeys)->Unit(benchmark::kMicrosecond);

// The same 2,000 changes, each committed on its own (what one commit per save costs).
void BM_DataPref2000SeparateCommits(benchmark::State& state) {
    FlushFixture fixture;
    if (!fixture.Ready()) {
        state.SkipWithError("the store is not on a file with its 2,000 keys");
        return;
    }
    int value = 1;
    for (auto _ : state) {
        // One iteration is 2,000 commits, so divide the figure by 2,000 for a single one. Unlike
        // the benchmark above, the SetInt calls are timed here too.
        for (const auto& key : fixture.Keys()) {
            fixture.Store().SetInt(key, value);
            if (!fixture.Store().Flush()) state.SkipWithError("flush failed");
        }
        ++value;
    }
}
BENCHMARK(BM_DataPref2000SeparateCommits)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- cloud save payload ----
// The payload one upload of a 2,000-key save sends: keys filtered (a tenth hashed, with
// the key map), the manifest built over it with its content hash.

namespace {

void BM_DataCloudPayloadOf2000Keys(benchmark::State& state) {
    CloudSaveFormat::Snapshot snapshot;
    for (int i = 0; i < 2000; ++i) {
        // One key in ten fails the cloud's filter (a dot) and travels hashed.
        const std::string key = i % 10 == 0 ? "save_progress." + std::to_string(i) : "save_key_" + std::to_string(i);
        // Values run from 40 to 99 characters, so the 2,000 of them hold 139,000 characters in
        // all.
        snapshot[key] = std::string(40 + i % 60, 'v');
    }
    const CloudPrefsBridgeTuning tuning;
    const CloudKnownState known;
    int dropped = 0;
    // An untimed trial build. It must drop nothing, keep 2,000 user keys and list 200 in the key
    // map, which is one for each i divisible by 10.
    CloudSaveFormat::Payload check = CloudSaveFormat::BuildFilteredPayloadFromSnapshot(tuning, known, snapshot, dropped);
    const auto map = CloudKnownState::ParseKeyMap(check.at("save__keymap"), false);
    if (dropped != 0 || CloudSaveFormat::CountUserPayloadKeys(check) != 2000 || map.size() != 200) {
        state.SkipWithError("the payload does not hold 2,000 user keys with 200 of them mapped");
        return;
    }
    // Taken after the snapshot and the trial build, so only the loop's allocations are counted.
    const uint64_t before = vbench::AllocationCount();
    for (auto _ : state) {
        CloudSaveFormat::Payload payload = CloudSaveFormat::BuildFilteredPayloadFromSnapshot(tuning, known, snapshot, dropped);
        // The manifest is built from the finished payload and so has to follow it. The fixed last
        // argument gives each iteration the same input.
        CloudSaveManifest manifest = CloudSaveFormat::BuildCloudSaveManifest(known, payload, 639000000000000000);
        std::string json = manifest.ToJson();
        benchmark::DoNotOptimize(json);
        benchmark::DoNotOptimize(payload);
    }
    // Average per iteration, covering the payload, the manifest and its JSON text together.
    state.counters["allocations"] =
        static_cast<double>(vbench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DataCloudPayloadOf2000Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
