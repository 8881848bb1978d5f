#!/usr/bin/env bash
# The program under a window manager (openbox unless E2E_DESKTOP names another) with a sound server, used as a desktop user would:
# each screen minimised and restored, Alt+Tab, the window list watched for the whole run (panels
# that come and go, and a new resolution: workarea.sh).
#   windowmanager.sh PROGRAM DISC WORKDIR
# Screenshots stay in WORKDIR/shots.
set -u
here=$(cd "$(dirname "$0")" && pwd)
export E2E_DESKTOP=${E2E_DESKTOP:-openbox}
source "$here/session.sh"
session_start "$1" "$2" "$3"
# The list exists once the window manager manages a first window.
for _ in $(seq 100); do xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '#' && break; sleep 0.1; done
xprop -root -spy _NET_CLIENT_LIST >"$work/clients.log" 2>&1 &
spy=$!

stage_window() { xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p'; }
iconic() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_HIDDEN; }

# same WHAT NAME1 NAME2 X Y W H: the region looks the same in both shots (within 6 on each channel).
same() {
  local a b; a=$(colour "$2" "$4" "$5" "$6" "$7"); b=$(colour "$3" "$4" "$5" "$6" "$7")
  set -- "$1" $a $b
  if [ $(( $2 - $5 )) -le 6 ] && [ $(( $5 - $2 )) -le 6 ] && [ $(( $3 - $6 )) -le 6 ] &&
     [ $(( $6 - $3 )) -le 6 ] && [ $(( $4 - $7 )) -le 6 ] && [ $(( $7 - $4 )) -le 6 ]; then
    echo "ok   $1 ($2 $3 $4)"
  else echo "FAIL $1: ($2 $3 $4) became ($5 $6 $7)"; fails=$((fails + 1)); fi
}

# minimise_restore NAME: the stage minimised and restored as the window manager does it; shots
# NAME-before and NAME-after; no message box may come of it.
minimise_restore() {
  local w n; w=$(stage_window); shot "$1-before"
  xdotool windowminimize "$w"
  for _ in $(seq 50); do iconic "$w" && break; sleep 0.1; done
  iconic "$w" && echo "ok   $1: minimised" || { echo "FAIL $1: not minimised"; fails=$((fails + 1)); }
  sleep 1
  xdotool windowactivate "$w" 2>/dev/null
  for _ in $(seq 50); do iconic "$w" || break; sleep 0.1; done
  sleep 2; shot "$1-after"
  n=$(box_count)
  [ "$n" -eq 0 ] && echo "ok   $1: restored without a message box" ||
    { echo "FAIL $1: $n message box(es) after restoring"; fails=$((fails + 1)); }
}

await "intro shows its sunset" intro 500 150 40 40 224 163 135 40 40
sleep 1
minimise_restore intro
same "intro: the picture unchanged by a restore" intro-before intro-after 400 100 300 200

await "preface on its crimson background" preface 390 580 10 10 212 1 92 20 60
minimise_restore preface
check "preface: still the preface after a restore" preface-after 390 580 10 10 212 1 92 20
# One window for the program: Alt+Tab leaves the screen on show, never a bare backdrop.
xdotool key alt+Tab; sleep 1; shot alttab
check "Alt+Tab: the preface stays in sight" alttab 390 580 10 10 212 1 92 20
click 390 580

await "the browser window" browser 390 580 10 10 12 27 24 16 30
click 66 108; sleep 1; click 86 131; sleep 1; click 140 154; sleep 3
minimise_restore browser
same "browser: the composition unchanged by a restore" browser-before browser-after 0 0 800 600
# The focus comes back with the window: 下幅 has it, so Space shows the next drug.
xdotool key space
for _ in $(seq 20); do
  shot keyed; [ "$(colour browser-after 390 120 290 240)" != "$(colour keyed 390 120 290 240)" ] && break; sleep 0.5
done
differs "browser: 下幅 keeps the focus through a restore (Space shows the next drug)" browser-after keyed 390 120 290 240
w=$(stage_window)
xprop -id "$w" _NET_WM_STATE | grep -q SKIP_TASKBAR && { echo "FAIL the stage skips the taskbar"; fails=$((fails + 1)); }
focus_after_boxes

click 718 192
await "鉴别要点: the viewer's page" viewer 780 560 10 10 246 238 220 10 30
minimise_restore viewer
same "viewer: its banner still over the composition" viewer-before viewer-after 40 10 300 60
click 630 53
await "返回 brings the browser window back" returned 390 580 10 10 12 27 24 16 20

click 716 402
await "退出: the credits' night sky" credits 100 100 100 100 14 20 45 16 30
sleep 4
minimise_restore credits
# The scroll goes on from where it was and ends with the whole list in the picture (29 s after it
# began); a restore that started it again would carry every line out of the top.
sleep 26; shot scrolled1; sleep 2; shot scrolled2
same "credits: the scroll has ended" scrolled1 scrolled2 250 0 300 600
differs "credits: the lines stand in the picture" credits scrolled2 256 21 261 545
click 700 550
session_finish 30 || true

# The window list: the stage alone from its first appearance to the end (message boxes, transient
# for it, are the only other clients a run may list).
kill $spy 2>/dev/null
# The search's no-match boxes come and go beside the stage, first in every list.
lists=$(sed -n 's/.*# \(.*\)$/\1/p' "$work/clients.log" | grep -v '^$')
ids=$(echo "$lists" | cut -d, -f1 | sort -u)
if [ "$(echo "$ids" | wc -l)" -eq 1 ] && [ -n "$ids" ] && [ "$(echo "$lists" | tail -1)" = "$ids" ]; then
  echo "ok   one window in the window list for the whole run ($ids), message boxes beside it"
else
  echo "FAIL the window list changed:"; cat "$work/clients.log"; fails=$((fails + 1))
fi
echo "$fails failure(s)"
[ $fails -eq 0 ]
