#!/usr/bin/env bash
# Real input methods under Xvfb on a private session bus: the framework's list, Chinese composed in
# the name box with the input method chosen for it, Latin input in the Latin-name and stroke boxes.
#   run_ime.sh ibus|fcitx5 PROBE WORKDIR
set -u
fw=$1 probe=$2 work=$3
frameworks="$(dirname "$(realpath "$0")")/frameworks.sh"
. "$frameworks"
ime_prepare "$fw" "$work"

# Everything below runs inside one private session bus.
exec dbus-run-session -- bash -s "$fw" "$probe" "$work" "$xvfb" "$frameworks" <<'INNER'
fw=$1 probe=$2 work=$3 xvfb=$4
. "$5"
ime_session "$fw" "$work"

"$probe" "$pinyin" > "$work/out.txt" 2>"$work/err.txt" &
ppid=$!; pids+=($ppid)
sleep 1.5
# Latin-name box: composition must stay off.
xdotool mousemove 50 25 click 1; sleep 0.5
xdotool type --delay 80 nihao; xdotool key space; sleep 0.3
# Stroke box.
xdotool mousemove 50 75 click 1; sleep 0.5
xdotool type --delay 80 12; sleep 0.3
# Name box: pinyin.
xdotool mousemove 50 125 click 1; sleep 1
xdotool type --delay 120 nihao; sleep 0.5; xdotool key space; sleep 0.8
xdotool key Escape
for _ in $(seq 50); do kill -0 $ppid 2>/dev/null || break; sleep 0.1; done
cat "$work/out.txt"
ok=1
grep -q "^framework=$fw\$" "$work/out.txt" || { echo "FAIL: framework not detected"; ok=0; }
grep -q "^im=$pinyin\$" "$work/out.txt" || { echo "FAIL: $pinyin not listed"; ok=0; }
[ "$(grep -c '^im=' "$work/out.txt")" = "$(grep '^im=' "$work/out.txt" | sort -u | wc -l)" ] || { echo "FAIL: a name listed twice"; ok=0; }
grep '^im=' "$work/out.txt" | sed 's/^im=//' | LC_ALL=C sort -c -f 2>/dev/null || true
grep -q '^ld=nihao $' "$work/out.txt" || { echo "FAIL: Latin box composed"; ok=0; }
grep -q '^bh=12$' "$work/out.txt" || { echo "FAIL: stroke box"; ok=0; }
grep -q '^ym=你好$' "$work/out.txt" || { echo "FAIL: name box did not compose 你好"; ok=0; }
if [ "$fw" = ibus ]; then
  # More engines are installed than set up; only the set-up ones are listed.
  ibus list-engine | grep -q 'wubi-haifeng86' || { echo "FAIL: no engine installed beyond the set-up ones"; ok=0; }
  [ "$(grep '^im=' "$work/out.txt" | sed 's/^im=//')" = "$setup" ] || { echo "FAIL: engines listed that are not set up"; ok=0; }
fi
[ $ok = 1 ] && echo "OK: $fw"
[ $ok = 1 ]
INNER
