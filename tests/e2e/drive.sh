#!/usr/bin/env bash
# Runs the real program under its own Xvfb in a disc folder, clicking where a reader would end each
# screen, until it exits. Checks the exit code and that HOME, the XDG folders, TMPDIR and the disc
# folder are left without anything of the program's own.
#   drive.sh PROGRAM DISC WORKDIR [TIMEOUT]
set -u
prog=$1 disc=$2 work=$3 limit=${4:-180}
rm -rf "$work"; mkdir -p "$work/home" "$work/tmp" "$work/shots"
chmod 700 "$work/tmp"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
       XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" \
       XDG_RUNTIME_DIR="$work/tmp" TMPDIR="$work/tmp"
unset QT_QPA_PLATFORM
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-logging"

# A display number of our own.
. "$(dirname "$0")/../../scripts/xvfb.sh"
xvfb_start 1024x768 || exit 1
trap 'kill $xvfb 2>/dev/null; [ -n "${pid:-}" ] && kill -9 $pid 2>/dev/null' EXIT

before=$(cd "$disc" && find . -printf '%p %s %T@\n' | sort)
# A desktop session has a session bus; without one libdbus would autolaunch one into HOME.
(cd "$disc" && exec dbus-run-session -- "$prog") &
pid=$!

# The composition is 800 x 600 centred on a 1024 x 768 screen: left 112, top 84.
exit_x=$((112 + 716)) exit_y=$((84 + 400))
# The preface ends on a click on its background picture where neither its text nor its picture
# column covers it; there the browser window has only its own background.
bg_x=$((112 + 390)) bg_y=$((84 + 580))
start=$(date +%s) shot=0
while kill -0 $pid 2>/dev/null; do
  now=$(date +%s)
  if [ $((now - start)) -gt "$limit" ]; then echo "FAIL: still running after ${limit}s"; exit 1; fi
  sleep 1
  import -window root "$work/shots/$(printf %03d $shot).png" 2>/dev/null; shot=$((shot + 1))
  xdotool mousemove $bg_x $bg_y click 1 2>/dev/null
  xdotool mousemove $exit_x $exit_y click 1 2>/dev/null
  # A message box (such as the missing-database message) is answered the way a reader would: Enter.
  xdotool key Return 2>/dev/null
done
wait $pid; rc=$?
[ $rc -eq 0 ] || { echo "FAIL: exit code $rc"; exit 1; }

left=$(cd "$work/home" && find . -mindepth 1 | head -20; cd "$work/tmp" && find . -mindepth 1 | grep -v -E '^\./(dbus-1|pulse)(/|$)' | head -20)
if [ -n "$left" ]; then echo "FAIL: files left behind:"; echo "$left"; exit 1; fi
after=$(cd "$disc" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || { echo "FAIL: the disc folder changed"; diff <(echo "$before") <(echo "$after"); exit 1; }
echo "OK: exit code 0 after $shot seconds, nothing written"
