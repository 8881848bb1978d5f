#!/usr/bin/env bash
# The work area changing under the program as a desktop changes it: panels that come and go, and a
# new resolution (RandR, as xrandr sets it), with the browser window on show and then with the
# viewer over it. Each time the composition must lie in the middle of the new work area, pixel for
# pixel as it was, with the viewer exactly over it, and both must come back when the change is undone.
# The window manager taking the stage's maximised or full-screen state away (its menu, a key,
# wmctrl), or sizing it down: within a second the composition is whole and centred again.
# E2E_MONITORS=1: two monitors side by side instead (RandR, as xrandr --setmonitor makes them),
# removed and added again, and the primary one changed: the stage is on the primary one.
#   workarea.sh PROGRAM DISC WORKDIR XDESK
# E2E_DESKTOP: openbox (the default) or bare, the X server alone (no panels there: nobody keeps a
# panel's place free without a window manager; only the new resolution), or weston-desktop (the
# state taken away only; E2E_CLIENT as in session.sh). Screenshots stay in WORKDIR/shots.
set -u
here=$(cd "$(dirname "$0")" && pwd)
export E2E_DESKTOP=${E2E_DESKTOP:-openbox}
[[ $E2E_DESKTOP == weston-* ]] || export E2E_SCREEN=1280x960
[ "${E2E_MONITORS:-0}" = 1 ] && export E2E_SCREEN=2048x768
source "$here/session.sh"
xdesk=$4
# monitors_on PRIMARY: the two monitors, left or right the primary one, until $mon is ended.
monitors_on() {
  "$xdesk" monitors "$1" 600 >"$work/monitors.log" 2>&1 &
  mon=$!
  for _ in $(seq 50); do grep -q monitors "$work/monitors.log" && return; sleep 0.1; done
  echo "FAIL no monitors: $(cat "$work/monitors.log")"; fails=$((fails + 1))
}
monitors_off() { kill "$mon"; wait "$mon"; }
# The program starts with both monitors there.
[ "${E2E_MONITORS:-0}" = 1 ] && session_before() { monitors_on left; }
session_start "$1" "$2" "$3"

# area L T W H: the work area is now that; the composition's place (for click and colour) follows.
area() { al=$1 at=$2 aw=$3 ah=$4 ox=$(($1 + ($3 - 800) / 2)) oy=$(($2 + ($4 - 600) / 2)); }
# Below weston's panel; its pointer, drawn into the picture, rests right of the composition.
if [[ $E2E_DESKTOP == weston-* ]]; then area 0 32 1024 736; else area 0 0 1280 960; fi
[ "${E2E_MONITORS:-0}" = 1 ] && area 0 0 1024 768

# bounds NAME: the one block of what is not black within the work area, as WxH+X+Y.
bounds() {
  local w=$aw; [[ $E2E_DESKTOP == weston-* ]] && w=$((aw - 64))
  convert "$work/shots/$1.png" -crop "${w}x${ah}+${al}+${at}" -fuzz 2% -trim -format '%wx%h%X%Y' info: 2>/dev/null
}
# differing REF NAME W H: how many pixels of the composition (W x H) in shot NAME differ from REF's,
# where the composition lay in REF (rx, ry).
differing() {
  convert "$work/shots/$1.png" -crop "$3x$4+$rx+$ry" +repage "$work/a.png"
  convert "$work/shots/$2.png" -crop "$3x$4+$ox+$oy" +repage "$work/b.png"
  compare -metric AE -fuzz 2% "$work/a.png" "$work/b.png" null: 2>&1
}
# placed WHAT REF NAME W H [TRIES]: shots (TRIES, 40 unless given, half a second apart) until
# nothing but a W x H block shows in the work area, at the composition's place, and it is the
# composition of REF pixel for pixel (a move by one pixel alone changes tens of thousands).
placed() {
  local want="${4}x${5}+${ox}+${oy}" got n
  for _ in $(seq "${6:-40}"); do
    shot "$3"; got=$(bounds "$3"); n=$(differing "$2" "$3" "$4" "$5")
    [ "$got" = "$want" ] && [ "${n%%.*}" -le 100 ] 2>/dev/null && { echo "ok   $1 ($got, $n pixels differ)"; return; }
    running || break
    sleep 0.5
  done
  echo "FAIL $1: the work area ${aw}x${ah}+${al}+${at} shows $got, expected $want; $n pixels differ from $2"
  fails=$((fails + 1))
}
# reference NAME W H: the composition as it is now, kept to compare the moved ones with.
reference() { shot "$1"; rx=$ox ry=$oy; ref=$1; echo "     $1: $(bounds "$1")"; }

workarea() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p'; }
await_workarea() {
  for _ in $(seq 50); do [ "$(workarea)" = "$1" ] && return; sleep 0.1; done
  echo "FAIL the window manager's work area is ($(workarea)), expected ($1)"; fails=$((fails + 1))
}

# stage_window: the stage's X window, the widest titled Kestrova, on the server the program uses.
stage_window() {
  local x
  for x in $(DISPLAY=${client_display:-$DISPLAY} xdotool search --name '^Kestrova$' 2>/dev/null); do
    DISPLAY=${client_display:-$DISPLAY} xdotool getwindowgeometry "$x" 2>/dev/null | sed -n "s/.*Geometry: \([0-9]*\)x.*/\1 $x/p"
  done | sort -n | tail -1 | cut -d' ' -f2
}
# taken WHAT W H: the window manager takes the stage's state away, as its menu or a user's key
# does (on X the EWMH request wmctrl sends: the maximised state, then the full-screen one), and
# sizes it down (xdotool windowsize): a second later, and a second after that, the composition is
# whole and in the middle of the work area, pixel for pixel.
taken() {
  local how win
  if [ "${E2E_DESKTOP}/${E2E_CLIENT:-wayland}" = weston-desktop/wayland ]; then
    # Weston's own key for maximising and back, twice: the second after the state came back.
    for how in 1 2; do
      xdotool key super+shift+m; sleep 1
      placed "$1: weston's maximise key ($how): whole and centred within a second" "$ref" "$1-key$how" "$2" "$3" 1
    done
    return
  fi
  local n=0
  for how in remove:maximized_vert,maximized_horz remove:fullscreen size:512x384; do
    n=$((n + 1))
    win=$(stage_window)
    if [ "${how%%:*}" = size ]; then
      local size=${how#*:}
      DISPLAY=${client_display:-$DISPLAY} xdotool windowsize "$win" "${size%x*}" "${size#*x}" 2>/dev/null
    else
      DISPLAY=${client_display:-$DISPLAY} "$xdesk" state remove "${how#*:}" "$win" >/dev/null
    fi
    sleep 1
    placed "$1: ${how/:/ } by the window manager: whole and centred within a second" "$ref" "$1-taken$n" "$2" "$3" 1
    sleep 1
    placed "$1: ${how/:/ }: and it stays so" "$ref" "$1-taken$n-after" "$2" "$3" 1
  done
}

# panels WHAT W H: a panel at the left and one at the top come, the composition moves into the
# middle of what is left, and goes back when they leave.
panels() {
  "$xdesk" dock left 160 60 >"$work/dock-left.log" 2>&1 &
  local left=$!
  "$xdesk" dock top 60 60 >"$work/dock-top.log" 2>&1 &
  local top=$!
  await_workarea "160 60 1120 900"
  area 160 60 1120 900
  placed "$1: in the middle of the work area beside the panels" "$ref" "$1-panels" "$2" "$3"
  # The panels are in sight: the stage keeps off them.
  check "$1: the left panel in sight" "$1-panels" $((-ox)) $((60 - oy)) 160 900 128 128 128 2
  check "$1: the top panel in sight" "$1-panels" $((-ox)) $((-oy)) 1280 60 128 128 128 2
  # Beside panels the stage is maximised, not full-screen.
  taken "$1 beside the panels" "$2" "$3"
  kill $left $top; wait $left $top
  await_workarea "0 0 1280 960"
  area 0 0 1280 960
  placed "$1: back in the middle of the screen once the panels leave" "$ref" "$1-nopanels" "$2" "$3"
}

# resolution WHAT W H: the screen goes to 1024 x 768 and back.
resolution() {
  "$xdesk" screen 1024 768 60 >"$work/screen.log" 2>&1 &
  local screen=$!
  for _ in $(seq 50); do grep -q resized "$work/screen.log" && break; sleep 0.1; done
  area 0 0 1024 768
  placed "$1: in the middle of the screen at 1024 x 768" "$ref" "$1-1024" "$2" "$3"
  kill $screen; wait $screen
  area 0 0 1280 960
  placed "$1: in the middle of the screen at 1280 x 960 again" "$ref" "$1-1280" "$2" "$3"
}

# monitors WHAT W H: the monitors removed (one monitor of the whole screen is left) and added again,
# then the right one made the primary, then the left one again.
monitors() {
  monitors_off
  area 0 0 2048 768
  placed "$1: the monitors removed: in the middle of the one left" "$ref" "$1-one" "$2" "$3"
  monitors_on left
  area 0 0 1024 768
  placed "$1: the monitors added again: on the primary one" "$ref" "$1-readded" "$2" "$3"
  monitors_off; monitors_on right
  area 1024 0 1024 768
  placed "$1: the right monitor the primary one: the stage follows it" "$ref" "$1-right" "$2" "$3"
  monitors_off; monitors_on left
  area 0 0 1024 768
  placed "$1: the left one the primary again: back on it" "$ref" "$1-left" "$2" "$3"
}

await "intro shows its sunset" intro 500 150 40 40 224 163 135 40 60
await "preface on its crimson background" preface 390 580 10 10 212 1 92 20 60
click 390 580
await "the browser window" browser 390 580 10 10 12 27 24 16 30
sleep 2
reference browser-ref
if [ "${E2E_MONITORS:-0}" = 1 ]; then
  monitors browser 800 600
  click 716 402
  await "退出: the credits' night sky" credits 100 100 100 100 14 20 45 16 30
  click 700 550
  session_finish 30
  exit
fi
case $E2E_DESKTOP in
  weston-*) taken browser 800 600 ;;
  bare) resolution browser 800 600 ;;
  *) taken browser 800 600; panels browser 800 600; resolution browser 800 600 ;;
esac

click 718 192
await "鉴别要点: the viewer over the composition, its banner on top" viewer 40 10 300 60 73 93 136 30 30
sleep 2
# The viewer is a pixel wider than the composition: its right edge lies one pixel beyond it.
reference viewer-ref
case $E2E_DESKTOP in
  weston-*) taken viewer 801 600 ;;
  bare) resolution viewer 801 600 ;;
  *) panels viewer 801 600; resolution viewer 801 600 ;;
esac

click 630 53
await "返回 brings the browser window back" returned 390 580 10 10 12 27 24 16 20
click 716 402
await "退出: the credits' night sky" credits 100 100 100 100 14 20 45 16 30
click 700 550
session_finish 30
