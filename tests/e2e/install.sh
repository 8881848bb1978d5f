#!/usr/bin/env bash
# Installs the build under a prefix of its own, checks that every file is where a Linux desktop
# expects it, and runs the installed program on the sample disc to its end.
#   install.sh BUILD DISC WORKDIR
set -u
build=$1 disc=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
prefix="$work/prefix"
rm -rf "$work"; mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
fails=0
for f in bin/kestrova bin/kestrova-disc libexec/kestrova/kestrova-mdb-reader; do
  [ -x "$prefix/$f" ] && echo "ok   $f" || { echo "FAIL $f is not installed as a program"; fails=$((fails + 1)); }
done
for f in share/kestrova/fonts.conf share/applications/kestrova.desktop libexec/kestrova/libkestrova_webengine.so; do
  [ -f "$prefix/$f" ] && echo "ok   $f" || { echo "FAIL $f is not installed"; fails=$((fails + 1)); }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/kestrova.desktop" && echo "ok   the .desktop file is valid" ||
    fails=$((fails + 1))
fi
# The installed kit reads the disc with the installed helper.
QT_QPA_PLATFORM=offscreen "$prefix/bin/kestrova-disc" check "$disc" >"$work/check.log" 2>&1 &&
  echo "ok   the installed kestrova-disc checks the disc" || { cat "$work/check.log"; fails=$((fails + 1)); }
[ $fails -eq 0 ] || exit 1
exec "$here/drive.sh" "$prefix/bin/kestrova" "$disc" "$work/run" 240
