#!/usr/bin/env bash
# Checks the Debian package in the directory given: its files at their paths, the control data,
# the desktop entry (desktop-file-validate), the MIME entry (update-mime-database), the udev
# rule, the manual pages (man -l) and lintian without errors.
set -uo pipefail
deb=$(ls "$1"/quorlax_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no quorlax_*.deb in $1" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb cannot extract $deb" >&2; exit 1; }
root=$work/root

for exe in quorlax quorlax-cli quorlax-sim; do
  [ -x "$root/usr/bin/$exe" ] || fail "usr/bin/$exe missing or not executable"
done
expected=(
  usr/share/quorlax/quorlax_en.qm
  "usr/share/quorlax/manuals/User Manual for Parameter.pdf"
  "usr/share/quorlax/manuals/平板喷切参数说明.pdf"
  usr/share/quorlax/fonts/fon_en.bin usr/share/quorlax/fonts/fon_hz.bin
  usr/share/quorlax/fonts/NOTICE-newstroke.txt
  usr/share/applications/quorlax.desktop
  usr/share/icons/hicolor/scalable/apps/quorlax.svg
  usr/share/mime/packages/quorlax.xml
  usr/share/inkscape/extensions/quorlax_send.inx usr/share/inkscape/extensions/quorlax_send.py
  usr/lib/udev/rules.d/70-quorlax.rules
  usr/share/man/man1/quorlax.1.gz usr/share/man/man1/quorlax-cli.1.gz
  usr/share/man/man1/quorlax-sim.1.gz
  usr/share/doc/quorlax/copyright usr/share/doc/quorlax/changelog.gz
)
for plot in 10x10 20x20 30x30 40x40 50x50; do
  expected+=("usr/share/quorlax/TestPlt/$plot.plt")
done
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "$f missing"
done
# Nothing the program writes at run time, and nothing beside the programs but programs.
extra=$(find "$root/usr/bin" -type f ! -name quorlax ! -name quorlax-cli ! -name quorlax-sim)
[ -z "$extra" ] || fail "unexpected files in usr/bin: $extra"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorlax ] || fail "Package is $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture $(field Architecture)"
depends=$(field Depends)
for dep in libqt6widgets6 libusb-0.1-4 libc6 qt6-qpa-plugins; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"

desktop=$root/usr/share/applications/quorlax.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -q '^MimeType=.*application/vnd.hp-hpgl;' "$desktop" || fail "desktop entry lacks the HP-GL type"
grep -q '^Exec=quorlax %F$' "$desktop" || fail "desktop entry does not pass files (%F)"

# The MIME entry merged into a database of its own beside the desktop's.
mkdir -p "$work/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$root/usr/share/mime/packages/quorlax.xml" \
  "$work/mime/packages/"
# It notes that the directory is not one the desktop searches; errors in the file are what count.
if ! out=$(update-mime-database "$work/mime" 2>&1) || grep -qiE 'error|warning|invalid' <<<"$out"; then
  fail "update-mime-database: $out"
fi
for glob in plt hpgl hgl hpg; do
  grep -q "^[0-9]*:application/vnd.hp-hpgl:\*\.$glob$" "$work/mime/globs2" || fail "no glob *.$glob"
done
# What the desktop then makes of files: by name, and by content for a file without an ending.
printf 'IN;SP1;PU0,0;PD400,400;' >"$work/plotfile"
printf 'IN;SP1;PU0,0;PD400,400;' >"$work/drawing.hgl"
for f in plotfile drawing.hgl; do
  type=$(XDG_DATA_HOME=/nonexistent XDG_DATA_DIRS=$work gio info -a standard::content-type \
    "$work/$f" | sed -n 's/.*content-type: //p')
  [ "$type" = application/vnd.hp-hpgl ] || fail "$f is taken as '$type'"
done

rule=$root/usr/lib/udev/rules.d/70-quorlax.rules
line=$(grep -v '^#' "$rule" | grep .)
for part in 'SUBSYSTEM=="usb"' 'ATTR{idVendor}=="a728"' 'ATTR{idProduct}=="0707"' 'TAG+="uaccess"'; do
  [[ $line == *"$part"* ]] || fail "udev rule lacks $part"
done
# The tag is turned into access rights by 73-seat-late.rules, which must come later.
[[ "70-quorlax.rules" < "73-seat-late.rules" ]] || fail "udev rule sorts after 73-seat-late"

for page in quorlax quorlax-cli quorlax-sim; do
  gz=$root/usr/share/man/man1/$page.1.gz
  gzip -t "$gz" || fail "$page.1.gz is not gzip"
  # gzip -n: no name and no time stamp in the header, so that builds are reproducible.
  [ "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ')" = 0000000000 ] || fail "$page.1.gz has a name or time"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$gz" 2>/dev/null | grep -q '^NAME' || fail "man $page: no NAME"
done

if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
else
  fail "lintian is not installed (scripts/install-deps)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package ok: $deb"
