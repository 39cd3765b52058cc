// Exclude patterns against one path, as the walk (Matches) and the baseline's scope (Covers) ask:
// k "**" levels against a path of 40 levels, and the everyday patterns of a project against an
// everyday path. The cost grows with the levels, never with the ways "**" could share them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "project/exclude_patterns.h"

namespace {

// "**/a*/" k times, then "b", against 39 levels of "a" and a last one that does not match.
std::string ManyAnyLevels(int k) {
  std::string pattern;
  for (int i = 0; i < k; ++i) pattern += "**/a*/";
  return pattern + "b";
}

std::string DeepPath() {
  std::string path;
  for (int level = 0; level < 39; ++level) path += "a/";
  return path + "c";
}

void BM_ManyAnyLevelsMatches(benchmark::State& state) {
  const bw::ExcludeMatcher matcher({ManyAnyLevels(static_cast<int>(state.range(0)))},
                                   bw::CaseRule::Sensitive);
  const std::string path = DeepPath();
  for (auto _ : state) benchmark::DoNotOptimize(matcher.Matches(path, false));
}

void BM_ManyAnyLevelsCovers(benchmark::State& state) {
  const bw::ExcludeMatcher matcher({ManyAnyLevels(static_cast<int>(state.range(0)))},
                                   bw::CaseRule::Sensitive);
  const std::string path = DeepPath();
  for (auto _ : state) benchmark::DoNotOptimize(matcher.Covers(path));
}

void BM_EverydayPatterns(benchmark::State& state) {
  const bw::ExcludeMatcher matcher(
      {"*.tmp", "node_modules/", "/build/", "**/.cache/", "/docs/**/draft", "Thumbs.db"},
      bw::CaseRule::Sensitive);
  const std::string path = "projects/web/src/components/button/index.js";
  for (auto _ : state) benchmark::DoNotOptimize(matcher.Covers(path));
}

}  // namespace

BENCHMARK(BM_ManyAnyLevelsMatches)->Arg(4)->Arg(8)->Arg(10)->Arg(20);
BENCHMARK(BM_ManyAnyLevelsCovers)->Arg(4)->Arg(8)->Arg(10)->Arg(20);
BENCHMARK(BM_EverydayPatterns);
BENCHMARK_MAIN();
