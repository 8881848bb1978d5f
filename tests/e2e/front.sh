#!/usr/bin/env bash
# A second start on a display where the program runs brings the running one to the front and
# ends, under a window manager (openbox unless E2E_DESKTOP names another X one):
#   front.sh PROGRAM DISC WORKDIR [LATETHREADS]
# The program's window is covered by another client's, which has the focus. A second start in the
# same session says so and exits 0. Then the program's window is the active one
# (_NET_ACTIVE_WINDOW), on top of the stacking order (_NET_CLIENT_LIST_STACKING), its picture is
# on the screen, and one program runs. With LATETHREADS (a library that makes every new thread
# begin late), a further second start whose threads lag behind its main thread ends as cleanly.
set -u
here=$(cd "$(dirname "$0")" && pwd)
export E2E_DESKTOP=${E2E_DESKTOP:-openbox}
source "$here/session.sh"
program=$(realpath "$1")
late=${4:+$(realpath "$4")}
session_start "$program" "$2" "$3"
# The program and its bus go by their ids (a bus session ended by a signal leaves its bus).
trap 'for p in $(pgrep -P "$pid") $pid ${cover:-} ${desktop:-} $xvfb; do kill "$p" 2>/dev/null; done' EXIT
await "the intro" intro 500 150 40 40 224 163 135 40 40

# Window ids as numbers (xprop and xdotool write them differently).
ids() { xprop -root "$1" 2>/dev/null | sed -n 's/.*# //p' | tr -d ' ' | tr ',' '\n' | sed -n 's/^0x/16#/p' | while read -r n; do echo $((n)); done; }
clients() { ids _NET_CLIENT_LIST; }
active() { ids _NET_ACTIVE_WINDOW; }
topmost() { ids _NET_CLIENT_LIST_STACKING | tail -n 1; }
stage=$(clients | head -n 1)
[ -n "$stage" ] || { echo "FAIL the window manager lists no window"; exit 1; }

# Another client's window over the whole screen, with the focus.
xmessage -geometry "${screen_w}x${screen_h}+0+0" -title cover "a window over the program" &
cover=$!
covered() { [ "$(clients | wc -l)" -ge 2 ] && [ "$(active)" != "$stage" ] && [ "$(topmost)" != "$stage" ]; }
if wait_until 30 $cover covered; then echo "ok   another window covers the program and has the focus"; else
  echo "FAIL the covering window did not take the front"; exit 1; fi
shot covered

# The second start, as a menu or a file manager would start it.
(cd "$disc" && exec timeout 30 env "${client_env[@]}" "$program") >"$work/second.log" 2>&1
rc=$?
if [ $rc -eq 0 ] && grep -q 'brought to the front' "$work/second.log"; then
  echo "ok   the second start ends (exit 0): $(cat "$work/second.log")"; else
  echo "FAIL the second start: exit $rc, '$(cat "$work/second.log")'"; fails=$((fails + 1)); fi
in_front() { [ "$(active)" = "$stage" ] && [ "$(topmost)" = "$stage" ]; }
if wait_until 10 - in_front; then echo "ok   the program's window is active and on top"; else
  echo "FAIL the program is not in front: active $(active), top $(topmost), the program's $stage"; fails=$((fails + 1)); fi
# Its picture, whichever of the intro and the preface it has come to.
sleep 1; shot front
if match front 500 150 40 40 224 163 135 40 || match front 390 580 10 10 212 1 92 20; then
  echo "ok   the program's picture is on the screen"; else
  echo "FAIL the screen shows ($(colour front 500 150 40 40)) where the program's picture should be"; fails=$((fails + 1)); fi
n=0; for p in $(pgrep -x "$(basename "$program")"); do
  { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && n=$((n + 1)); done
[ $n -eq 1 ] && running && echo "ok   one program runs" || { echo "FAIL $n programs on the display"; fails=$((fails + 1)); }
# A second start on a machine too busy to run its threads at once: it ends before they begin.
if [ -n "$late" ]; then
  (cd "$disc" && exec timeout 30 env "${client_env[@]}" LD_PRELOAD="$late" "$program") >"$work/late.log" 2>&1
  rc=$?
  if [ $rc -eq 0 ] && grep -q 'brought to the front' "$work/late.log"; then
    echo "ok   a second start whose threads begin late ends (exit 0)"; else
    echo "FAIL a second start whose threads begin late: exit $rc, '$(cat "$work/late.log")'"; fails=$((fails + 1)); fi
fi
kill $cover 2>/dev/null
echo "$fails failure(s)"
[ $fails -eq 0 ]
