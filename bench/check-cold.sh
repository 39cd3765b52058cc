#!/usr/bin/env bash
# A check of one folder on a cold page cache, side by side with `rhash -r --crc32` of it: the
# caches are dropped before every run, and the runs alternate, so a busy machine or disk slows
# both alike. Measures the first check (no baseline) and the re-check (a baseline of the same
# files). Prints wall-clock medians and each as a ratio to rhash's median.
#
#   bench/check-cold.sh FOLDER [ROUNDS] [NAME=CLI ...]
#
# Without NAME=CLI it builds and measures build/rel/brindlewick-cli; give several (say the main
# branch's program and this one) to compare them in the same run. Needs the right to drop the
# page cache (root, and a writable /proc/sys/vm/drop_caches); it refuses to run without it, since
# a warm cache would measure something else. The folder is only read.
set -euo pipefail
cd "$(dirname "$0")/.."
data=${1:?folder to check}
rounds=${2:-5}
shift $(($# < 2 ? $# : 2))
source bench/paired-lib.sh
need rhash
drop() {
  sync
  echo 3 >/proc/sys/vm/drop_caches
}
if ! (drop) 2>/dev/null; then
  echo "check-cold: cannot drop the page cache here (needs root and a writable" \
    "/proc/sys/vm/drop_caches); a warm-cache comparison is bench/check-paired.sh" >&2
  exit 2
fi
w=${BENCH_DIR:-${TMPDIR:-/tmp}/bw-bench-cold}
mkdir -p "$w"
declare -A cli times
programs "$@"
for n in "${names[@]}"; do
  c=${cli[$n]}
  # No duplicate grouping: it compares equal files byte for byte, which rhash does not.
  fresh_settings "$c" "$w/$n.ini" CHECKDOUBLE 0
  "$c" new "$w/$n-first.wfp" --folder "$data" --all-files --subfolders --force >/dev/null
  "$c" new "$w/$n-again.wfp" --folder "$data" --all-files --subfolders --force >/dev/null
  "$c" --settings "$w/$n.ini" check "$w/$n-again.wfp" --accept >/dev/null 2>&1 || true
done

# Microseconds one run of a command takes on a cold cache. The project and settings files are
# read back in first, so only the folder is cold.
run() {
  drop
  cat "$w"/*.ini "$w"/*.wfp >/dev/null
  micros "$@"
}
for r in $(seq "$rounds"); do
  for n in "${names[@]}"; do
    c=${cli[$n]}
    times[rhash]+=" $(run rhash -r --crc32 "$data")"
    times[$n-first]+=" $(run "$c" --settings "$w/$n.ini" check "$w/$n-first.wfp")"
    times[rhash]+=" $(run rhash -r --crc32 "$data")"
    times[$n-again]+=" $(run "$c" --settings "$w/$n.ini" check "$w/$n-again.wfp")"
  done
  echo "round $r of $rounds done" >&2
done
rhash_table "run (cold cache)" first again
