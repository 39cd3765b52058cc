#!/usr/bin/env bash
# Synchronisation side by side with rsync, alternating run by run (and which of the two goes
# first), so a busy machine slows both alike; wall-clock medians and each as a ratio to rsync's:
#  (a) initial: `sync` (check + copy, rule copy new) of FOLDER into an empty target against
#      `rsync -a` into an empty one;
#  (b) incremental: after one `make-corpus.py --mutate` round of a copy of FOLDER, `sync --quick`
#      (the quick check trusts what the last accepted check saw unchanged; rules copy new, copy
#      modified, delete permanently) against `rsync -a --delete` of the same round. Every round
#      starts from targets in step and an accepted quick check, and mutates with its own round.
# Each timed run starts with the disk written out (`sync`), so no run pays for the one before,
# and the programs take turns going first. Processor seconds are shown too: on a busy machine
# they say more than the wall clock.
# Both targets are compared with their source after the last round.
#
#   bench/sync-paired.sh FOLDER [ROUNDS] [NAME=CLI ...]
#
# Without NAME=CLI it builds and measures build/rel/brindlewick-cli; give several (say the main
# branch's program and this one) to compare them in the same run. FOLDER is only read.
# Environment: BENCH_DIR=work folder (default: $TMPDIR/bw-sync-paired), CORPUS_TOOL,
# ONLY=initial|incremental to run one of the two.
set -euo pipefail
cd "$(dirname "$0")/.."
data=$(cd "${1:?folder to synchronise}" && pwd)
rounds=${2:-5}
shift $(($# < 2 ? $# : 2))
corpus=${CORPUS_TOOL:-$(pwd)/../shared/bench/make-corpus.py}
source bench/paired-lib.sh
need rsync
w=${BENCH_DIR:-${TMPDIR:-/tmp}/bw-sync-paired}
rm -rf "$w"
mkdir -p "$w"
declare -A cli times rss cpu
programs "$@"
for n in "${names[@]}"; do
  fresh_settings "${cli[$n]}" "$w/$n.ini"
done

# run KEY COMMAND...: one run of a command after writing the disk out; its wall seconds, peak
# memory and processor seconds (user + system) go to times[KEY], rss[KEY] and cpu[KEY]. Its exit status is not judged (some skipped: 1), but a
# status above 1 ends the benchmark.
run() {
  local key=$1 rc=0
  shift
  sync
  /usr/bin/time -f "%e %M %U %S" -o "$w/time.txt" "$@" >"$w/last.out" 2>"$w/last.err" || rc=$?
  if [ $rc -gt 1 ]; then
    echo "$key failed with status $rc:" >&2
    tail -5 "$w/last.err" >&2
    exit 1
  fi
  read -r secs kb user system <"$w/time.txt"
  times[$key]+=" $secs"
  rss[$key]+=" $kb"
  cpu[$key]+=" $(bc -l <<<"$user + $system")"
  printf '  %-24s %8s s %10s KB %8s s cpu\n' "$key" "$secs" "$kb" "$(bc -l <<<"$user + $system")" >&2
}
# The programs' names, starting with a different one each round (rsync takes turns by itself).
rotated() {
  local k=$(($1 % ${#names[@]}))
  echo "${names[@]:k}" "${names[@]:0:k}"
}
same_contents() { diff -rq "$1" "$2" >/dev/null || { echo "MISMATCH: $2 differs from $1" >&2; exit 1; }; }
warm() { find "$1" -type f -exec cat {} + >/dev/null; }

if [ "${ONLY:-initial}" = initial ]; then
  for n in "${names[@]}"; do
    "${cli[$n]}" new "$w/$n-initial.wfp" --folder "$data" --all-files --subfolders \
      --target "$w/$n-initial" --sync-new --force >/dev/null
  done
  warm "$data"
  for r in $(seq "$rounds"); do
    rm -rf "$w/rsync-initial"
    for n in "${names[@]}"; do rm -rf "$w/$n-initial"; done
    # Odd rounds start with rsync, even ones with ours.
    [ $((r % 2)) -eq 1 ] && run rsync-initial rsync -a "$data/" "$w/rsync-initial/"
    for n in $(rotated "$r"); do
      run "$n-initial" "${cli[$n]}" --settings "$w/$n.ini" sync "$w/$n-initial.wfp" --yes
    done
    [ $((r % 2)) -eq 0 ] && run rsync-initial rsync -a "$data/" "$w/rsync-initial/"
    echo "initial round $r done" >&2
  done
  same_contents "$data" "$w/rsync-initial"
  for n in "${names[@]}"; do
    same_contents "$data" "$w/$n-initial"
    rm -rf "$w/$n-initial"
  done
  rm -rf "$w/rsync-initial"
fi

if [ "${ONLY:-incremental}" = incremental ]; then
  cp -a "$data" "$w/src"
  rsync -a "$w/src/" "$w/rsync-incremental/"
  for n in "${names[@]}"; do
    c=${cli[$n]}
    "$c" new "$w/$n-incr.wfp" --folder "$w/src" --all-files --subfolders --quick \
      --target "$w/$n-incr" --sync-new --sync-modified --sync-delete --deletion permanent \
      --force >/dev/null
    "$c" --settings "$w/$n.ini" sync "$w/$n-incr.wfp" --yes >/dev/null
    "$c" --settings "$w/$n.ini" check "$w/$n-incr.wfp" --quick --accept >/dev/null 2>&1 || true
  done
  for r in $(seq "$rounds"); do
    python3 "$corpus" --mutate "$w/src" --seed 1 --round "$r" >/dev/null
    sleep 2  # a file written within a second of a check is never trusted; let the last ones age
    warm "$w/src"
    [ $((r % 2)) -eq 1 ] &&
      run rsync-incremental rsync -a --delete "$w/src/" "$w/rsync-incremental/"
    for n in $(rotated "$r"); do
      run "$n-incremental" "${cli[$n]}" --settings "$w/$n.ini" sync "$w/$n-incr.wfp" --yes --quick
    done
    [ $((r % 2)) -eq 0 ] &&
      run rsync-incremental rsync -a --delete "$w/src/" "$w/rsync-incremental/"
    for n in "${names[@]}"; do
      "${cli[$n]}" --settings "$w/$n.ini" check "$w/$n-incr.wfp" --quick --accept >/dev/null 2>&1 ||
        true
    done
    echo "incremental round $r done" >&2
  done
  same_contents "$w/src" "$w/rsync-incremental"
  for n in "${names[@]}"; do same_contents "$w/src" "$w/$n-incr"; done
fi

printf "%-28s %10s %10s %12s %10s %10s\n" run seconds "x rsync" "max RSS KB" "cpu s" "x rsync"
for k in initial incremental; do
  [ -n "${times[rsync-$k]:-}" ] || continue
  base=$(median "${times[rsync-$k]}")
  cpu_base=$(median "${cpu[rsync-$k]}")
  printf "%-28s %10.2f %10s %12s %10.2f\n" "rsync $k" "$base" "" "$(median "${rss[rsync-$k]}")" \
    "$cpu_base"
  for n in "${names[@]}"; do
    m=$(median "${times[$n-$k]}")
    c=$(median "${cpu[$n-$k]}")
    printf "%-28s %10.2f %10.3f %12s %10.2f %10.3f\n" "$n $k" "$m" "$(bc -l <<<"$m / $base")" \
      "$(median "${rss[$n-$k]}")" "$c" "$(bc -l <<<"$c / $cpu_base")"
  done
done
echo "($rounds rounds each; times: ${times[*]})" >&2
