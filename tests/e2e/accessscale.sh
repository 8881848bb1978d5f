#!/usr/bin/env bash
# Under a fractional scale factor (QT_SCALE_FACTOR 1.5 on a 1536 x 1152 screen) assistive tools learn
# where the controls are in the screen's own pixels, as a magnifier that follows the focus needs: the
# extents the bus gives the focused tree row and the focused 下幅 are where the screenshot shows their
# frames (within two pixels).
#   accessscale.sh PROGRAM DISC WORKDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# The composition helpers of session.sh are not used here: they count in whole scale factors.
export QT_SCALE_FACTOR=1.5 E2E_SCREEN=1536x1152
source "$here/atspi.sh"

# at WHAT SHOT EXTENTS: the frame drawn in the focus colour (#003C74) around the node, found in the
# screenshot near the extents the bus gives (X,Y,W,H), lies on them within two pixels.
at() {
  local out
  out=$(/usr/bin/python3 - "$work/shots/$2.png" "$3" <<'PY'
import subprocess, sys
x, y, w, h = map(int, sys.argv[2].split(","))
# Within two pixels of the extents: the buttons stand three apart.
m = 2
x0, y0 = max(x - m, 0), max(y - m, 0)
# The region around the extents, as raw RGB.
raw = subprocess.run(["convert", sys.argv[1], "-crop", "%dx%d+%d+%d" % (w + 2 * m, h + 2 * m, x0, y0),
                      "+repage", "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
rw = w + 2 * m
found = [(i % rw + x0, i // rw + y0) for i in range(len(raw) // 3)
         if abs(raw[3 * i] - 0x00) + abs(raw[3 * i + 1] - 0x3C) + abs(raw[3 * i + 2] - 0x74) < 48]
if not found:
    print("no frame near %d,%d,%d,%d" % (x, y, w, h)); sys.exit(1)
l, t = min(p[0] for p in found), min(p[1] for p in found)
r, b = max(p[0] for p in found) + 1, max(p[1] for p in found) + 1
d = max(abs(l - x), abs(t - y), abs(r - (x + w)), abs(b - (y + h)))
print("frame %d,%d,%d,%d on screen, extents %d,%d,%d,%d: %d px apart" % (l, t, r - l, b - t, x, y, w, h, d))
sys.exit(0 if d <= 2 else 1)
PY
  ) && echo "ok   $1: $out" || { echo "FAIL $1: $out"; fails=$((fails + 1)); }
}
extents() { probe focus | awk -F'\t' '{ print $NF }'; }

for _ in $(seq 120); do probe focus | grep -q '^image	序言' && break; sleep 0.5; done
bus "the preface has the focus" focus '^image	序言	'
key Return
bus "Enter ends the preface: the browser window" showing '^dialog	中药材图鉴	'
tab_to "(tree|table cell)" "[^	]+"
key Down Up; sleep 1
bus "a row of the tree has the focus" focus '^table cell	'
shot tree-row
at "the focused tree row" tree-row "$(extents)"
key Right Down Right Down Return; sleep 2
bus "Enter on a drug: the focus on 下幅" focus '^push button	下幅	'
shot button
at "下幅" button "$(extents)"
tab_to "push button" 退出
key Return; sleep 3; key Escape
session_finish 30
