#!/usr/bin/env bash
# The program as the one client of a wlroots kiosk compositor (cage, headless backend), a native
# Wayland client as an unprivileged user (cage refuses root; run as root, the test becomes nobody):
# the intro and the preface follow one another on the screen (screenshots with grim). A headless
# cage takes no injected input, so the run ends by closing the program, and cage with it.
#   cage.sh PROGRAM DISC WORKDIR
set -u
prog=$1 disc=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
source "$here/wait.sh"
# The headless output is 1280 x 720: the composition at left 240, top 60.
ox=240 oy=60

rm -rf "$work"; mkdir -p "$work/home" "$work/tmp" "$work/shots"
chmod 700 "$work/tmp"
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$work"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
env=(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/tmp" TMPDIR="$work/tmp"
     XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
     XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state"
     WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
     QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-logging")
before=$(cd "$disc" && find . -printf '%p %s %T@\n' | sort)
start_cage() {
  (cd "$disc" && exec "${as[@]}" "${env[@]}" cage -- env QT_QPA_PLATFORM=wayland \
     dbus-run-session -- "$prog" >"$work/stdout.log" 2>"$work/stderr.log") &
  cage=$!
}
trap 'kill $cage 2>/dev/null' EXIT

shot() {
  local s; s=$(ls "$work/tmp" 2>/dev/null | grep -m1 '^wayland-[0-9]*$')
  [ -n "$s" ] && "${as[@]}" "${env[@]}" WAYLAND_DISPLAY="$s" grim "$work/shots/$1.png" 2>/dev/null
}
running() { kill -0 $cage 2>/dev/null; }

# The intro finished, or caught in a transition with the preface after it (see lit in session.sh);
# "unseen" when the preface came, or the time ran out, and no shot had shown anything: the
# compositor's fault, and the run starts again, three times at most.
watch_intro() {
  local all
  intro=""
  rm -f "$work/shots/intro.png"
  for _ in $(seq 60); do
    shot intro || { running || return; sleep 0.5; continue; }
    if match intro 500 150 40 40 224 163 135 40; then intro=finished; return; fi
    if match intro 390 580 10 10 212 1 92 20; then [ -n "$intro" ] || intro=unseen; return; fi
    all=$(colour intro 0 0 800 600)
    lit "$all" && intro="caught in a transition (the composition's mean $all)"
    running || return
    sleep 0.5
  done
  # Still running, and nothing shown the whole time: the compositor's fault too.
  [ -n "$intro" ] || intro=unseen
}
# Ends this start of cage; its log is kept as stderr-ATTEMPT.log.
stop_cage() {
  kill $cage 2>/dev/null; wait $cage 2>/dev/null
  wait_until 5 - sh -c "! pgrep -u nobody -x kestrova >/dev/null"
  rm -f "$work/tmp"/wayland-* "$work/shots/first.png"
  mv "$work/stderr.log" "$work/stderr-$attempt.log"
}
for attempt in 1 2 3; do
  start_cage
  # The first screenshot once cage is up (its socket answers grim). A cage that ends at its start
  # (on a busy machine one has aborted within half a second) or shows nothing within a minute is
  # started again; the last one's log is printed.
  if ! wait_until 60 $cage shot first; then
    wait $cage; rc=$?
    if [ $attempt -lt 3 ]; then
      echo "     attempt $attempt: cage did not come up (exit status $rc); again"
      log_tail "it said" "$work/stderr.log" 10; stop_cage; continue
    fi
    echo "FAIL no screenshot from cage in $attempt starts (the last one's exit status $rc)"
    log_tail "it said" "$work/stderr.log"; exit 1
  fi
  watch_intro
  [ "$intro" = unseen ] && [ $attempt -lt 3 ] || break
  echo "     attempt $attempt: the compositor showed no frame of the intro; again"
  stop_cage
done
case $intro in
  finished) echo "ok   intro shows its sunset" ;;
  ""|unseen) echo "FAIL intro shows its sunset: the sun is ($(colour intro 500 150 40 40 2>/dev/null)), expected (224 163 135)"
      fails=$((fails + 1)) ;;
  *) if match intro 390 580 10 10 212 1 92 20; then echo "ok   intro $intro, then the preface; the compositor showed no later frame of it"
     else echo "FAIL intro shows its sunset: last seen $intro"; fails=$((fails + 1)); fi ;;
esac
await "the preface follows on its crimson background" preface 390 580 10 10 212 1 92 20 60

# Closing: the program ends, and the kiosk compositor with its one client.
bus=$(pgrep -P $cage | head -1)
app=$([ -n "$bus" ] && pgrep -x kestrova -P "$bus" | head -1)
if [ -n "$app" ]; then kill -TERM "$app"; else echo "FAIL the program is not running"; fails=$((fails + 1)); fi
for _ in $(seq 40); do running || break; sleep 0.5; done
if running; then echo "FAIL cage still running after the program closed"; fails=$((fails + 1)); else echo "ok   closed: the program and cage have ended"; fi

left=$(cd "$work/home" && find . -mindepth 1 | head -20)
[ -z "$left" ] || { echo "FAIL: files left behind:"; echo "$left"; fails=$((fails + 1)); }
after=$(cd "$disc" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || { echo "FAIL: the disc folder changed"; fails=$((fails + 1)); }
[ $fails -eq 0 ] || log_tail "cage and the program said" "$work/stderr.log" 20
echo "$fails failure(s)"
[ $fails -eq 0 ]
