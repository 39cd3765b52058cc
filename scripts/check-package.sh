#!/usr/bin/env bash
# Checks the Debian package as a user gets it (`make package-check`): it holds every file an
# installed Brindlewick needs, its dependencies were read off the programs, the desktop entry and
# the AppStream metadata validate, lintian finds no error, and the programs it unpacks run.
# Usage: scripts/check-package.sh PACKAGE.deb
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb (one package; make package builds it)" >&2
  exit 2
fi
deb=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/..")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

failures=0
fail() {
  echo "check-package: FAILED: $*" >&2
  failures=$((failures + 1))
}
step() { echo "check-package: $*"; }

step "files in $(basename "$deb")"
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
upstream=${version%-*}
for path in \
  usr/bin/brindlewick \
  usr/bin/brindlewick-cli \
  usr/share/applications/brindlewick.desktop \
  usr/share/mime/packages/brindlewick.xml \
  usr/share/icons/hicolor/scalable/apps/brindlewick.svg \
  usr/share/icons/hicolor/48x48/apps/brindlewick.png \
  usr/share/icons/hicolor/128x128/apps/brindlewick.png \
  usr/share/icons/hicolor/256x256/apps/brindlewick.png \
  usr/share/metainfo/example.orvellan.brindlewick.metainfo.xml \
  usr/share/man/man1/brindlewick.1.gz \
  usr/share/man/man1/brindlewick-cli.1.gz \
  usr/share/bash-completion/completions/brindlewick-cli \
  usr/lib/systemd/user/brindlewick-watch@.service \
  usr/share/doc/brindlewick/copyright \
  usr/share/doc/brindlewick/changelog.Debian.gz \
  usr/share/brindlewick/help/index.html; do
  [ -f "$root/$path" ] || fail "the package lacks /$path"
done
# Each PNG is drawn at the size its folder says.
for size in 48 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/brindlewick.png
  [ -f "$png" ] && ! file "$png" | grep -q "PNG image data, $size x $size," &&
    fail "$png is not a ${size}x${size} PNG: $(file -b "$png")"
done

step "dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
echo "  Depends: $depends"
# Read off the programs by dpkg-shlibdeps: the C library, and Qt for the desktop program.
for library in libc6 libqt6widgets6; do
  [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] ||
    fail "Depends does not name $library"
done

step "desktop entry"
desktop-file-validate "$root/usr/share/applications/brindlewick.desktop" ||
  fail "desktop-file-validate"

step "AppStream metadata"
metainfo=$root/usr/share/metainfo/example.orvellan.brindlewick.metainfo.xml
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$newest" = "$upstream" ] ||
  fail "the newest release in the metadata is $newest, the package's version $upstream"
# The screenshots are those of docs/, as published on the web site.
while read -r image; do
  [ -f "$source_dir/docs/$(basename "$image")" ] || fail "screenshot $image is not in docs/"
done < <(grep -o '<image>[^<]*</image>' "$metainfo" | sed -e 's/<[^>]*>//g')

step "bash completion"
bash -n "$root/usr/share/bash-completion/completions/brindlewick-cli" || fail "completion syntax"

step "lintian"
# Errors fail the check; warnings are shown for whoever reads the log.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

step "the unpacked programs"
cli=$root/usr/bin/brindlewick-cli
"$cli" --help >/dev/null || fail "brindlewick-cli --help"
[ "$("$cli" --version)" = "brindlewick-cli $upstream" ] ||
  fail "brindlewick-cli --version says '$("$cli" --version)', not 'brindlewick-cli $upstream'"
gui_help=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/brindlewick" --help 2>/dev/null) ||
  fail "brindlewick --help"
# The desktop program's manual page lists the options its --help lists, and no others.
help_options=$(grep -o -- '--[a-z][a-z-]*' <<<"$gui_help" | sort -u)
page_options=$(zcat "$root/usr/share/man/man1/brindlewick.1.gz" | grep -A1 '^\.TP' |
  sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ "$help_options" = "$page_options" ] ||
  fail "brindlewick(1) lists: $(echo $page_options); brindlewick --help lists: $(echo $help_options)"

if [ "$failures" -ne 0 ]; then
  echo "check-package: $failures check(s) failed" >&2
  exit 1
fi
echo "check-package: $(basename "$deb") passed"
