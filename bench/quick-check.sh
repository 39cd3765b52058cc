#!/usr/bin/env bash
# What a quick re-check saves: `brindlewick-cli check --quick` with nothing changed since the
# accepted check, a plain `check` of the same folder, and `rhash -r --crc32` reading it all.
# Builds a Release program in build/rel and the shared corpus on first use.
#
#   bench/quick-check.sh [small|mixed]      (default: small, 100,000 files)
#
# Times are wall seconds, the median of RUNS runs (default 5) on a warm page cache.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
command -v rhash >/dev/null || {
  echo "needs rhash (apt-get install -y rhash)" >&2
  exit 1
}
cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF >/dev/null
cmake --build build/rel --target brindlewick-cli >/dev/null
cli=$root/build/rel/brindlewick-cli
corpus_tool=${CORPUS_TOOL:-$root/../shared/bench/make-corpus.py}
preset=${1:-small}
w=${BENCH_DIR:-${TMPDIR:-/tmp}/bw-bench-quick}/$preset
runs=${RUNS:-5}
mkdir -p "$w"
if [ ! -d "$w/data" ]; then
  python3 "$corpus_tool" "$preset" "$w/data" --seed 1 >/dev/null
  sleep 2  # a file written within a second of a check is never trusted; let the last ones age
fi
data=$w/data

# No duplicate grouping (it compares equal files byte for byte) and no report.
"$cli" --settings "$w/s.ini" settings reset >/dev/null
"$cli" --settings "$w/s.ini" settings set CHECKDOUBLE 0 >/dev/null
"$cli" --settings "$w/s.ini" settings set LOGGING 0 >/dev/null
"$cli" new "$w/quick.wfp" --folder "$data" --all-files --subfolders --quick --force >/dev/null
"$cli" new "$w/plain.wfp" --folder "$data" --all-files --subfolders --force >/dev/null
"$cli" --settings "$w/s.ini" check "$w/quick.wfp" --accept >/dev/null 2>&1 || true
"$cli" --settings "$w/s.ini" check "$w/plain.wfp" --accept >/dev/null 2>&1 || true
find "$data" -type f -exec cat {} + >/dev/null  # warm the page cache

# Median wall seconds of `runs` runs of a command (its exit status is not judged).
median() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  printf "%s\n" "${times[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)]}'
}

summary=$("$cli" --settings "$w/s.ini" check "$w/quick.wfp" --quick | tail -1)
t_quick=$(median "$cli" --settings "$w/s.ini" check "$w/quick.wfp" --quick)
t_plain=$(median "$cli" --settings "$w/s.ini" check "$w/plain.wfp")
t_rhash=$(median rhash -r --crc32 "$data")
files=$(find "$data" -type f | wc -l)
bytes=$(du -sb "$data" | cut -f1)

echo "corpus: $preset, $files files, $bytes bytes; quick check said: $summary"
printf "%-40s %10s\n" run seconds
printf "%-40s %10s\n" "brindlewick check --quick (unchanged)" "$t_quick"
printf "%-40s %10s\n" "brindlewick check (reads everything)" "$t_plain"
printf "%-40s %10s\n" "rhash -r --crc32" "$t_rhash"
echo "rhash / quick check: $(echo "scale=1; $t_rhash / $t_quick" | bc)x"
echo "plain check / quick check: $(echo "scale=1; $t_plain / $t_quick" | bc)x"
