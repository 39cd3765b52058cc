#!/usr/bin/env bash
# Installs the Debian packages Brindlewick needs to build, test and run.
# Returns at once when everything is already present.
set -euo pipefail

packages=(
  # libclang-rt-14-dev: clang's AddressSanitizer, UndefinedBehaviorSanitizer, ThreadSanitizer and
  # libFuzzer runtimes (GCC's come with g++).
  g++ clang libclang-rt-14-dev make cmake ninja-build pkg-config python3
  ccache  # the builds reuse unchanged objects (CMAKE_*_COMPILER_LAUNCHER)
  clang-format clang-tidy
  util-linux  # setpriv: the permission tests drop root's file-permission override
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libisal-dev libcli11-dev nlohmann-json3-dev
  liburing-dev  # optional: without it a check reads one system call at a time
  xvfb xauth
  # The Debian package (`make package`) and its check: dpkg-shlibdeps reads the dependencies off
  # the programs (and `file` finds them), rsvg-convert draws the PNG icons, and the validators.
  dpkg-dev file librsvg2-bin desktop-file-utils appstream lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
