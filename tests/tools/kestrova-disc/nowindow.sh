#!/bin/sh
# The kit links no window of the program: no symbol of a window class (TfrmMain, Tfrmhtml,
# TfrmFirst, ...) is in kestrova-disc.
set -eu
symbols=$(nm -C "$1")
[ -n "$symbols" ] || { echo "FAIL: no symbols in $1"; exit 1; }
if printf '%s\n' "$symbols" | grep -E 'Tfrm[A-Za-z]*::'; then
  echo "FAIL: $1 holds the window symbols above"
  exit 1
fi
echo "$(basename "$1"): $(printf '%s\n' "$symbols" | wc -l) symbols, none of a window"
