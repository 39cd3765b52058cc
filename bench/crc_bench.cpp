// CRC-32 kernels over a 1 GiB buffer: the one-byte table reference and the kernel checks use.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "project/crc_kernels.h"

namespace {

const std::vector<uint8_t>& Buffer() {
  static const std::vector<uint8_t> buffer = [] {
    std::vector<uint8_t> b(size_t{1} << 30);
    std::mt19937_64 gen(42);
    for (size_t i = 0; i + 8 <= b.size(); i += 8) {
      uint64_t v = gen();
      std::memcpy(b.data() + i, &v, 8);
    }
    return b;
  }();
  return buffer;
}

void BM_Crc32Table(benchmark::State& state) {
  const auto& b = Buffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(bw::Crc32UpdateByTable(0xFFFFFFFFu, b.data(), b.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

void BM_Crc32Fast(benchmark::State& state) {
  const auto& b = Buffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(bw::Crc32UpdateFast(0xFFFFFFFFu, b.data(), b.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

// The same kernel on a 1 MiB block, the size a file read hands it, which stays in the cache.
void BM_Crc32Fast1MiB(benchmark::State& state) {
  const auto& b = Buffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(bw::Crc32UpdateFast(0xFFFFFFFFu, b.data(), size_t{1} << 20));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (size_t{1} << 20)));
}

BENCHMARK(BM_Crc32Table)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Crc32Fast)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Crc32Fast1MiB)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
