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

# micros COMMAND...: the microseconds one run takes; its exit status is not judged (a check that
# finds changes exits 1).
micros() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

# rhash_table TITLE KIND...: the median of times[rhash] and of times[NAME-KIND] for each program
# and kind (microseconds), in seconds and as a ratio to rhash's.
rhash_table() {
  local title=$1 n k m rhash_median
  shift
  rhash_median=$(median "${times[rhash]}")
  printf "%-24s %10s %8s\n" "$title" seconds "x rhash"
  printf "%-24s %10.3f\n" "rhash -r --crc32" "$(bc -l <<<"$rhash_median / 1000000")"
  for n in "${names[@]}"; do
    for k in "$@"; do
      m=$(median "${times[$n-$k]}")
      printf "%-24s %10.3f %8.3f\n" "$n $k" "$(bc -l <<<"$m / 1000000")" \
        "$(bc -l <<<"$m / $rhash_median")"
    done
  done
}
