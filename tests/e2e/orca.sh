#!/usr/bin/env bash
# What the screen reader Orca says at the steps of a visit made by the keyboard alone: the preface,
# a drug shown, its page's first sentence, the no-match box, the credits. Orca runs on the run's own
# accessibility bus with its speech going to its debug log ("SPEECH OUTPUT" lines):
#   orca.sh PROGRAM DISC WORKDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
command -v orca >/dev/null || { echo "skip: no orca"; exit 77; }
source "$here/atspi.sh"

await "the preface on its crimson background" preface 390 580 10 10 212 1 92 20 60
# Orca keeps its settings and files apart from the program's, in memory where it can. It declines to
# start beside another Orca of the same user, whatever its session: a run waits for one to end (two
# minutes at most), and skips when another still runs.
mkdir -p "$work/orca/run"; chmod 700 "$work/orca/run"
for _ in $(seq 240); do pgrep -u "$(id -u)" -x orca >/dev/null || break; sleep 0.5; done
# Orca writes its debug file through Python's block buffer, so an utterance could sit unwritten until
# later speech pushed it out: a sitecustomize of the run's own opens that one file line-buffered.
mkdir -p "$work/orca/py"
cat >"$work/orca/py/sitecustomize.py" <<'PY'
import builtins, os
_open, _log = builtins.open, os.environ.get("KESTROVA_ORCA_LOG")
def _line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if _log and file == _log and "w" in mode and buffering == -1:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)
builtins.open = _line_buffered
PY
HOME="$work/orca" XDG_RUNTIME_DIR="$work/orca/run" XDG_CONFIG_HOME="$work/orca/config" XDG_DATA_HOME="$work/orca/data" \
  XDG_CACHE_HOME="$work/orca/cache" GSETTINGS_BACKEND=memory \
  PYTHONPATH="$work/orca/py" KESTROVA_ORCA_LOG="$work/orca.log" \
  orca --debug-file="$work/orca.log" >"$work/orca.out" 2>&1 &
orca=$!
trap 'kill $xvfb ${pulse:-} ${desktop:-} $listener $orca 2>/dev/null; [ -n "${pid:-}" ] && kill -9 $pid 2>/dev/null' EXIT
# What Orca said, one utterance a line (an utterance may run over several lines of the log).
spoken() {
  awk '/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9]+ - / { if (u != "") print u; u = ""; on = /SPEECH OUTPUT:/ }
       on { u = u (u == "" ? "" : " ") $0 } END { if (u != "") print u }' "$work/orca.log" 2>/dev/null |
    sed "s/^.*SPEECH OUTPUT: '//; s/'[ ]*{.*$//"
}
mark_speech() { said_from=$(spoken | wc -l); log_at_mark=$(stat -c %s "$work/orca.log"); }
# said WHAT TEXT: Orca has said TEXT since the last mark, within 45 s (a busy machine).
said() {
  local i
  for i in $(seq 90); do
    if spoken | tail -n +$((said_from + 1)) | tr -d '\n' | grep -Fq -- "$2"; then echo "ok   Orca says $1: $2"; return 0; fi
    sleep 0.5
  done
  # Orca logs every key it is sent: a log that has not grown since the mark, through the step's keys,
  # is Orca's own hang (seen once on a busy machine, after a traceback of its own in orca.out).
  if [ "$(stat -c %s "$work/orca.log")" = "$log_at_mark" ]; then
    echo "skip: Orca stopped answering before $1 (its log stands still; its output:)"
    tail -5 "$work/orca.out" | sed 's/^/       /'; exit 77
  fi
  echo "FAIL Orca does not say $1 ($2); it said:"; spoken | tail -n +$((said_from + 1)) | tail -8 | sed 's/^/       /'
  fails=$((fails + 1)); return 1
}
said_from=0 log_at_mark=
for _ in $(seq 40); do grep -q 'SPEECH OUTPUT' "$work/orca.log" 2>/dev/null && break; sleep 0.5; done
if grep -q 'Another screen reader' "$work/orca.out"; then echo "skip: another Orca of this user runs"; exit 77; fi
said "it is on" "Screen reader on"

mark_speech
key Return
await "Enter ends the preface: the browser window" browser 390 580 10 10 12 27 24 16 30
tab_to "(tree|table cell)" "[^	]+"
key Right Down Right Down
caption() { probe showing | awk -F'\t' '$1 == "label" && $2 ~ /--/ { print $2; exit }'; }
mark_speech
key Return
caption=$(caption)
[ -n "$caption" ] || { echo "FAIL no drug shown"; fails=$((fails + 1)); }
said "the drug shown" "${caption:-no caption}"
# The buttons step through the drugs while the focus stays on them (and the tree follows without the
# focus): each drug shown is spoken, every time, with its whole caption line.
for button in 下幅 下幅 上幅; do
  [ "$button" = 上幅 ] && key shift+Tab
  mark_speech
  key space
  for _ in $(seq 20); do now=$(caption); [ "$now" != "$caption" ] && break; sleep 0.5; done
  [ "$now" != "$caption" ] || { echo "FAIL $button shows no other drug"; fails=$((fails + 1)); }
  caption=$now
  said "the drug $button shows, the focus staying on it" "$caption"
done

tab_to "push button" 文字注释
key Return
await "文字注释: the page on the colour of Color.ini" annotation 388 400 8 60 246 238 220 10 30
text=$(probe showing | awk -F'\t' '$1 == "frame" && length($3) > 40 { print $3; exit }')
sentence=$(sed 's/。.*//' <<<"$text" | awk '{ print $NF }' | cut -c1-60)
mark_speech
for i in $(seq 10); do probe focus | grep -q '^document web' && break; key shift+Tab; done
said "the page's first sentence" "${sentence:-no page text}"
# Say All (the keypad's plus) reads the page through from its start, a sentence an utterance.
mark_speech
key KP_Add
read_alone=
for _ in $(seq 90); do
  spoken | tail -n +$((said_from + 1)) | sed "s/'\$//" | grep -Fxq -- "${sentence:-no page text}。" && { read_alone=1; break; }
  sleep 0.5
done
if [ -n "$read_alone" ]; then echo "ok   Say All reads the page sentence by sentence: ${sentence}。"
else echo "FAIL Say All does not read the page's first sentence alone; Orca said:"
  spoken | tail -n +$((said_from + 1)) | tail -6 | cut -c1-160 | sed 's/^/       /'; fails=$((fails + 1)); fi
# Control stops the reading.
key ctrl

tab_to "push button" 查询
key Return; sleep 1
tab_to text 拉丁
mark_speech
key ctrl+a BackSpace; xdotool type --delay 40 zzz; key Return
said "the no-match box" "没能按您输入的条件检索到任何东西"
key Return
sleep 1; before_tab=$(wc -l <"$work/focus.log"); key Tab; sleep 1
if [ "$(wc -l <"$work/focus.log")" = "$before_tab" ]; then
  echo "note the keyboard did not come back to the window after the box: given to it"
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do xdotool windowfocus "$w" 2>/dev/null; done
fi

tab_to "push button" 退出
mark_speech
key Return
await "退出 by Enter: the credits' night sky" credits 100 100 100 100 14 20 45 16 30
said "the credits" "程序设计"
spoken >"$work/spoken.txt"
sleep 1; key Escape
session_finish 30
