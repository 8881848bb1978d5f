#!/usr/bin/env bash
# The kiosk's unit (kestrova-kiosk@.service) run by a real systemd, confinement and all:
#   systemd-unit.sh UNIT WORKDIR
# A system manager runs as process 1 of a PID and mount namespace of its own. The machine's files
# are read only there, and the manager has its own /run, /tmp, /var/tmp, /dev and journal (tmpfs,
# gone with the namespace). It knows only this run's units: the journal, stand-ins for the boot
# targets, and an instance of UNIT for a user of the run's own. The seat and tty1 are a machine's
# alone, so a drop-in gives the session cage's headless back end and no terminal; the confinement
# stays as installed.
# Checks: the sample disc on the screen (grim; the run's setting names it, whatever the machine's
# names); the program killed with SIGSEGV, then a new one, the signal in the journal; the
# compositor killed, then the unit started again by systemd; nothing refused in the journal
# (permission, read-only file system, sandbox).
# Exit 77 where this machine cannot run a system manager so.
set -u
unit=$(realpath "$1") work=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
. "$here/wait.sh"

[ "$(id -u)" -eq 0 ] || skip "a system manager of its own needs root"
for t in unshare nsenter runuser useradd userdel grim cage /lib/systemd/systemd; do
  command -v "$t" >/dev/null || skip "needs $t"
done
rm -rf "$work"; mkdir -p "$work/shots"

user=kestrova-unit-test comment="Kestrova unit test (temporary)"
home=/run/kestrova-unit-home made_user=""
if ! getent passwd "$user" >/dev/null; then
  useradd --system --user-group --no-create-home --home-dir "$home" --shell /usr/sbin/nologin \
    --comment "$comment" "$user" && made_user=yes
elif [ "$(getent passwd "$user" | cut -d: -f5)" = "$comment" ]; then made_user=yes; fi
[ -n "$made_user" ] || skip "the user $user is someone else's"
uid=$(id -u "$user") gid=$(id -g "$user")

# The session's setting there: the sample disc, whatever the machine's setting names now.
session=$(sed -n 's/^ExecStart=//p' "$unit" | head -n 1)
conf=$(sed -n 's/^conf=//p' "$session") sample=$(sed -n 's/^sample=//p' "$session")
[ -n "$conf" ] && [ -d "$sample" ] || skip "$session names no setting or no sample disc"
printf 'Disc=%s\n' "$sample" >"$work/kiosk.conf"; chmod 644 "$work/kiosk.conf"

# The namespace's own tree, made before the manager starts.
inside=$work/inside.sh
cat >"$inside" <<INSIDE
#!/bin/bash
set -e
mount --make-rprivate /
mount -t tmpfs -o mode=755 tmpfs /run
# /dev: the few nodes a session needs, not the machine's (the manager would change its /dev/log).
mkdir /run/hostdev; mount --bind /dev /run/hostdev
mount -t tmpfs -o mode=755 tmpfs /dev
for n in null zero full random urandom tty; do touch /dev/\$n; mount --bind /run/hostdev/\$n /dev/\$n; done
umount /run/hostdev; rmdir /run/hostdev
mkdir /dev/pts /dev/shm
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts /dev/pts; ln -s pts/ptmx /dev/ptmx
mount -t tmpfs -o mode=1777 tmpfs /dev/shm
ln -s /proc/self/fd /dev/fd
for t in /tmp /var/tmp; do mount -t tmpfs -o mode=1777 tmpfs \$t; done
[ -d /var/log/journal ] && mount -t tmpfs tmpfs /var/log/journal
mount -t tmpfs tmpfs /var/lib/systemd
mkdir -p /run/units /run/systemd/journald.conf.d "$home" /run/user/$uid /run/shots
chown $uid:$gid "$home" /run/user/$uid /run/shots; chmod 700 /run/user/$uid
printf '[Journal]\nStorage=volatile\n' >/run/systemd/journald.conf.d/volatile.conf
cp /lib/systemd/system/systemd-journald.service /lib/systemd/system/systemd-journald.socket /run/units/
for t in sysinit basic shutdown; do printf '[Unit]\nDefaultDependencies=no\n' >/run/units/\$t.target; done
printf '[Unit]\nDefaultDependencies=no\n' >/run/units/system.slice
cp "$unit" /run/units/kestrova-kiosk@.service
mkdir /run/units/kestrova-kiosk@.service.d
cat >/run/units/kestrova-kiosk@.service.d/headless.conf <<'DROPIN'
[Service]
TTYPath=/dev/null
StandardInput=null
TTYReset=no
TTYVHangup=no
TTYVTDisallocate=no
UtmpIdentifier=
Environment=XDG_RUNTIME_DIR=/run/user/$uid WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
Environment=KESTROVA_KIOSK_PAUSE=1
DROPIN
printf '[Unit]\nDefaultDependencies=no\nWants=systemd-journald.service kestrova-kiosk@$user.service\n' >/run/units/kestrova-test.target
[ -e "$conf" ] && mount --bind "$work/kiosk.conf" "$conf"
# The rest of the machine, read only.
mount -o remount,bind,ro /
exec env -i SYSTEMD_UNIT_PATH=/run/units container=kestrova-test PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  /lib/systemd/systemd --system --unit=kestrova-test.target --log-target=journal --log-level=info </dev/null
INSIDE
chmod +x "$inside"
start=$(date '+%Y-%m-%d %H:%M:%S')
unshare --pid --fork --mount --mount-proc --propagation private "$inside" >"$work/manager.log" 2>&1 &
shell=$!
manager=""
find_manager() { manager=$(pgrep -P "$shell" -x systemd); [ -n "$manager" ]; }
cleanup() {
  trap - EXIT INT TERM
  [ -n "$manager" ] || find_manager
  [ -n "$manager" ] && kill -9 "$manager" 2>/dev/null
  wait "$shell" 2>/dev/null
  # The control groups the manager made for its units (it ran in the machine's own hierarchy).
  for h in /sys/fs/cgroup/*/ /sys/fs/cgroup/; do
    find "$h" -mindepth 1 -maxdepth 4 -type d -newermt "$start" \( -name '*.scope' -o -name '*.slice' -o -name '*.mount' -o -name '*.service' \) \
      ! -path '*process_api*' 2>/dev/null | sort -r | while read -r d; do rmdir "$d" 2>/dev/null; done
  done
  [ -n "$made_user" ] && userdel "$user" >/dev/null 2>&1
}
trap cleanup EXIT
trap 'cleanup; exit 1' INT TERM
wait_until 60 "$shell" find_manager || { cat "$work/manager.log"; skip "no system manager came up in a namespace of its own"; }
ns() { nsenter -t "$manager" -m -p "$@"; }
journal() { ns journalctl --no-pager -o short-monotonic "$@" 2>/dev/null; }
unit_active() { [ "$(ns systemctl is-active "kestrova-kiosk@$user.service" 2>/dev/null)" = active ]; }
wait_until 60 "$shell" unit_active || { fail "the unit did not start"; ns systemctl status --no-pager "kestrova-kiosk@$user.service"; exit 1; }
echo "ok   systemd $(ns systemctl --version | head -n 1 | cut -d' ' -f2) runs kestrova-kiosk@$user.service"
program() { pgrep -u "$user" -x kestrova | head -n 1; }
has_program() { [ -n "$(program)" ]; }
shot() { ns runuser -u "$user" -- env XDG_RUNTIME_DIR=/run/user/$uid WAYLAND_DISPLAY=wayland-0 grim - >"$work/shots/$1.png" 2>>"$work/grim.log"; }
# The disc on the screen: the intro's evening sky and its sun where the 800 x 600 composition,
# centred on cage's output, puts them.
colour() { # colour X Y W H: the mean "r g b" of a region of the composition in shots/now.png
  local size w h; size=$(identify -format '%w %h' "$work/shots/now.png" 2>/dev/null) || return 1
  read -r w h <<<"$size"
  convert "$work/shots/now.png" -crop "${3}x${4}+$(( (w - 800) / 2 + $1 ))+$(( (h - 600) / 2 + $2 ))" +repage \
    -scale '1x1!' -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}
near() { # near "r g b" R G B TOL
  local r g b; read -r r g b <<<"$1"
  [ -n "$b" ] && [ $(( r - $2 )) -le $5 ] && [ $(( $2 - r )) -le $5 ] && [ $(( g - $3 )) -le $5 ] &&
    [ $(( $3 - g )) -le $5 ] && [ $(( b - $4 )) -le $5 ] && [ $(( $4 - b )) -le $5 ]
}
# The preface that follows it: its crimson frame; the browser window after it: its dark green.
disc_shown() {
  shot now || return 1
  local c; c=$(colour 390 580 10 10)
  { near "$(colour 20 20 60 60)" 218 210 187 24 && near "$(colour 500 150 40 40)" 224 163 135 24; } ||
    near "$c" 212 1 92 24 || near "$c" 12 27 24 16
}
if wait_until 120 "$shell" has_program && wait_until 120 "$shell" disc_shown; then
  cp "$work/shots/now.png" "$work/shots/disc.png"; echo "ok   the program shows the sample disc under the unit (shots/disc.png)"
else fail "the sample disc is not on the screen under the unit"; cp "$work/shots/now.png" "$work/shots/no-disc.png" 2>/dev/null; fi

# The program killed as by a fault: the session starts a new one, the signal in the journal.
first=$(program)
kill -SEGV "$first" 2>/dev/null
renewed() { local p; p=$(program); [ -n "$p" ] && [ "$p" != "$first" ]; }
if wait_until 30 "$shell" renewed; then echo "ok   after SIGSEGV a new program ($first -> $(program))"; else fail "no new program after SIGSEGV"; fi
journal -u "kestrova-kiosk@$user.service" | grep -q 'killed by signal 11 (SIGSEGV)' &&
  echo "ok   the journal: $(journal -u "kestrova-kiosk@$user.service" | grep -o 'the program ended.*SIGSEGV)' | head -n 1)" ||
  fail "no SIGSEGV in the journal"

# The compositor killed: systemd starts the unit again.
cage_pid=$(pgrep -u "$user" -x cage | head -n 1)
kill -KILL "$cage_pid"
restarts() { ns systemctl show -P NRestarts "kestrova-kiosk@$user.service" 2>/dev/null; }
restarted() { [ "$(restarts)" -ge 1 ] 2>/dev/null && unit_active && has_program; }
if wait_until 60 "$shell" restarted; then echo "ok   cage killed: systemd started the session again (NRestarts=$(restarts), a new cage $(pgrep -u "$user" -x cage | head -n 1))"
else fail "the unit was not started again after cage died"; fi
if wait_until 120 "$shell" disc_shown; then cp "$work/shots/now.png" "$work/shots/after-restart.png"
  echo "ok   the disc on the screen again (shots/after-restart.png)"; else fail "nothing on the screen after the restart"; fi

# What the session and the manager said.
journal >"$work/journal.log"
denied=$(grep -ihE 'denied|not permitted|read-only file system|seccomp|sandbox|cannot|failed to|EPERM|EACCES' \
  "$work/journal.log" | grep -vE 'kestrova-test.target|(dbus|logind)[^ ]*(service|socket)' |
  grep -v 'Failed to bind socket @/tmp/.X11-unix/')  # the machine's own X servers, in the same network namespace
if [ -z "$denied" ]; then echo "ok   nothing refused in the journal ($(wc -l <"$work/journal.log") lines) or by the manager"; else
  fail "refusals in the journal:"; echo "$denied" | head -30 | sed 's/^/       /'; fi
echo "$fails failure(s)"
[ $fails -eq 0 ]
