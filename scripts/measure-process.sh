#!/usr/bin/env bash
# The whole program measured as a reader starts it, under its own Xvfb on the sample disc:
#   start-up to the first intro frame (the composition no longer black), and the memory (PSS and
#   RSS, summed over the process tree: the program, its helper, the web engine's processes) while
#   browsing with a text page open, beside a bare Qt WebEngine window showing the same page.
#   scripts/measure-process.sh BUILD    prints "name value" lines
set -u
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
source "$src/tests/e2e/session.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' RETURN

# tree_mem PID: "pss_kb rss_kb" of PID and all its descendants.
tree_mem() {
  local pids=$1 p all=""
  while [ -n "$pids" ]; do
    all="$all $pids"; local next=""
    for p in $pids; do next="$next $(pgrep -P "$p" | tr '\n' ' ')"; done
    pids=$(echo $next)
  done
  local pss=0 rss=0 v
  for p in $all; do
    v=$(awk '/^Pss:/{p=$2} /^Rss:/{r=$2} END{print p+0, r+0}' "/proc/$p/smaps_rollup" 2>/dev/null) || continue
    set -- $v; pss=$((pss + ${1:-0})); rss=$((rss + ${2:-0}))
  done
  echo "$pss $rss"
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

session_start "$build/bin/kestrova" "$build/disc" "$work/run"
start=$(now_ms) first=""
for _ in $(seq 400); do
  shot f
  c=$(colour f 0 0 800 600); set -- $c
  if [ $(( $1 + $2 + $3 )) -gt 30 ]; then first=$(( $(now_ms) - start )); break; fi
done
echo "startup_to_first_intro_frame_ms ${first:-none}"
# On to the browser window, a drug and its text page.
for _ in $(seq 60); do shot p; match p 390 580 10 10 212 1 92 20 && break; sleep 0.5; done
click 390 580
for _ in $(seq 60); do shot b; match b 390 580 10 10 12 27 24 16 && break; sleep 0.5; done
click 66 108; sleep 1; click 86 131; sleep 1; click 140 154; sleep 2; click 718 116; sleep 5
set -- $(tree_mem $pid)
echo "program_tree_pss_kb $1"; echo "program_tree_rss_kb $2"
click 716 402; sleep 3; click 700 550
session_finish 20 >/dev/null
kill $xvfb 2>/dev/null

# The floor: the bare window with the same page, in the same kind of session.
page=$(ls "$build/disc/Property/"*.htm | head -1)
E2E_ARGS=$page session_start "$build/bin/bare_webengine" "$build/disc" "$work/bare"
sleep 8
set -- $(tree_mem $pid)
echo "bare_webengine_tree_pss_kb $1"; echo "bare_webengine_tree_rss_kb $2"
kill $(pgrep -P $pid) 2>/dev/null; wait $pid 2>/dev/null
kill $xvfb 2>/dev/null
