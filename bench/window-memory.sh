#!/usr/bin/env bash
# Peak memory of a synchronisation into an empty target, by the command line and by the desktop
# program (offscreen: open, scan, the dialog's plan, the run), on FILES tiny files (100,000 by
# default) in FILES/100 folders, for a project whose baseline holds them all (accepted before, so
# the scan is a re-check). Prints both peaks and the window's as a ratio to the CLI's.
#   bench/window-memory.sh [FILES]
set -euo pipefail
cd "$(dirname "$0")/.."
make -s bench >/dev/null
n=${1:-100000}
corpus=${CORPUS_TOOL:-$(pwd)/../shared/bench/make-corpus.py}
w=${BENCH_DIR:-${TMPDIR:-/tmp}/bw-bench}/window-memory
mkdir -p "$w"
data=$w/data-$n
if [ ! -d "$data" ]; then
  python3 "$corpus" tiny "$data" --files "$n" --dirs $((n / 100)) >/dev/null
fi
cli=build/release/brindlewick-cli
settings=$w/setting.ini
rm -f "$settings"
"$cli" --settings "$settings" settings show >/dev/null 2>&1 || true
for who in cli window; do
  rm -rf "$w/target-$who"
  "$cli" --settings "$settings" new "$w/$who.wfp" --folder "$data" --all-files --subfolders \
    --target "$w/target-$who" --sync-new --sync-all --force >/dev/null
  "$cli" --settings "$settings" check --accept "$w/$who.wfp" >/dev/null || true
done
sync
/usr/bin/time -f "%M" -o "$w/cli.kb" "$cli" --settings "$settings" sync "$w/cli.wfp" --yes >/dev/null
cli_kb=$(cat "$w/cli.kb")
echo "brindlewick-cli sync: peak $cli_kb KB"
sync
QT_QPA_PLATFORM=offscreen build/release/gui_sync_bench "$w/window.wfp" 2>/dev/null | tee "$w/window.txt"
window_kb=$(awk '/^sync /{print $(NF-1)}' "$w/window.txt")
echo "window over open + scan + preview + sync: peak $window_kb KB, $(bc -l <<<"scale=2; $window_kb / $cli_kb") x the CLI's sync"
