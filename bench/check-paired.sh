#!/usr/bin/env bash
# A check of one folder side by side with `rhash -r --crc32` of it, alternating run by run, so a
# busy machine slows both alike: the first check (no baseline), the re-check (a baseline of the
# same files) and the quick re-check (nothing changed), each against the rhash runs around it.
# Prints wall-clock medians and each as a ratio to rhash's median.
#
#   bench/check-paired.sh FOLDER [ROUNDS] [NAME=CLI ...]
#
# Without NAME=CLI it builds and measures build/rel/brindlewick-cli; give several (say the main
# branch's program and this one) to compare them in the same run. The folder is only read.
set -euo pipefail
cd "$(dirname "$0")/.."
data=${1:?folder to check}
rounds=${2:-7}
shift $(($# < 2 ? $# : 2))
source bench/paired-lib.sh
need rhash
w=${BENCH_DIR:-${TMPDIR:-/tmp}/bw-bench-paired}
mkdir -p "$w"
declare -A cli times
programs "$@"
for n in "${names[@]}"; do
  c=${cli[$n]}
  # No duplicate grouping: it compares equal files byte for byte, which rhash does not.
  fresh_settings "$c" "$w/$n.ini" CHECKDOUBLE 0
  "$c" new "$w/$n-first.wfp" --folder "$data" --all-files --subfolders --force >/dev/null
  "$c" new "$w/$n-again.wfp" --folder "$data" --all-files --subfolders --force >/dev/null
  "$c" new "$w/$n-quick.wfp" --folder "$data" --all-files --subfolders --quick --force >/dev/null
  "$c" --settings "$w/$n.ini" check "$w/$n-again.wfp" --accept >/dev/null 2>&1 || true
  "$c" --settings "$w/$n.ini" check "$w/$n-quick.wfp" --accept >/dev/null 2>&1 || true
done
sleep 2  # a file written within a second of a check is never trusted
find "$data" -type f -exec cat {} + >/dev/null  # warm the page cache

for _ in $(seq "$rounds"); do
  for n in "${names[@]}"; do
    c=${cli[$n]}
    times[rhash]+=" $(micros rhash -r --crc32 "$data")"
    times[$n-first]+=" $(micros "$c" --settings "$w/$n.ini" check "$w/$n-first.wfp")"
    times[rhash]+=" $(micros rhash -r --crc32 "$data")"
    times[$n-again]+=" $(micros "$c" --settings "$w/$n.ini" check "$w/$n-again.wfp")"
    times[$n-quick]+=" $(micros "$c" --settings "$w/$n.ini" check "$w/$n-quick.wfp" --quick)"
  done
done
rhash_table run first again quick
