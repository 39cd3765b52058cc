# Shared by the synchronisation benchmarks (sourced, not run): installs rsync and time where it
# may, finds or builds the program ($cli), makes its settings ($settings, no HTML report) and the
# results file ($results) in $work, and defines timed, warm and same_contents.
# Expects $root (the repository) and $work (the work folder) to be set.
missing=()
command -v rsync >/dev/null || missing+=(rsync)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "needs: ${missing[*]} (apt-get install ${missing[*]})" >&2
    exit 1
  fi
fi

cli=${BW_CLI:-}
if [ -z "$cli" ]; then
  make -s -C "$root" build >/dev/null
  cli=$root/build/release/brindlewick-cli
fi
[ -x "$cli" ] || { echo "no program at $cli" >&2; exit 1; }

mkdir -p "$work"
settings=$work/setting.ini
"$cli" --settings "$settings" settings set LOGGING 0 >/dev/null  # no HTML report in the timing
results=$work/results.tsv
: >"$results"

# timed LABEL PRESET SCENARIO COMMAND... : runs COMMAND once under /usr/bin/time.
timed() {
  local preset=$1 scenario=$2 label=$3
  shift 3
  local out=$work/last.out
  /usr/bin/time -f "%e s %M KB" -o "$work/time.txt" "$@" >"$out" 2>"$work/last.err" || {
    local rc=$?
    # brindlewick-cli exits 1 when some action was skipped; anything else is a failure.
    if [ $rc -ne 1 ]; then
      echo "$label failed with status $rc:" >&2
      tail -5 "$work/last.err" >&2
      exit 1
    fi
  }
  local figures
  figures=$(tail -1 "$work/time.txt")
  printf '%s\t%s\t%s\t%s\n' "$preset" "$scenario" "$label" "$figures" >>"$results"
  printf '  %-22s %-44s %s\n' "$scenario" "$label" "$figures" >&2
}

# Reads every file once, so every tool starts with the same warm page cache.
warm() { find "$1" -type f -exec cat {} + >/dev/null; }

same_contents() {
  if ! diff -rq "$1" "$2" >/dev/null; then
    echo "MISMATCH: $2 differs from $1" >&2
    exit 1
  fi
}

