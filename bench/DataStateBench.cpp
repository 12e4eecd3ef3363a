// The data state's per-message cost: clear, fill a typical packet message, read it back.
#include <benchmark/benchmark.h>

#include "CDataState.h"
#include "QelRetValAccess.h"

namespace {

void BM_DataStateFillAndClear(benchmark::State& bench)
{
    const int attributes = static_cast<int>(bench.range(0));
    CDataState state;
    for (auto _ : bench) {
        state.Clear();
        for (int id = 1; id <= attributes; ++id)
            state.Put(id, 0, QelMakeU32(static_cast<std::uint32_t>(id)));
        for (int id = 1; id <= attributes; ++id)
            benchmark::DoNotOptimize(state.GetValue(id, 0, kQelBoundAll));
    }
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_DataStateFillAndClear)->Arg(8)->Arg(16)->Arg(32);

} // namespace
