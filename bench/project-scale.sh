#!/usr/bin/env bash
# A project of 1,000,000 stored files: `brindlewick-cli show` (open), a save through the engine,
# and the desktop program (offscreen) opening it and switching the display filter.
# Times and peak memory.   bench/project-scale.sh [FILES]
set -euo pipefail
cd "$(dirname "$0")/.."
make -s bench >/dev/null
n=${1:-1000000}
dir=${TMPDIR:-/tmp}/bw-bench/project-scale
mkdir -p "$dir"
project=$dir/p$n.wfp
if [ ! -f "$project" ]; then
  python3 - "$project" "$n" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
head = ("<PROJECT>\r\n<EXPATH></EXPATH>\r\n<FILETYPE></FILETYPE>\r\n<INCSUB>1</INCSUB>\r\n"
        "<LREFRESH></LREFRESH>\r\n<PATH>/srv/data</PATH>\r\n<PRONAME></PRONAME>\r\n"
        "<ABSOLUTEPATH>0</ABSOLUTEPATH>\r\n<ALLFILES>1</ALLFILES>\r\n<RUNNOW>0</RUNNOW>\r\n"
        "</PROJECT>\r\n\r\n<SYNC>\r\n<C_DELETE>0</C_DELETE>\r\n<C_MOD>0</C_MOD>\r\n<C_NEW>1</C_NEW>\r\n"
        "<C_ALLNEW>0</C_ALLNEW>\r\n<C_ONLYNEWER>0</C_ONLYNEWER>\r\n<C_WARNING>0</C_WARNING>\r\n"
        "</SYNC>\r\n\r\n<FILES>\r\n")
with open(path, "w", newline="") as f:
    f.write(head)
    for i in range(n):
        f.write("/srv/data/d%04d/d%04d/file-%07d.jpg|%d|2026-12-05 10:%02d:%02d|%X\r\n"
                % (i % 1000, i % 97, i, i * 37 % 5000000, i % 60, i % 60, (i * 2654435761) & 0xFFFFFFFF))
    f.write("</FILES>")
PY
fi
echo "project: $project ($(du -h "$project" | cut -f1))"
/usr/bin/time -f "show: %e s, peak %M KB" build/release/brindlewick-cli show "$project" >/dev/null
build/release/project_save_bench "$project"
QT_QPA_PLATFORM=offscreen build/release/gui_open_bench "$project" 2>/dev/null
