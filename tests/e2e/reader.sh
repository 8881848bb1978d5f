#!/usr/bin/env bash
# A reader's whole visit on the sample disc, step by step, each step looked at on the screen:
#   reader.sh PROGRAM DISC WORKDIR
# Screenshots stay in WORKDIR/shots (kept by CI). Checks are mean colours of regions of the
# 800 x 600 composition, never whole images, so fonts and art may change without breaking them.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
session_start "$1" "$2" "$3"

# Steps whose features are still being built are listed here and skipped until they land.
pending=" ${KESTROVA_E2E_PENDING-} "
is_pending() { case "$pending" in *" $1 "*) echo "skip $1 (not built yet)"; return 0;; esac; return 1; }

white="245 245 245"
# The intro plays by itself: its picture (not black, not the preface's crimson) comes up first.
await "intro shows its sunset" intro 500 150 40 40 224 163 135 40 40
# The preface follows without a click.
await "preface on its crimson background" preface 390 580 10 10 212 1 92 20 60
click 390 580
await "a click on the background ends the preface: the browser window" browser 390 580 10 10 12 27 24 16 30

# The catalogue: the first major category expanded, then its first minor category, then a drug.
shot tree0
click 66 108; sleep 1; click 86 131; sleep 1; shot tree1
differs "a category expands" tree0 tree1 60 140 240 200
click 140 154
await "the drug's row is selected" drug 70 145 200 18 56 143 197 30 10
sleep 2; shot drug
differs "caption line shows the drug" tree1 drug 64 490 249 17
differs "its photograph is revealed" tree1 drug 390 120 290 240

click 506 89; sleep 2; shot next
differs "下幅 shows the next drug" drug next 390 120 290 240
differs "下幅 changes the caption" drug next 64 490 249 17
click 546 89; sleep 2; shot last
differs "尾幅 shows the last drug" next last 390 120 290 240
check "zoom box unchecked" last 607 86 10 10 240 240 238 12
click 611 91; sleep 1; shot zoom
check "zoom box checked" zoom 607 86 10 10 190 221 188 24

if ! is_pending pages; then
  # 文字注释: the page in the text pane on the colour of Color.ini.
  click 718 116
  await "文字注释: the page on the colour of Color.ini" annotation 388 400 8 60 246 238 220 10 30
fi

if ! is_pending viewer; then
  # 鉴别要点: the document viewer over the composition; its banner covers the title.
  shot before-viewer
  click 718 192
  await "鉴别要点: the viewer's page" viewer 780 560 10 10 246 238 220 10 30
  differs "the viewer covers the composition's title" before-viewer viewer 40 10 300 60
  move 400 300; sleep 1; shot strip0
  move 2 300; sleep 0.3; move 3 320; sleep 1; shot strip1
  differs "the tree strip widens under the mouse" strip0 strip1 20 200 200 200
  move 400 300; sleep 0.5
  # The last drug is shown, so the step back is the one that moves.
  click 390 53; sleep 2; shot viewer-previous
  differs "上篇 loads the previous drug's page" strip1 viewer-previous 300 100 400 300
  click 470 53; sleep 2; shot viewer-next
  differs "下篇 loads the next one's again" viewer-previous viewer-next 300 100 400 300
  click 630 53
  await "返回 brings the browser window back" returned 390 580 10 10 12 27 24 16 20
fi

if ! is_pending search; then
  search() {  # search LD BH YM: fills the three boxes as a reader types, then Enter.
    # The search pane is up once its Latin box shows white where the picture was.
    click 717 329
    for _ in $(seq 60); do shot pane; match pane 600 140 30 10 255 255 255 6 && break; running || break; sleep 0.5; done
    click 570 146; xdotool key ctrl+a BackSpace; [ -n "$1" ] && xdotool type --delay 40 "$1"
    click 528 202; xdotool key ctrl+a BackSpace; [ -n "$2" ] && xdotool type --delay 40 "$2"
    click 556 258; xdotool key ctrl+a BackSpace; [ -n "$3" ] && xdotool type --delay 40 "$3"
    xdotool key Return; sleep 2
  }
  shot whole
  search Gin "" ""; shot found-latin
  differs "Latin prefix: the tree holds the match only" whole found-latin 60 100 240 370
  search "" 5 ""; shot found-strokes
  differs "stroke count: another match" found-latin found-strokes 390 120 290 240
  # Nested weston reads the X keymap once, so xdotool cannot type characters outside it there.
  if [[ ${E2E_DESKTOP:-bare} != weston-* ]]; then
    search "" "" "黄"; shot found-name
    differs "name prefix: more matches" found-strokes found-name 60 100 240 370
  fi
  search zzz "" ""
  boxes_await -ge 1 && echo "ok   nothing found: the message box" ||
    { echo "FAIL nothing found: no message box"; fails=$((fails + 1)); }
  shot nothing
  xdotool key Return
  boxes_await -eq 0 && echo "ok   Enter dismisses it" || { echo "FAIL the box stays"; fails=$((fails + 1)); }
  search "" "" ""; shot all
  differs "all boxes empty: the whole catalogue again" found-latin all 60 100 240 370
  focus_after_boxes
fi

# 退出: the credits, whose lines scroll up into the picture.
click 716 402
await "退出: the credits' night sky" credits 100 100 100 100 14 20 45 16 30
sleep 3; shot scroll1; sleep 3; shot scroll2
differs "the credit lines scroll" scroll1 scroll2 250 300 300 250
click 700 550
session_finish 30
