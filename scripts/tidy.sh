#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the engine and the command-line program; fails
# on any finding. Extra arguments go to run-clang-tidy (-fix, a narrower file pattern, ...).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/tidy
# Configuring is enough: clang-tidy needs only the compile commands, and the engine no Qt.
cmake -S . -B "$build" -G Ninja --no-warn-unused-cli -DCMAKE_CXX_COMPILER=clang++ \
  -DBW_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DBW_TESTS=OFF -DBW_BENCH=OFF >/dev/null
# run-clang-tidy 14 has no -warnings-as-errors and always colours its output; a finding is a line
# "file:line:col: warning: ..." once the colours are gone.
log=$build/tidy.log
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$@" \
  '/src/(storage|project|sync|report|text|platform|app/cli)/' 2>&1 |
  sed -u 's/\x1b\[[0-9;]*m//g' | tee "$log"
findings=$(grep -cE '^/[^:]+:[0-9]+:[0-9]+: (warning|error): ' "$log" || true)
if [ "$findings" -gt 0 ]; then
  echo "tidy: $findings findings (all in $log)" >&2
  exit 1
fi
echo "tidy: clean"
