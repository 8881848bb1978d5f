#!/usr/bin/env bash
# The whole visit by the keyboard alone, each step looked at on the screen and on the accessibility
# bus (at-spi2, read by atspi_probe.py) as a screen reader would meet it:
#   access.sh PROGRAM DISC WORKDIR
# The run has a session bus of its own, which the program, the accessibility bus and the probe share;
# screenshots stay in WORKDIR/shots.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/atspi.sh"

# contrast NAME X1 Y1 X2 Y2: the contrast ratio between two pixels of the composition in shot NAME.
contrast() {
  local a b
  a=$(colour "$1" "$2" "$3"); b=$(colour "$1" "$4" "$5")
  /usr/bin/python3 - "$a" "$b" <<'PY'
import sys
def lum(c):
    v = []
    for x in map(int, c.split()):
        x /= 255
        v.append(x / 12.92 if x <= 0.03928 else ((x + 0.055) / 1.055) ** 2.4)
    return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]
a, b = sorted((lum(sys.argv[1]), lum(sys.argv[2])), reverse=True)
print("%.2f" % ((a + 0.05) / (b + 0.05)))
PY
}
# mark WHAT NAME X1 Y1 X2 Y2: a focus mark's pixel against the pixel beside it, at least 3:1.
mark() {
  local r; r=$(contrast "$2" "$3" "$4" "$5" "$6")
  if awk -v r="$r" 'BEGIN { exit !(r >= 3) }'; then echo "ok   focus mark of $1: $r:1"
  else echo "FAIL focus mark of $1: $r:1 ($(colour "$2" "$3" "$4") on $(colour "$2" "$5" "$6"))"; fails=$((fails + 1)); fi
}

await "the preface on its crimson background" preface 390 580 10 10 212 1 92 20 60
bus "the preface's text is on the focused picture column" focus '^image	序言	.*中药材'
all_named preface
key Return
await "Enter ends the preface: the browser window" browser 390 580 10 10 12 27 24 16 30
bus "the browser window is named after its purpose" showing '^dialog	中药材图鉴	'
bus "the zoom box is a check box, unchecked" find "check box" 缩放 '^check box	缩放		(focusable|focused|showing|visible|,)*	'
bus "the side menu is five push buttons" showing '^push button	退出	'
all_named "browser window"

# A drug by the keys: into the tree, open the first category and its first group, Enter on a drug.
shot tree0
tab_to "(tree|table cell)" "[^	]+"
shot tree-focus
# The current row's frame (the first row, at the top of the tree) against the tree's white.
mark "the tree's current row" tree-focus 200 97 200 100
key Right Down Right Down
bus "the tree's rows say their level" focus '^table cell	[^	]+	药名，第 3 级'
drug=$(probe focus | cut -f2)
key Return
sleep 2; shot drug
differs "Enter on a drug shows its photograph" tree0 drug 390 120 290 240
differs "and its caption line" tree0 drug 64 490 249 17
bus "the caption line says the drug shown" showing "^label	[^	]*--$drug	"
bus "the focus is on 下幅" focus "^push button	下幅	"
bus "下幅 says the drug shown" find "push button" 下幅 "^push button	下幅	.*--$drug"
bus "the photograph is named after the drug" showing "^image	$drug	"
# 下幅's focus mark: its inner ring against the face just inside the frame.
mark 下幅 drug 489 89 488 89
# 下幅 shows the next drug and the tree's row follows it; the focus stays on the button.
key space
for _ in $(seq 20); do
  next=$(probe showing | awk -F'\t' '$1 == "label" && $2 ~ /--/ { print $2; exit }')
  [ "${next##*--}" != "$drug" ] && break; sleep 0.5
done
if [ -n "$next" ] && [ "${next##*--}" != "$drug" ]; then echo "ok   下幅 shows the next drug: ${next##*--}"
else echo "FAIL 下幅 shows no next drug (caption: $next)"; fails=$((fails + 1)); fi
sleep 1
bus "the tree follows without the focus, which stays on 下幅" focus "^push button	下幅	"
# The zoom box by the keys: its state on the bus.
tab_to "check box" 缩放
shot zoom-focus
mark 缩放 zoom-focus 607 91 609 91
key space
bus "Space checks the zoom box" find "check box" 缩放 '	[a-z,]*checked'

tab_to "push button" 文字注释
shot menu-focus
mark 文字注释 menu-focus 708 100 708 60
key Return
await "文字注释 by Enter: the page on the colour of Color.ini" annotation 388 400 8 60 246 238 220 10 30
bus "the text pane is named after the page and holds its text" showing '^frame	[^	]+	.{40,}'
page_title=$(probe showing | awk -F'\t' '$1 == "frame" && length($3) > 40 { print $2; exit }')
echo "     the text pane: $page_title"

# Back into the page: the pane's frame marks the focus there.
for i in $(seq 10); do probe focus | grep -q '^document web' && break; key shift+Tab; done
sleep 0.5; shot pane-focus
mark "the text pane" pane-focus 500 113 500 118
tab_to "push button" 文字注释
key Tab
bus "鉴别要点 next in the tab order" focus '^push button	鉴别要点	'
key space
await "Space on 鉴别要点: the viewer's page" viewer 780 560 10 10 246 238 220 10 30
bus "the viewer is named after its purpose" showing '^dialog	文档浏览	'
all_named viewer
if probe showing | grep -Eq '^push button	(首幅|下幅|尾幅)	'; then
  echo "FAIL bus: the browser window's controls under the viewer are showing"; fails=$((fails + 1))
else echo "ok   bus: nothing under the viewer is showing"; fi
shot strip0
tab_to "(tree|table cell)" "[^	]+"
sleep 0.5; shot strip1
differs "the tree strip widens on keyboard focus" strip0 strip1 20 200 200 200
key Tab; sleep 0.5; shot strip2
differs "and narrows when the focus leaves" strip1 strip2 20 200 200 200
tab_to "push button" 返回
key Return
await "返回 brings the browser window back" returned 390 580 10 10 12 27 24 16 20
bus "the browser window is back on the bus" showing '^dialog	中药材图鉴	'

tab_to "push button" 查询
key Return; sleep 1; shot search
tab_to text 拉丁
all_named "search view"
key ctrl+a BackSpace; xdotool type --delay 40 Gin; key Return; sleep 2; shot found
differs "a Latin prefix: the tree holds the matches only" search found 60 100 240 370
bus "the photograph of the match is shown and named" showing '^image	[^	图]+	'
# A match shows the picture view: 查询 again for the next search.
tab_to "push button" 查询
key Return; sleep 1
tab_to text 拉丁
key ctrl+a BackSpace; xdotool type --delay 40 zzz; key Return
boxes_await -ge 1 && echo "ok   nothing found: the message box" ||
  { echo "FAIL nothing found: no message box"; fails=$((fails + 1)); }
bus "the box is an alert" showing '^alert	'
probe showing | grep -E '^(alert|label|push button)	' | head -4 | sed 's/^/     box: /'
key Return
boxes_await -eq 0 && echo "ok   Enter dismisses it" || { echo "FAIL the box stays"; fails=$((fails + 1)); }
# Without a window manager the X server may leave the keyboard with no window once the box has gone;
# the program's own window is then given it, as a window manager would.
sleep 1; before_tab=$(wc -l <"$work/focus.log"); key Tab; sleep 1
if [ "$(wc -l <"$work/focus.log")" = "$before_tab" ]; then
  echo "note the keyboard did not come back to the window after the box: given to it"
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do xdotool windowfocus "$w" 2>/dev/null; done
fi

tab_to "push button" 退出
key Return
await "退出 by Enter: the credits' night sky" credits 100 100 100 100 14 20 45 16 30
bus "the credits' lines are on the focused picture" focus '^image	片尾：制作人员	.*程序设计'
sleep 2; key Escape
session_finish 30
