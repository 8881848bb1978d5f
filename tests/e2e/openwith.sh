#!/usr/bin/env bash
# A folder opened with Kestrova as a reader does it in a file manager, on the installed package,
# under an Xvfb of its own with openbox and a fresh home:
#   openwith.sh WORKDIR DISC-FOLDER PLAIN-FOLDER
# Thunar's own "Open With" dialog (asked for over its D-Bus interface, as its "Open With Other
# Application..." does) lists Kestrova among the other applications; chosen there (typed, then
# Enter), it starts the program on the disc folder, and on a folder without db.mdb it gives the
# launcher's message box and starts nothing. PCManFM's "Open With..." lists the menu as menu-cache
# reads it: Kestrova is there, under Education, taking a file. Neither makes Kestrova the default for
# folders of its own accord.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(realpath -m "$1") disc=$(realpath "$2") plain=$(realpath "$3")
# The run's own home and session bus (what the bus starts, Xfconf's daemon among them, keeps its
# files there too).
if [ -z "${OPENWITH_BUS:-}" ]; then
  rm -rf "$work"; mkdir -p "$work/home" "$work/run" "$work/shots"; chmod 700 "$work/run"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" \
    XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/run" LANG=C.UTF-8 LANGUAGE= XDG_MENU_PREFIX=lxde- \
    NO_AT_BRIDGE=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-logging"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY DISPLAY
  exec env OPENWITH_BUS=1 dbus-run-session -- "$0" "$@"
fi
source "$here/session.sh"
xvfb_start 1024x768 "$work/xvfb.log" || { echo "FAIL no Xvfb"; exit 1; }
thunar=""
# The processes named NAME on this run's display (the file manager starts them, not this script).
ours() { # ours NAME [FOLDER]: their ids (only those running in FOLDER when given)
  local p; for p in $(pgrep -x "$1"); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" || continue
    [ -z "${2:-}" ] || [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$2" ] || continue
    echo "$p"; done; }
trap 'for p in $(ours kestrova) $(ours kestrova-open) $thunar ${desktop:-} $xvfb; do kill $p 2>/dev/null; done' EXIT
E2E_DESKTOP=openbox desktop_start
shot() { import -window root "$work/shots/$1.png" 2>/dev/null; }
gmime() { gio mime inode/directory 2>&1 | head -n 1; }
echo "     folders: $(gmime)"

thunar --daemon >"$work/thunar.log" 2>&1 & thunar=$!
has_thunar() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.NameHasOwner org.xfce.FileManager 2>/dev/null | grep -q true; }
wait_until 60 $thunar has_thunar || { echo "FAIL Thunar's D-Bus interface did not come up"; cat "$work/thunar.log"; exit 1; }

running() { [ -n "$(ours "$@")" ]; }
gone() { ! running "$@"; }
# Thunar's "Open With" for FOLDER, and Kestrova chosen in it: by typing its name, which the list's
# own search selects, then Enter.
choose_kestrova() { # choose_kestrova FOLDER NAME
  local w
  gdbus call --session --dest org.xfce.FileManager --object-path /org/xfce/FileManager \
    --method org.xfce.FileManager.DisplayChooserDialog "file://$1" true "$DISPLAY" "" >/dev/null ||
    { echo "FAIL Thunar did not show its dialog"; return 1; }
  for _ in $(seq 100); do w=$(xdotool search --onlyvisible --name '^Open With$' 2>/dev/null | head -n 1); [ -n "$w" ] && break; sleep 0.2; done
  [ -n "$w" ] || { echo "FAIL no Open With dialog"; return 1; }
  sleep 1; shot "$2-dialog"
  xdotool windowactivate --sync "$w" mousemove --window "$w" 200 200 click 1
  sleep 0.5; xdotool type --delay 60 Kestrova; sleep 1; shot "$2-chosen"
  xdotool key Return
}

# A disc folder: the program runs on it.
choose_kestrova "$disc" disc || exit 1
if wait_until 60 - running kestrova "$disc"; then
  p=$(ours kestrova "$disc")
  wait_until 60 - xdotool search --onlyvisible --pid "$p"; sleep 3; shot disc-program
  echo "ok   Thunar's Open With > Other Applications > Kestrova on a disc folder: the program runs there (pid $p)"
  kill "$p"; wait_until 20 - gone kestrova
else fails=$((fails + 1)); echo "FAIL no program started on $disc after choosing Kestrova"; fi

# A plain folder: the launcher's box ("not a disc folder"), and no program.
choose_kestrova "$plain" plain || exit 1
box=""
for _ in $(seq 150); do box=$(xdotool search --onlyvisible --name '^Kestrova$' 2>/dev/null | head -n 1); [ -n "$box" ] && break; sleep 0.2; done
sleep 1; shot plain-refused
if [ -n "$box" ] && running kestrova-open && ! running kestrova; then
  echo "ok   on a plain folder: the launcher's message box, no program"; else
  fails=$((fails + 1)); echo "FAIL on a plain folder: box '${box}', launcher $(ours kestrova-open), program $(ours kestrova)"; fi
[ -n "$box" ] && { xdotool windowactivate --sync "$box" key Return; }
wait_until 20 - gone kestrova-open ||
  { fails=$((fails + 1)); echo "FAIL the launcher's box did not end with Enter"; }
# What the dialog leaves: with "use as default" unticked, a choice remembered in the home's
# mimeapps.list; the desktop's default, as xdg-mime reads it, is unchanged.
echo "     the home's mimeapps.list after the choice: $(tr '\n' ' ' <"$XDG_CONFIG_HOME/mimeapps.list" 2>/dev/null)"
echo "     gio mime inode/directory after the choice: $(gmime)"

# PCManFM: its "Open With..." dialog lists the menu as menu-cache reads it.
cache="$work/menu.cache"
/usr/lib/menu-cache/menu-cache-gen -l C -i applications.menu -o "$cache" >"$work/menu-cache.log" 2>&1
entry=$(awk '/^lxde-education.directory$/ {e = 1} e && /^-kestrova.desktop$/ {p = 1} p {print; if (++n == 9) exit}' "$cache")
if grep -qx 'Kestrova' <<<"$entry" && grep -qE '^/usr/bin/kestrova-open %f$' <<<"$entry"; then
  echo "ok   PCManFM's application list (menu-cache): Kestrova under Education, /usr/bin/kestrova-open %f"; else
  fails=$((fails + 1)); echo "FAIL PCManFM's application list has no Kestrova under Education"; sed 's/^/       /' "$work/menu-cache.log"; fi
grep -q '^-kestrova-open.desktop$' "$cache" && { fails=$((fails + 1)); echo "FAIL the disc entry is in the menu"; }
echo "$fails failure(s)"
[ $fails -eq 0 ]
