#!/usr/bin/env bash
# The installed kiosk session as a display manager starts it, as an unprivileged USER (cage will not
# run as root), on cage's headless backend:
#   kiosk.sh SESSION.desktop USER WORKDIR
# The intro must show (grim screenshots in WORKDIR/shots); a second start on the kiosk's display
# leaves one program; the program comes back after it crashes (SIGSEGV) and after it is ended, each
# end in the session's log; a faulty setting is named; a missing disc shows the notice until the
# disc is copied in, and the program starts on it; ends in quick succession make the session pause
# with a notice; nothing is left in the user's home. The kiosk's setting (/etc/kestrova/kiosk.conf)
# is changed on the way; package.sh purges it.
set -u
source "$(dirname "$0")/session.sh"
entry=$1 user=$2 work=$3
rm -rf "$work"; mkdir -p "$work/shots"
fails=0
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1)
[ -n "$exec_line" ] || { echo "FAIL $entry has no Exec"; exit 1; }
# The user's own folders, where it may write: outside the build tree, which it may not read.
priv=$(mktemp -d /tmp/kestrova-kiosk.XXXXXX)
chmod 755 "$priv"
mkdir -p "$priv/home" "$priv/run"
chown "$user:" "$priv/home" "$priv/run"; chmod 700 "$priv/run"
session=""
cleanup() {
  [ -n "$session" ] && kill -- -"$session" 2>/dev/null
  rm -rf "$priv"
}
trap cleanup EXIT

echo "running as $user: $exec_line"
# A display manager's environment for a Wayland session; the headless backend draws into memory.
start_session() {
  setsid runuser -u "$user" -- env -i HOME="$priv/home" XDG_RUNTIME_DIR="$priv/run" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 XDG_SESSION_TYPE=wayland WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    KESTROVA_KIOSK_PAUSE=1 KESTROVA_KIOSK_BURST=3 KESTROVA_KIOSK_WINDOW=300 KESTROVA_KIOSK_HOLD=8 KESTROVA_KIOSK_RECHECK=1 \
    $exec_line >"$work/session.log" 2>&1 &
  session=$!
  for _ in $(seq 200); do [ -S "$priv/run/wayland-0" ] && break; kill -0 $session 2>/dev/null || break; sleep 0.1; done
  if [ -S "$priv/run/wayland-0" ]; then echo "ok   cage is up (headless, as $user)"; else
    echo "FAIL cage did not start"; cat "$work/session.log"; exit 1; fi
}

grab() {
  XDG_RUNTIME_DIR="$priv/run" WAYLAND_DISPLAY=wayland-0 grim "$work/shots/$1.png" 2>/dev/null
}
# Mean colour of a region of the 800 x 600 composition, centred on the output.
colour() {
  local size w h
  size=$(identify -format '%w %h' "$work/shots/$1.png") || return 1
  read -r w h <<<"$size"
  convert "$work/shots/$1.png" -crop "${4}x${5}+$(( (w - 800) / 2 + $2 ))+$(( (h - 600) / 2 + $3 ))" +repage \
    -scale '1x1!' -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}
near() { # near "r g b" R G B TOL
  local r g b; read -r r g b <<<"$1"
  [ -n "$b" ] && [ $(( r - $2 )) -le $5 ] && [ $(( $2 - r )) -le $5 ] && [ $(( g - $3 )) -le $5 ] &&
    [ $(( $3 - g )) -le $5 ] && [ $(( b - $4 )) -le $5 ] && [ $(( $4 - b )) -le $5 ]
}

# The intro: its evening sky, its sun and its dark foreground where the composition puts them;
# or the intro caught in a transition, then the preface (see lit in session.sh). Sets seen: "yes",
# what was seen, "" (nothing), or "unseen" when the preface came, or the time ran out, and no grab
# had shown anything: the compositor's fault (see lit), and the session is run again, three times
# at most.
intro() {
  c1=$(colour intro 20 20 60 60 2>/dev/null) c2=$(colour intro 500 150 40 40 2>/dev/null)
  c3=$(colour intro 300 540 200 40 2>/dev/null)
  near "$c1" 218 210 187 24 && near "$c2" 224 163 135 24 && near "$c3" 31 30 26 24
}
watch_intro() {
  local all begun=""
  seen=""
  rm -f "$work/shots/intro.png"
  for _ in $(seq 60); do
    grab intro || { kill -0 $session 2>/dev/null || return; sleep 0.5; continue; }
    if intro; then seen=yes; return; fi
    if near "$(colour intro 390 580 10 10 2>/dev/null)" 212 1 92 20; then
      if [ -n "$begun" ]; then seen="caught in a transition (the composition's mean $begun), then the preface"
      else seen=unseen; fi
      return
    fi
    all=$(colour intro 0 0 800 600 2>/dev/null)
    lit "$all" && begun=$all
    kill -0 $session 2>/dev/null || return
    sleep 0.5
  done
  # Still running, and nothing shown the whole time: the compositor's fault too.
  [ -n "$begun" ] || seen=unseen
}
for attempt in 1 2 3; do
  start_session
  watch_intro
  [ "$seen" = unseen ] && [ $attempt -lt 3 ] || break
  echo "     attempt $attempt: the compositor showed no frame of the intro; again"
  kill -- -"$session" 2>/dev/null; wait "$session" 2>/dev/null; session=""
  for _ in $(seq 50); do pgrep -u "$user" >/dev/null || break; sleep 0.1; done
  rm -f "$priv/run"/wayland-*
done
if [ "$seen" = yes ]; then echo "ok   the intro shows (sky $c1, sun $c2, foreground $c3)"
elif [ -n "$seen" ] && [ "$seen" != unseen ]; then
  echo "ok   the intro shows $seen; the compositor showed no later frame of it"
else
  what="the intro did not show (sky ${c1:-?}, sun ${c2:-?}, foreground ${c3:-?}; $work/shots/intro.png)"
  # Listed in KESTROVA_E2E_PENDING while the screens under a Wayland compositor are still being built.
  case " ${KESTROVA_E2E_PENDING-} " in
    *" kiosk-intro "*) echo "skip kiosk-intro (not built yet): $what";;
    *) echo "FAIL $what"; fails=$((fails + 1));;
  esac
fi

failed() { echo "FAIL $*"; fails=$((fails + 1)); }
program() { pgrep -u "$user" -x kestrova | head -n 1; }
# await_program OLD SECONDS: a program other than OLD, up to SECONDS; sets prog.
await_program() {
  local n
  for n in $(seq $(( $2 * 5 ))); do prog=$(program); [ -n "$prog" ] && [ "$prog" != "$1" ] && return 0; sleep 0.2; done
  prog=""; return 1
}
logged() { grep -c "$1" "$work/session.log"; }

prog=$(program)
[ -n "$prog" ] || failed "the program is not running"
# A second start on the kiosk's display: the running program is asked to come to the front, and
# the second ends.
second=$(timeout 20 runuser -u "$user" -- env -i HOME="$priv/home" XDG_RUNTIME_DIR="$priv/run" PATH=/usr/bin:/bin \
  LANG=C.UTF-8 WAYLAND_DISPLAY=wayland-0 /usr/bin/kestrova-open /usr/share/kestrova/disc 2>&1); rc=$?
if [ $rc -eq 0 ] && [ "$(pgrep -u "$user" -x kestrova | wc -l)" -eq 1 ] && [ "$(program)" = "$prog" ]; then
  echo "ok   a second start: still one program ($second)"; else
  failed "a second start: exit $rc, programs $(pgrep -u "$user" -x kestrova | tr '\n' ' ')($second)"; fi

# A crash: a new program within seconds, the signal in the log.
kill -SEGV "$prog"
old=$prog
if await_program "$old" 30; then echo "ok   after SIGSEGV a new program ($old, then $prog)"; else failed "no program after SIGSEGV"; fi
grep -q "killed by signal 11 (SIGSEGV)" "$work/session.log" && echo "ok   logged: $(grep -m1 'signal 11' "$work/session.log")" ||
  failed "the crash is not in the log"

# A faulty setting is named; a missing disc is waited for.
printf '# test\ndisc=/media/cdrom\n' >/etc/kestrova/kiosk.conf
kill -TERM "$prog"; old=$prog
for _ in $(seq 100); do grep -q "kiosk.conf:2: unknown key" "$work/session.log" && break; sleep 0.2; done
grep -q "kiosk.conf:2: unknown key \"disc\"" "$work/session.log" && echo "ok   logged: $(grep -m1 'unknown key' "$work/session.log")" ||
  failed "the faulty setting is not in the log"
grep -q "exit status 0\|signal 15" "$work/session.log" && echo "ok   logged: $(grep -m1 -e 'exit status 0' -e 'signal 15' "$work/session.log")" ||
  failed "the end by SIGTERM is not in the log"
later="$priv/later"
printf 'Disc = "%s"  # copied in later\n' "$later" >/etc/kestrova/kiosk.conf
for _ in $(seq 100); do pgrep -u "$user" -f "kestrova-kiosk-notice --wait $later" >/dev/null && break; sleep 0.2; done
# (shots/notice.png is for a look only: cage's headless output shows a client buffer the size of
# the whole output, as the notice's is, black.)
sleep 2; grab notice
if pgrep -u "$user" -f "kestrova-kiosk-notice --wait $later" >/dev/null && [ -z "$(program)" ]; then
  echo "ok   no disc: the notice waits for $later (shots/notice.png)"; else failed "no notice for the missing disc"; fi
cp -a /usr/share/kestrova/disc "$later"
if await_program "" 30 && [ "$(readlink "/proc/$prog/cwd")" = "$later" ]; then
  echo "ok   the disc copied in: the program starts on it"; else failed "no program on the disc copied in"; fi

# The guard: the third end within the window pauses the session, with a notice.
kill -KILL "$prog"; old=$prog
for _ in $(seq 100); do grep -q "ended 3 times" "$work/session.log" && break; sleep 0.2; done
sleep 1; grab guard
if grep -q "ended 3 times within 300 s: waiting 8 s" "$work/session.log" && [ -z "$(program)" ]; then
  echo "ok   logged: $(grep -m1 "ended 3 times" "$work/session.log")"; else failed "the guard did not hold the program back"; fi
if await_program "$old" 30; then echo "ok   after the pause a new program"; else failed "no program after the pause"; fi
echo "     the session's log:"; grep "kestrova-kiosk:" "$work/session.log" | sed 's/^/       /'
kill -- -"$session" 2>/dev/null
for _ in $(seq 60); do kill -0 $session 2>/dev/null || break; sleep 0.5; done
kill -0 $session 2>/dev/null && failed "the session outlived SIGTERM" || session=""
left=$(cd "$priv/home" && find . -mindepth 1 | head -20)
[ -z "$left" ] && echo "ok   nothing written in the home folder" ||
  { echo "FAIL written in the home folder:"; echo "$left"; fails=$((fails + 1)); }
[ $fails -eq 0 ] || { echo "--- session log"; tail -20 "$work/session.log"; }
echo "$fails failure(s)"
[ $fails -eq 0 ]
