#!/usr/bin/env bash
# Whole-process comparison of `brindlewick-cli sync` with rsync on the shared corpus:
#  (a) initial synchronisation into an empty target (rule: copy new) against `rsync -a`;
#  (b) after one round of changes (make-corpus.py --mutate), a check and synchronisation with
#      copy new, copy modified and delete, against `rsync -a --delete` and
#      `rsync -a --delete --checksum`, each on its own identical copy of the target.
# Every target is compared with the watched folder afterwards (contents only).
# Usage: bench/compare-sync.sh [PRESET...]        (default: small mixed)
# Environment: BW_CLI=program to use (default: build/release/brindlewick-cli, built with
# `make build`), BENCH_DIR=work folder (default: $TMPDIR/bw-sync-bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${CORPUS_TOOL:-$root/../shared/bench/make-corpus.py}
work=${BENCH_DIR:-${TMPDIR:-/tmp}/bw-sync-bench}
if [ $# -gt 0 ]; then presets=("$@"); else presets=(small mixed); fi

# shellcheck source=bench/sync-bench-lib.sh
source "$root/bench/sync-bench-lib.sh"

for preset in "${presets[@]}"; do
  dir=$work/$preset
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "== $preset: building the corpus" >&2
  python3 "$corpus" "$preset" "$dir/src" --seed 1 >/dev/null
  project=$dir/p.wfp

  # (a) initial synchronisation into empty targets.
  "$cli" --settings "$settings" new "$project" --folder "$dir/src" --all-files --subfolders \
    --target "$dir/bw" --sync-new --force >/dev/null
  warm "$dir/src"
  timed "$preset" initial "brindlewick-cli sync (check + copy)" \
    "$cli" --settings "$settings" sync "$project" --yes
  echo "    $(tail -1 "$work/last.out")" >&2
  warm "$dir/src"
  timed "$preset" initial "rsync -a" rsync -a "$dir/src/" "$dir/rsync/"
  same_contents "$dir/src" "$dir/bw"
  same_contents "$dir/src" "$dir/rsync"

  # (b) one round of changes, then bring each target in step again.
  "$cli" --settings "$settings" new "$project" --folder "$dir/src" --all-files --subfolders \
    --target "$dir/bw" --sync-new --sync-modified --sync-delete --force >/dev/null
  "$cli" --settings "$settings" check "$project" --accept >/dev/null 2>&1 || true
  cp -a "$dir/rsync" "$dir/rsync-checksum"
  python3 "$corpus" --mutate "$dir/src" --seed 1 >/dev/null
  warm "$dir/src"
  timed "$preset" "after mutate" "brindlewick-cli sync (check + sync)" \
    "$cli" --settings "$settings" sync "$project" --yes
  echo "    $(tail -1 "$work/last.out")" >&2
  warm "$dir/src"
  timed "$preset" "after mutate" "rsync -a --delete" rsync -a --delete "$dir/src/" "$dir/rsync/"
  warm "$dir/src"
  timed "$preset" "after mutate" "rsync -a --delete --checksum" \
    rsync -a --delete --checksum "$dir/src/" "$dir/rsync-checksum/"
  same_contents "$dir/src" "$dir/bw"
  same_contents "$dir/src" "$dir/rsync"
  same_contents "$dir/src" "$dir/rsync-checksum"
  rm -rf "$dir"
done

echo
printf '%-8s %-14s %-40s %10s %12s\n' preset scenario tool seconds "max RSS"
while IFS=$'\t' read -r preset scenario label figures; do
  read -r secs _ kb _ <<<"$figures"
  printf '%-8s %-14s %-40s %10s %9s KB\n' "$preset" "$scenario" "$label" "$secs" "$kb"
done <"$results"
