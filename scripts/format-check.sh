#!/usr/bin/env bash
# Checks that the C++ sources (src, tests, fuzz, bench) are laid out as .clang-format says.
#
#   scripts/format-check.sh          list the files clang-format would change; fails when there are any
#   scripts/format-check.sh --fix    rewrite those files in place
#
# CLANG_FORMAT names the program (default clang-format, version 14 as on Debian 12: other versions
# lay some constructs out differently).
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
fix=false
case ${1:-} in
  "") ;;
  --fix) fix=true ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

if ! command -v "$clang_format" >/dev/null; then
  echo "format-check: $clang_format not found (scripts/install-deps.sh installs clang-format)" >&2
  exit 1
fi

mapfile -t files < <(find src tests fuzz bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

if $fix; then
  "$clang_format" -i "${files[@]}"
  exit 0
fi

# One clang-format per file, so the report names the files; as many at once as there are cores.
mapfile -t unformatted < <(
  printf '%s\0' "${files[@]}" |
    xargs -0 -n 16 -P "$(nproc)" sh -c \
      'for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$clang_format" |
    sort)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "format-check: ${#unformatted[@]} of ${#files[@]} files differ from .clang-format:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "format-check: 'make format' (scripts/format-check.sh --fix) rewrites them" >&2
  exit 1
fi
echo "format-check: ${#files[@]} files follow .clang-format"
