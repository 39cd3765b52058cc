#!/usr/bin/env bash
# Whole-process comparison: `brindlewick-cli crc` of a page-cached 1 GiB file against
# `cat FILE > /dev/null`. Usage: bench/compare-crc.sh [FILE-FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
make -s build >/dev/null
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }

dir=${1:-${TMPDIR:-/tmp}/bw-bench}
mkdir -p "$dir"
file=$dir/1GiB.bin
if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -ne 1073741824 ]; then
  head -c 1073741824 /dev/urandom > "$file"
fi
cat "$file" > /dev/null  # into the page cache

hyperfine --warmup 2 --runs 10 -N \
  "build/release/brindlewick-cli crc $file" \
  "cat $file" --output=null
