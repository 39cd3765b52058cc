#!/usr/bin/env bash
# What a synchronisation costs when the target is already mostly in step, on the shared corpus:
#  (a) after one round of changes (make-corpus.py --mutate) plus renames (a share of the files
#      moved to other folders under new names), `sync` with copy new, copy modified and delete:
#      how many files were moved instead of copied, and the time, against `rsync -a --delete` on
#      its own copy of the same target (rsync copies a renamed file again);
#  (b) a copy-all run (rule "copy non-existing files") into a target that is already up to date,
#      against a plain `check` of the same project: it should cost no more than the check.
# Every target is compared with the watched folder afterwards (contents only).
# Usage: bench/sync-trust.sh [PRESET...]        (default: small)
# Environment: BW_CLI=program to use (default: build/release/brindlewick-cli, built with
# `make build`), BENCH_DIR=work folder (default: $TMPDIR/bw-trust-bench), RENAME_SHARE=share of
# files renamed (default: 0.01).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${CORPUS_TOOL:-$root/../shared/bench/make-corpus.py}
work=${BENCH_DIR:-${TMPDIR:-/tmp}/bw-trust-bench}
share=${RENAME_SHARE:-0.01}
if [ $# -gt 0 ]; then presets=("$@"); else presets=(small); fi

# shellcheck source=bench/sync-bench-lib.sh
source "$root/bench/sync-bench-lib.sh"

# Moves a share of the files into other folders under new names (deterministic).
rename_some() {
  python3 - "$1" "$share" <<'PY'
import os, random, sys
root, share = sys.argv[1], float(sys.argv[2])
files, folders = [], []
for d, dirs, names in os.walk(root):
    dirs.sort()
    folders.append(d)
    files += [os.path.join(d, n) for n in sorted(names)]
rng = random.Random(7)
picked = rng.sample(files, max(1, int(len(files) * share)))
for i, path in enumerate(picked):
    folder = folders[rng.randrange(len(folders))]
    os.rename(path, os.path.join(folder, "moved_%06d_%s" % (i, os.path.basename(path))))
print(len(picked))
PY
}

for preset in "${presets[@]}"; do
  dir=$work/$preset
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "== $preset: building the corpus and the two targets" >&2
  python3 "$corpus" "$preset" "$dir/src" --seed 1 >/dev/null
  project=$dir/p.wfp
  "$cli" --settings "$settings" new "$project" --folder "$dir/src" --all-files --subfolders \
    --target "$dir/bw" --sync-new --sync-modified --sync-delete --deletion permanent \
    --force >/dev/null
  "$cli" --settings "$settings" sync "$project" --yes >/dev/null
  "$cli" --settings "$settings" check "$project" --accept >/dev/null 2>&1 || true
  rsync -a "$dir/src/" "$dir/rsync/"

  # (a) changes and renames, then each target in step again.
  python3 "$corpus" --mutate "$dir/src" --seed 1 >/dev/null
  renamed=$(rename_some "$dir/src")
  echo "   renamed $renamed files" >&2
  warm "$dir/src"
  timed "$preset" "mutate + renames" "brindlewick-cli sync" \
    "$cli" --settings "$settings" sync "$project" --yes --allow-mass-delete
  moved=$(grep -c '^moved' "$work/last.out" || true)
  copied=$(grep -c '^copied' "$work/last.out" || true)
  echo "    $(tail -1 "$work/last.out")" >&2
  echo "    moved $moved of $renamed renamed files; copied $copied" >&2
  printf '%s\t%s\t%s\t%s\n' "$preset" "mutate + renames" "moved/renamed" "$moved / $renamed" \
    >>"$results"
  warm "$dir/src"
  timed "$preset" "mutate + renames" "rsync -a --delete" rsync -a --delete "$dir/src/" \
    "$dir/rsync/"
  same_contents "$dir/src" "$dir/bw"
  same_contents "$dir/src" "$dir/rsync"

  # (b) a copy-all run of an up-to-date target against a check. The first copy-all run brings
  # over what (a) left alone (files whose time alone changed); the one timed is the next.
  "$cli" --settings "$settings" new "$project" --folder "$dir/src" --all-files --subfolders \
    --target "$dir/bw" --sync-all --force >/dev/null
  "$cli" --settings "$settings" check "$project" --accept >/dev/null 2>&1 || true
  "$cli" --settings "$settings" sync "$project" --yes >/dev/null
  warm "$dir/src"
  timed "$preset" "copy-all, up to date" "brindlewick-cli check" \
    "$cli" --settings "$settings" check "$project"
  warm "$dir/src"
  timed "$preset" "copy-all, up to date" "brindlewick-cli sync (copy all)" \
    "$cli" --settings "$settings" sync "$project" --yes
  echo "    $(tail -1 "$work/last.out")" >&2
  same_contents "$dir/src" "$dir/bw"
  rm -rf "$dir"
done

echo
printf '%-8s %-22s %-36s %s\n' preset scenario tool figures
while IFS=$'\t' read -r preset scenario label figures; do
  printf '%-8s %-22s %-36s %s\n' "$preset" "$scenario" "$label" "$figures"
done <"$results"
