# Shared by the side-by-side benchmarks (sourced, not run): the peer they need, the programs to
# compare, their settings, and medians. Sourced from the repository's top folder.

# need TOOL: ends the benchmark with the package to install when TOOL is missing.
need() {
  command -v "$1" >/dev/null || {
    echo "needs $1 (apt-get install -y $1)" >&2
    exit 1
  }
}

# programs NAME=CLI...: fills names (in the given order) and cli[NAME]. Without arguments it
# builds this tree's Release program and compares it alone, as "this". Expects `declare -A cli`.
programs() {
  if [ $# -eq 0 ]; then
    cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF >/dev/null
    cmake --build build/rel --target brindlewick-cli >/dev/null
    set -- "this=$(pwd)/build/rel/brindlewick-cli"
  fi
  names=()
  local arg
  for arg in "$@"; do
    cli[${arg%%=*}]=${arg#*=}
    names+=("${arg%%=*}")
  done
}

# fresh_settings CLI FILE [KEY VALUE]...: the default settings with no HTML report (it would be
# timed too), then the given changes.
fresh_settings() {
  local c=$1 file=$2
  shift 2
  "$c" --settings "$file" settings reset >/dev/null
  "$c" --settings "$file" settings set LOGGING 0 >/dev/null
  while [ $# -ge 2 ]; do
    "$c" --settings "$file" settings set "$1" "$2" >/dev/null
    shift 2
  done
}

# median "N N ...": the middle one of the numbers.
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
