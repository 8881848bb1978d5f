#!/usr/bin/env bash
# One damaged disc, made from the sample disc by file surgery, run as a reader would meet it: every
# message box is answered with Enter (and kept as a screenshot), the screens are clicked to their ends.
# The program must keep running, show at least MINBOXES boxes, end with exit code 0 and write nothing.
#   hostile.sh CASE MINBOXES PROGRAM SAMPLEDISC WORKDIR
set -u
case_=$1 minboxes=$2 prog=$3 sample=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"

disc="$work.disc"
rm -rf "$disc"; cp -r "$sample" "$disc"
cd "$disc" || exit 1

# overwrite FILE OFFSET BYTES: BYTES bytes of 0xA5 at OFFSET, the file's length kept.
overwrite() { perl -e 'open(F,"+<",$ARGV[0]) or die; binmode F; seek(F,$ARGV[1],0); print F "\xA5" x $ARGV[2]; close F' "$@"; }
# rename FILE OLD NEW: every UTF-16 copy of the name OLD in FILE becomes NEW (of the same length).
rename() { perl -MEncode -e 'local $/; open(F,"+<",$ARGV[0]) or die; binmode F; $a=<F>;
  ($o,$n)=map { encode("UTF-16LE",decode("UTF-8",$_)) } @ARGV[1,2]; $a=~s/\Q$o\E/$n/g;
  seek(F,0,0); print F $a; close F' "$@"; }
# picture_offset NAME: where the bytes of picture NAME sit in Part1.DLL.
picture_offset() {
  QT_QPA_PLATFORM=offscreen "$(dirname "$prog")/kestrova-disc" picture . "$1" 2>/dev/null >"$work.pic"
  perl -e 'local $/; open(A,"<",$ARGV[0]); binmode A; $a=<A>; open(B,"<",$ARGV[1]); binmode B; $b=<B>;
           print index($a,$b)' Part1.DLL "$work.pic"
}

probe=none watch=
case $case_ in
  db-missing) rm db.mdb ;;
  db-empty) : >db.mdb ;;
  db-truncated) truncate -s 6000 db.mdb ;;
  db-damaged-pages) overwrite db.mdb 8192 16384 ;;
  # The names are UTF-16 in the database's catalogue: the table renamed, a column renamed.
  db-wrong-table) rename db.mdb 中药库 中药材 ;;
  db-missing-column) rename db.mdb bh bx ;;
  part1-missing) rm Part1.DLL ;;
  part1-truncated) truncate -s 1000 Part1.DLL ;;
  part1-damaged) overwrite Part1.DLL 60 200 ;;
  photo-not-jpeg) overwrite Part1.DLL "$(picture_offset A0007T)" 64; probe=drug ;;
  photo-truncated)
    # An end-of-image marker a third of the way in: the data ends early.
    off=$(picture_offset A0007T)
    perl -e 'open(F,"+<",$ARGV[0]); binmode F; seek(F,$ARGV[1],0); print F "\xFF\xD9"; close F' Part1.DLL $((off + 9000))
    probe=drug ;;
  pages-missing) rm -rf Property cy sx.htm xz.htm; probe=pages ;;
  color-garbage) printf '\x00\xff[HTML BackgroundColor\nR==\xa3\nG=0x\nB=$$\n' >Color.ini; probe=mauve ;;
  face-missing) rm face.txt ;;
  music-missing) rm first.mid Splash.mid main.mid end.mid ;;
  music-not-midi) for f in first.mid Splash.mid main.mid end.mid; do head -c 3000 db.mdb >"$f"; done ;;
  no-audio-device) export PULSE_SERVER=unix:/nonexistent ALSA_CONFIG_PATH=/nonexistent; probe=drug ;;
  no-input-method) probe=ime ;;  # the session bus of the run has no IBus or Fcitx5 on it
  # Links out of the disc, to files that would open well: each is the file missing, and is never
  # opened (watched with inotify).
  face-outside) printf 'OUTSIDE\r\n' >"$work.outside"; rm face.txt; ln -s "$work.outside" face.txt; watch="$work.outside" ;;
  db-outside) mv db.mdb "$work.outside"; ln -s "$work.outside" db.mdb; watch="$work.outside" ;;
  part1-outside) mv Part1.DLL "$work.outside"; ln -s "$work.outside" Part1.DLL; watch="$work.outside" ;;
  # Markup in the first drug's name that names a pipe on the disc: shown as text, the pipe never
  # opened, and 退出 still ends the run.
  markup-fifo)
    src="$work.source"; rm -rf "$src" "$work.built"
    kit="$(dirname "$prog")/kestrova-disc"
    QT_QPA_PLATFORM=offscreen "$kit" extract . "$src" >/dev/null 2>&1 || { echo "FAIL: extract"; exit 1; }
    sed -i '2s/,人参,/,人参<img src=pipe.png><b>粗<\/b>,/' "$src/catalogue.csv"
    grep -q 'pipe.png' "$src/catalogue.csv" || { echo "FAIL: the name was not changed"; exit 1; }
    QT_QPA_PLATFORM=offscreen "$kit" build "$src" "$work.built" >/dev/null 2>&1 || { echo "FAIL: build"; exit 1; }
    cp "$work.built/db.mdb" db.mdb
    mkfifo pipe.png; watch="$disc/pipe.png"; probe=drug ;;
  *) echo "unknown case $case_"; exit 2 ;;
esac
cd /

if [ -n "$watch" ]; then
  rm -f "$work.inotify" "$work.inotify.log"
  inotifywait -m -e open -e access -o "$work.inotify" "$watch" 2>"$work.inotify.log" & watcher=$!
  for _ in $(seq 100); do grep -q 'established' "$work.inotify.log" 2>/dev/null && break; sleep 0.1; done
fi
session_start "$prog" "$disc" "$work"
boxes=0 probed=0 limit=240
while running; do
  [ $(( $(date +%s) - t0 )) -gt $limit ] && { echo "FAIL: still running after ${limit}s"; fails=$((fails + 1)); break; }
  sleep 1
  if [ "$(box_count)" -gt 0 ]; then
    boxes=$((boxes + 1)); shot "box-$boxes"; xdotool key Return; continue
  fi
  shot now
  if match now 390 580 10 10 12 27 24 16; then
    if [ $probed -eq 0 ]; then
      probed=1
      case $probe in
        drug|pages|mauve) click 66 108; sleep 1; click 86 131; sleep 1; click 140 154; sleep 2 ;;
        ime) click 717 329; sleep 1; click 633 257; sleep 1; shot ime-menu; xdotool key Escape ;;
      esac
      case $probe in pages|mauve) click 718 116; sleep 4; shot page ;; esac
      [ $probe = mauve ] && check "Color.ini garbage: the default mauve page" page 388 400 8 60 224 169 220 10
      continue
    fi
    click 716 402; continue  # 退出
  fi
  # Where a reader ends the preface and the credits; 退出 also when the browser window has no
  # background picture to recognise it by.
  click 390 580
  [ $(( $(date +%s) - t0 )) -gt 60 ] && click 716 402
done
echo "$boxes message box(es) answered"
[ $boxes -ge "$minboxes" ] || { echo "FAIL: expected at least $minboxes message box(es)"; fails=$((fails + 1)); }
if [ -n "$watch" ]; then
  kill $watcher 2>/dev/null
  if [ -s "$work.inotify" ]; then echo "FAIL: $watch was opened:"; head -5 "$work.inotify"; fails=$((fails + 1))
  else echo "ok   $watch was never opened"; fi
fi
session_finish 10
