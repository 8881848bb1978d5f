#!/usr/bin/env bash
# The web views hidden and shown thirty times (鉴别要点 and 返回, with the text pane open): the
# program's own process keeps no more shared-memory mappings than after the first few rounds. With
# the first page open it has mapped no OpenGL driver (pages are drawn in software on X).
#   hideshow.sh PROGRAM DISC WORKDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
session_start "$1" "$2" "$3"
prog=$1

to_first_page
await "文字注释: the text pane" annotation 388 400 8 60 246 238 220 10 30

main=$(pgrep -P $pid -f "$prog" | head -1)
mappings() { grep -c -E '/dev/shm|memfd' /proc/"$main"/maps; }
# On X the pages are drawn in software: no OpenGL driver, and no shader compiler, in the program.
gl=$(grep -o -E '/[^ ]*(/dri/|libLLVM)[^ ]*' /proc/"$main"/maps | sort -u | tr '\n' ' ')
[ -z "$gl" ] && echo "ok   no OpenGL driver mapped with a page open" ||
  { echo "FAIL OpenGL mapped with a page open: $gl"; fails=$((fails + 1)); }
cycle() {
  click 718 192
  await "鉴别要点: the viewer" viewer 780 560 10 10 246 238 220 10 30 >/dev/null
  click 630 53
  await "返回: the browser window" returned 390 580 10 10 12 27 24 16 20 >/dev/null
}
counts=
rounds=${HIDESHOW_ROUNDS:-30}
for i in $(seq "$rounds"); do cycle; counts="$counts $(mappings)"; [ "$i" = 3 ] && first=$(mappings); done
last=$(mappings)
echo "mappings after each round:$counts"
# On a busy machine the engine holds a few more buffers while frames queue up (28 to 39 and back, in
# one run on two loaded cores); a mapping left behind stays. So the count is given up to 15 s at rest
# to come back to where it was after the first rounds (it was 27 to 37 over 30 rounds, for good).
settled=$last
for _ in $(seq 30); do [ "$settled" -le $((first + 2)) ] && break; sleep 0.5; settled=$(mappings); done
if [ "$settled" -le $((first + 2)) ]; then
  echo "ok   no mapping left behind by the hidden views ($first after 3 rounds, $last after $rounds, $settled at rest)"
else
  echo "FAIL the hidden views left $((settled - first)) mappings from round 3 to $rounds ($settled at rest)"
  fails=$((fails + 1))
fi

click 716 402
await "退出: the credits" credits 100 100 100 100 14 20 45 16 30
click 700 550
session_finish 30
