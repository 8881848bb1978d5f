#!/usr/bin/env bash
# A second start brings the running program to the front on a Wayland compositor with the
# activation protocol (sway, headless, set to focus a window whose activation is asked for when it
# is on a visible workspace), as an unprivileged user (sway refuses root; run as root, the test
# becomes nobody):
#   wayland-front.sh PROGRAM DISC WORKDIR ACTIVATIONTOKEN
# The program, native on Wayland, is covered by another window, which has the focus. A second
# start without a token ends and leaves the focus where it is: the compositor lets no client take
# it unasked. A second start given a token (XDG_ACTIVATION_TOKEN, as a launcher hands one on; got
# here by ACTIVATIONTOKEN) ends, and the running program has the focus; one program runs.
set -u
prog=$(realpath "$1") disc=$(realpath "$2") work=$(realpath -m "$3") token_tool=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wait.sh"
command -v sway >/dev/null && command -v jq >/dev/null || { echo "SKIP: needs sway and jq"; exit 77; }
rm -rf "$work"; mkdir -p "$work/home" "$work/run"; chmod 700 "$work/run"
printf 'output HEADLESS-1 resolution 1024x768\nfocus_on_window_activation smart\n' >"$work/sway.conf"
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$work"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
env=(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/run"
     XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
     XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state"
     WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
     QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-logging")
"${as[@]}" "${env[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway=$!
first="" cover=""
# The first start's bus and program go by their ids (a bus session ended by a signal leaves its bus).
trap 'for p in $([ -n "$first" ] && pgrep -P "$first") $first $cover $sway; do kill "$p" 2>/dev/null; done' EXIT
fails=0
ipc() { ls "$work/run"/sway-ipc.*.sock 2>/dev/null | head -n 1; }
up() { [ -n "$(ipc)" ] && ls "$work/run" | grep -qx 'wayland-[0-9]*'; }
wait_until 30 $sway up || { echo "FAIL sway did not come up"; cat "$work/sway.log"; exit 1; }
wl=$(ls "$work/run" | grep -m1 -x 'wayland-[0-9]*')
client=("${as[@]}" "${env[@]}" WAYLAND_DISPLAY="$wl" QT_QPA_PLATFORM=wayland)
msg() { "${as[@]}" "${env[@]}" SWAYSOCK="$(ipc)" swaymsg "$@"; }
focused() { msg -t get_tree | jq -r '.. | objects | select(.focused? == true) | .app_id // .name'; }
is_focused() { [ "$(focused)" = "$1" ]; }

(cd "$disc" && exec "${client[@]}" dbus-run-session -- "$prog") >"$work/first.log" 2>&1 &
first=$!
wait_until 60 $first is_focused kestrova || { echo "FAIL the program's window did not come up"; exit 1; }
echo "ok   the program is up and has the focus"
# A window over it: the kiosk's notice, another Wayland client of ours.
"${client[@]}" "$(dirname "$prog")/kestrova-kiosk-notice" --say 120 cover cover >"$work/cover.log" 2>&1 &
cover=$!
if wait_until 30 $cover is_focused kestrova-kiosk-notice; then echo "ok   another window has the focus"; else
  echo "FAIL the covering window did not take the focus"; exit 1; fi

second() { # second TOKEN: the second start, with XDG_ACTIVATION_TOKEN when TOKEN is not empty
  local t=(); [ -n "$1" ] && t=(XDG_ACTIVATION_TOKEN="$1")
  (cd "$disc" && exec timeout 30 "${client[@]}" "${t[@]}" "$prog") >"$work/second.log" 2>&1
  local rc=$?
  if [ $rc -eq 0 ] && grep -q 'brought to the front' "$work/second.log"; then
    echo "ok   the second start${1:+ with a token} ends (exit 0)"; else
    echo "FAIL the second start${1:+ with a token}: exit $rc, '$(cat "$work/second.log")'"; fails=$((fails + 1)); fi
}
second ""
sleep 2
if is_focused kestrova-kiosk-notice; then echo "ok   without a token the focus stays with the other window"; else
  echo "FAIL without a token the focus went to $(focused)"; fails=$((fails + 1)); fi
token=$("${client[@]}" "$token_tool") || { echo "FAIL no activation token from sway"; exit 1; }
second "$token"
if wait_until 10 - is_focused kestrova; then echo "ok   with the token the program has the focus"; else
  echo "FAIL with the token the focus is with $(focused)"; fails=$((fails + 1)); fi
n=$(msg -t get_tree | jq '[.. | objects | select(.app_id? == "kestrova")] | length')
[ "$n" = 1 ] && kill -0 $first 2>/dev/null && echo "ok   one program runs" || { echo "FAIL $n program windows"; fails=$((fails + 1)); }
echo "$fails failure(s)"
[ $fails -eq 0 ]
