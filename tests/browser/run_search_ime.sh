#!/usr/bin/env bash
# The browser window's search boxes and input-method menu under a real input-method framework, on
# Xvfb and a private session bus (set up as tests/platform/ime/run_ime.sh does): the menu lists the
# framework's input methods, the Latin-name and stroke boxes take Latin input, and the name box,
# given pinyin through the menu, composes 你好 from "nihao" and a space.
#   run_search_ime.sh ibus|fcitx5 PROBE WORKDIR
set -u
fw=$1 probe=$2 work=$3
frameworks="$(dirname "$(realpath "$0")")/../platform/ime/frameworks.sh"
. "$frameworks"
ime_prepare "$fw" "$work"

exec dbus-run-session -- bash -s "$fw" "$probe" "$work" "$xvfb" "$frameworks" <<'INNER'
fw=$1 probe=$2 work=$3 xvfb=$4
. "$5"
ime_session "$fw" "$work"

out="$work/out.txt"
"$probe" > "$out" 2>"$work/err.txt" &
ppid=$!; pids+=($ppid)
waitfor() { for _ in $(seq 150); do grep -q "$1" "$out" && return 0; sleep 0.1; done; echo "FAIL: no '$1' from the window"; return 1; }
at() { grep "^at $1 " "$out" | head -1 | cut -d' ' -f3-; }
click() { xdotool mousemove $1 $2 click 1; }

ok=1
waitfor '^corner ' || ok=0
if [ $ok = 1 ]; then
  # Latin-name box: composition must stay off.
  click $(at txtld); sleep 0.5
  xdotool type --delay 80 nihao; xdotool key space; sleep 0.3
  # Stroke box.
  click $(at txtbh); sleep 0.5
  xdotool type --delay 80 12; sleep 0.3
  # Pinyin for the name box, chosen in the window's own menu.
  click $(at btnPopupMenu)
  if waitfor "^item $pinyin "; then
    click $(grep "^item $pinyin " "$out" | head -1 | awk '{print $(NF-1), $NF}'); sleep 0.5
  else ok=0; fi
  click $(at txtym); sleep 1
  xdotool type --delay 120 nihao; sleep 0.5; xdotool key space; sleep 0.8
  xdotool key F12
fi
for _ in $(seq 50); do kill -0 $ppid 2>/dev/null || break; sleep 0.1; done
cat "$out"

grep -q "^framework=$fw\$" "$out" || { echo "FAIL: framework not detected"; ok=0; }
grep -q "^im=$pinyin\$" "$out" || { echo "FAIL: $pinyin not listed"; ok=0; }
[ "$(grep '^im=' "$out" | sed 's/^im=//')" = "$(grep '^menu=' "$out" | sed 's/^menu=//')" ] \
  || { echo "FAIL: the menu's items are not the framework's list"; ok=0; }
[ "$(grep -c '^menu=' "$out")" -ge 2 ] || { echo "FAIL: fewer than two input methods in the menu"; ok=0; }
[ "$(grep -c '^menu=' "$out")" = "$(grep '^menu=' "$out" | sort -u | wc -l)" ] || { echo "FAIL: a name listed twice"; ok=0; }
# At the button's corner, moved left only as far as it takes to keep the menu on the 800-pixel screen.
read -r _ mx my mw < <(grep '^menuat ' "$out" | head -1)
read -r _ cx cy < <(grep '^corner ' "$out")
[ -n "${mw:-}" ] && [ "$my" = "$cy" ] && [ "$mx" = "$(( cx + mw > 800 ? 800 - mw : cx ))" ] \
  || { echo "FAIL: the menu did not open at the button's corner"; ok=0; }
grep -q '^ld=nihao $' "$out" || { echo "FAIL: Latin box composed"; ok=0; }
grep -q '^bh=12$' "$out" || { echo "FAIL: stroke box"; ok=0; }
grep -q "^ymime=$pinyin\$" "$out" || { echo "FAIL: the menu's choice is not the name box's input method"; ok=0; }
grep -q '^ldime=中文 (简体) - 五笔加加$' "$out" || { echo "FAIL: the Latin box's input method changed"; ok=0; }
grep -q '^ym=你好$' "$out" || { echo "FAIL: name box did not compose 你好"; ok=0; }
grep -q '^box=' "$out" && { echo "FAIL: a message box appeared"; ok=0; }
[ $ok = 1 ] && echo "OK: $fw"
[ $ok = 1 ]
INNER
