#!/bin/sh
# Runs one engine test with file permissions enforced, and fails unless that test ran and passed.
#
#   tests/run_with_permissions_enforced.sh ENGINE_TESTS Suite.Name
#
# Root ignores file permissions through CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, so the tests that
# take a permission away skip there. As root this drops both capabilities from the bounding set
# (and the inheritable set), so neither the test program nor a brindlewick-cli it starts can regain
# them; as any other user the permissions hold already. A skip counts as a failure here: this entry
# exists to prove the test ran.
set -eu
tests=$1
name=$2
if [ "$(id -u)" -eq 0 ]; then
  set -- setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search "$tests"
else
  set -- "$tests"
fi
status=0
out=$("$@" --gtest_filter="$name" 2>&1) || status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || exit "$status"
case $out in
  *"[       OK ] $name "*) ;;
  *) echo "$name did not run to a pass" >&2; exit 1 ;;
esac
