# Sourced by the runs that read the accessibility bus (after "here" is set, with the script's own
# arguments): the run re-executes itself inside a session bus of its own, which the program, the
# accessibility bus and the probe share, then starts the program (session.sh) and a listener that
# follows the focus as a screen reader does.
#   probe COMMAND...        atspi_probe.py against the program; "probe focus": the last node focused
#   bus WHAT COMMAND... RE  the probe's answer matches RE within 10 s
#   all_named SCREEN        every focusable, showing node has a name
#   tab_to ROLE NAME        Tab until the focus is there
#   key KEY...              keys, then a short pause
if [ -z "${E2E_OWN_BUS:-}" ]; then
  # The accessibility bus's own runtime files go beside the work folder, not into the program's.
  mkdir -p "$3.bus"; chmod 700 "$3.bus"
  export XDG_RUNTIME_DIR="$3.bus" E2E_OWN_BUS=1
  exec timeout -k 10 280 dbus-run-session -- "$0" "$@"
fi
command -v /usr/bin/python3 >/dev/null && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  { echo "skip: no pyatspi (python3-pyatspi)"; exit 77; }
source "$here/session.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
session_start "$1" "$2" "$3"
probe() {
  # The focus as a screen reader follows it: the last node that took it.
  if [ "$1" = focus ]; then tail -n 1 "$work/focus.log"; return; fi
  /usr/bin/python3 "$here/atspi_probe.py" "$@" 2>>"$work/probe.log"
}
: >"$work/focus.log"
/usr/bin/python3 "$here/atspi_probe.py" listen "$work/focus.log" 2>>"$work/probe.log" &
listener=$!
trap 'kill $xvfb ${pulse:-} ${desktop:-} $listener 2>/dev/null; [ -n "${pid:-}" ] && kill -9 $pid 2>/dev/null' EXIT
key() { xdotool key --delay 60 "$@"; sleep 0.3; }

# bus WHAT COMMAND... PATTERN: the probe's answer matches the extended regular expression, within 10 s.
bus() {
  local what=$1 pattern=${*: -1} out= i
  local args=("${@:2:$#-2}")
  for i in $(seq 20); do
    out=$(probe "${args[@]}")
    if grep -Eq -- "$pattern" <<<"$out"; then echo "ok   bus: $what"; return 0; fi
    running || break; sleep 0.5
  done
  echo "FAIL bus: $what: '${args[*]}' said: $(head -c 400 <<<"$out")"; fails=$((fails + 1)); return 1
}
# Every focusable, showing node of the screen has a name.
all_named() {
  local out; out=$(probe unnamed)
  if [ -z "$out" ]; then echo "ok   bus: every focusable control of the $1 has a name"
  else echo "FAIL bus: unnamed controls on the $1:"; sed 's/^/       /' <<<"$out"; fails=$((fails + 1)); fi
}
# tab_to ROLE NAME: Tab until the focus is on that node (at most 30 presses).
tab_to() {
  local i
  for i in $(seq 30); do
    probe focus | grep -Eq "^$1	$2	" && { echo "ok   Tab reaches the $1 $2 ($i)"; return 0; }
    key Tab
  done
  echo "FAIL Tab never reaches the $1 $2 (focus: $(probe focus | cut -c1-120))"; fails=$((fails + 1)); return 1
}
