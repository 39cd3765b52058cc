#!/usr/bin/env bash
# Whole-process comparison of `brindlewick-cli check` with the tools that do the same work:
# `rhash -r --crc32` and AIDE set to size + crc32b. Builds the shared corpora on first use.
#
#   bench/compare-check.sh [small|mixed ...]      (default: small mixed)
#
# Times are wall seconds (median of hyperfine runs on a warm page cache); memory is the peak
# resident size of one run (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
make -s build >/dev/null
for tool in rhash aide hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || {
    echo "needs rhash, aide, hyperfine and time (apt-get install rhash aide hyperfine time)" >&2
    exit 1
  }
done
cli=$root/build/release/brindlewick-cli
corpus_tool=${CORPUS_TOOL:-$root/../shared/bench/make-corpus.py}
work=${BENCH_DIR:-${TMPDIR:-/tmp}/bw-bench}
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(small mixed)

median() { python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"; }
peak_mb() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.0f", $1/1024}'; }
time_cmd() {  # name, command...
  local name=$1; shift
  # -i: a check exits with 1 when it found changes
  hyperfine -N -i --warmup 1 --runs "${RUNS:-5}" --export-json "$w/$name.json" "$*" >/dev/null 2>&1
  median "$w/$name.json"
}

printf "%-8s %-36s %10s %10s\n" corpus run seconds "peak MB"
for preset in "${presets[@]}"; do
  w=$work/$preset
  mkdir -p "$w"
  if [ ! -d "$w/data" ]; then
    python3 "$corpus_tool" "$preset" "$w/data" --seed 1 >/dev/null
  fi
  data=$w/data
  # Settings: duplicate grouping off and on; no report.
  for dup in 0 1; do
    "$cli" --settings "$w/s$dup.ini" settings reset >/dev/null
    "$cli" --settings "$w/s$dup.ini" settings set CHECKDOUBLE $dup >/dev/null
    "$cli" --settings "$w/s$dup.ini" settings set LOGGING 0 >/dev/null
  done
  "$cli" new "$w/first.wfp" --folder "$data" --all-files --subfolders --force >/dev/null
  # The re-check project: accepted once, then the corpus is changed (once; later runs reuse it).
  if [ ! -f "$w/mutated" ]; then
    "$cli" new "$w/again.wfp" --folder "$data" --all-files --subfolders --force >/dev/null
    "$cli" --settings "$w/s0.ini" check "$w/again.wfp" --accept >/dev/null || true
    python3 "$corpus_tool" --mutate "$data" --seed 1 >/dev/null
    touch "$w/mutated"
  fi
  cat > "$w/aide.conf" <<CONF
database_in=file:$w/aide.db
database_out=file:$w/aide.db.new
gzip_dbout=no
report_url=stdout
SizeCrc = s+crc32b
$data SizeCrc
CONF
  find "$data" -type f -exec cat {} + >/dev/null  # warm the page cache

  t_first=$(time_cmd first "$cli --settings $w/s0.ini check $w/first.wfp")
  m_first=$(peak_mb "$cli" --settings "$w/s0.ini" check "$w/first.wfp" || true)
  t_again=$(time_cmd again "$cli --settings $w/s0.ini check $w/again.wfp")
  m_again=$(peak_mb "$cli" --settings "$w/s0.ini" check "$w/again.wfp" || true)
  t_dup=$(time_cmd dup "$cli --settings $w/s1.ini check $w/again.wfp")
  m_dup=$(peak_mb "$cli" --settings "$w/s1.ini" check "$w/again.wfp" || true)
  t_rhash=$(time_cmd rhash "rhash -r --crc32 $data")
  m_rhash=$(peak_mb rhash -r --crc32 "$data")
  t_init=$(time_cmd aideinit "aide --config $w/aide.conf --init")
  m_init=$(peak_mb aide --config "$w/aide.conf" --init)
  cp "$w/aide.db.new" "$w/aide.db"
  t_check=$(time_cmd aidecheck "aide --config $w/aide.conf --check")
  m_check=$(peak_mb aide --config "$w/aide.conf" --check || true)

  printf "%-8s %-36s %10s %10s\n" "$preset" "brindlewick first check" "$t_first" "$m_first"
  printf "%-8s %-36s %10s %10s\n" "$preset" "brindlewick re-check" "$t_again" "$m_again"
  printf "%-8s %-36s %10s %10s\n" "$preset" "brindlewick re-check, duplicates on" "$t_dup" "$m_dup"
  printf "%-8s %-36s %10s %10s\n" "$preset" "rhash -r --crc32" "$t_rhash" "$m_rhash"
  printf "%-8s %-36s %10s %10s\n" "$preset" "aide --init (size+crc32b)" "$t_init" "$m_init"
  printf "%-8s %-36s %10s %10s\n" "$preset" "aide --check (size+crc32b)" "$t_check" "$m_check"
  python3 - "$t_first" "$t_again" "$t_dup" "$t_rhash" <<'PY'
import sys
first, again, dup, rhash = map(float, sys.argv[1:])
print("         ratios: first/rhash %.2f  re-check/rhash %.2f  duplicates cost %+.0f%%"
      % (first / rhash, again / rhash, (dup / again - 1) * 100))
PY
done
