#!/usr/bin/env bash
# Starts an installed desktop entry as a desktop would, under an Xvfb of its own (session.sh):
#   desktop-entry.sh ENTRY.desktop WORKDIR [FOLDER]
# its Exec (with %f/%F/%u/%U standing for FOLDER when given) in its Path, else in the home folder;
# E2E_DISC names the disc an entry opens when it is given no folder and names none itself.
# A folder holding a disc: the intro and the preface follow one another with no message box, and
# the reader's way out (preface, 退出, credits) ends the program with exit code 0. A folder without
# one (EXPECT=refused): the launcher's message box, no program started, exit code 1 after Enter.
set -u
here=$(cd "$(dirname "$0")" && pwd)
entry=$1 work=$2 folder=${3:-}
source "$here/session.sh"

key() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
exec_line=$(key Exec) path=$(key Path)
[ -n "$exec_line" ] || { echo "FAIL $entry has no Exec"; exit 1; }
# The field codes a file manager fills in; this launcher takes a single folder.
args=()
read -r -a words <<<"$exec_line"
prog=${words[0]}
for w in "${words[@]:1}"; do
  case "$w" in %f|%F|%u|%U) [ -n "$folder" ] && args+=("$folder");; %*) ;; *) args+=("$w");; esac
done
echo "running: $prog ${args[*]} (in ${path:-the home folder})"
# The disc: the folder given, else the entry's Path, else the folder its Exec names, else E2E_DISC.
last=${E2E_DISC:-}; [ ${#args[@]} -eq 0 ] || last=${args[${#args[@]}-1]}
disc=${folder:-${path:-$last}}
[ -n "$path" ] || export E2E_CWD="$work/home"
E2E_ARGS="${args[*]}" session_start "$prog" "$disc" "$work"

if [ "${EXPECT:-disc}" = refused ]; then
  for _ in $(seq 60); do [ "$(box_count)" -ge 1 ] && break; running || break; sleep 0.5; done
  shot refused
  if [ "$(box_count)" -ge 1 ]; then echo "ok   the launcher's message box"; else
    echo "FAIL no message box"; fails=$((fails + 1)); fi
  # No program was started in the folder (the launcher would have replaced itself with it).
  for p in $(pgrep -x kestrova); do
    [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$(realpath "$folder")" ] &&
      { echo "FAIL the program started in $folder"; fails=$((fails + 1)); }
  done
  xdotool key Return
  session_finish 20 1
  grep -q "db.mdb" "$work/stderr.log" && echo "ok   the launcher says why: $(grep db.mdb "$work/stderr.log")" ||
    { echo "FAIL no reason on stderr"; exit 1; }
  exit 0
fi

await "the intro" intro 500 150 40 40 224 163 135 40 60
[ "$(box_count)" -eq 0 ] && echo "ok   no message box at the intro" || { echo "FAIL a message box"; fails=$((fails + 1)); }
await "the preface follows" preface 390 580 10 10 212 1 92 20 60
[ "$(box_count)" -eq 0 ] && echo "ok   no message box at the preface" || { echo "FAIL a message box"; fails=$((fails + 1)); }
click 390 580
await "the browser window" browser 390 580 10 10 12 27 24 16 30
click 716 402
await "the credits" credits 100 100 100 100 14 20 45 16 30
click 700 550
session_finish 30
