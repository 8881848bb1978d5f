#!/usr/bin/env bash
# A hostile first page on a copy of the sample disc, met as a reader meets it (文字注释 of the first
# drug), then 退出 to the credits; the program must end well and write nothing:
#   stores   Web SQL, local storage, IndexedDB and downloads (data:, blob:, a file): no file under
#            HOME or TMPDIR while the page is open, not even one held open after unlinking
#   colour   a colour input over the whole pane, clicked: no dialog window, the next click is taken
#   workers  four workers looping for ever: the renderer's processor time falls while the page is
#            hidden under the viewer, and once the page is left
#   pagetraps.sh CASE PROGRAM SAMPLEDISC WORKDIR
set -u
case_=$1 prog=$2 sample=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"

disc="$work.disc"
rm -rf "$disc"; cp -r "$sample" "$disc"
page() { iconv -f UTF-8 -t GBK >"$disc/Property/$1.htm"; }
red='<body style="margin:0;background:#c00000">'
case $case_ in
  stores)
    head -c 1048576 /dev/zero >"$disc/Property/data.bin"
    page w001 <<EOF
<html>$red<a id=d download="x.bin" href="data:application/octet-stream;base64,AAAA">d</a>
<a id=b download="y.bin">b</a><a id=f download href="data.bin">f</a><script>
var big = new Array(1 << 20).join('x');
try { var db = openDatabase('d', '1', 'd', 50 << 20); db.transaction(function(t){
  t.executeSql('CREATE TABLE t(v)'); for (var i = 0; i < 20; ++i) t.executeSql('INSERT INTO t VALUES(?)', [big]); }); } catch (e) {}
try { localStorage.setItem('k', big); } catch (e) {}
try { var q = indexedDB.open('i', 1); q.onupgradeneeded = function(){ q.result.createObjectStore('s'); };
  q.onsuccess = function(){ var t = q.result.transaction('s', 'readwrite');
    for (var i = 0; i < 20; ++i) t.objectStore('s').put(big + i, i); }; } catch (e) {}
document.getElementById('b').href = URL.createObjectURL(new Blob([big]));
['d', 'b', 'f'].forEach(function(id){ document.getElementById(id).click(); });
</script></body></html>
EOF
    ;;
  colour)
    page w001 <<EOF
<html>$red<input type=color style="position:fixed;left:0;top:0;width:100%;height:100%;opacity:0.01"></body></html>
EOF
    ;;
  workers)
    page w001 <<EOF
<html>$red<script>var s = URL.createObjectURL(new Blob(['for (;;) {}']));
for (var i = 0; i < 4; ++i) new Worker(s);</script></body></html>
EOF
    ;;
  *) echo "unknown case $case_"; exit 2 ;;
esac

# The program's processes: every one below the session's.
tree() { local p=$1 c; echo "$p"; for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do tree "$c"; done; }
# Clock ticks (user and system) of the engine's processes, all but the program itself.
ticks() { local p t=0 main; main=$(pgrep -P $pid -f "$prog" | head -1)
  for p in $(tree $pid); do [ "$p" = "$main" ] && continue
    t=$((t + $(awk '{ print $14 + $15 }' /proc/"$p"/stat 2>/dev/null || echo 0))); done; echo $t; }
# Processors busy over two seconds.
load() { local a b; a=$(ticks); sleep 2; b=$(ticks); echo $(( (b - a) * 100 / $(getconf CLK_TCK) / 2 )); }

session_start "$prog" "$disc" "$work"
to_first_page
await "文字注释: the hostile page" hostile 394 120 200 20 192 0 0 24 30

case $case_ in
  stores)
    sleep 4
    # XDG_RUNTIME_DIR is TMPDIR here: the one-instance lock of the display is the program's own.
    held=$(for p in $(tree $pid); do ls -l /proc/"$p"/fd 2>/dev/null; done | grep -F -e "$work/home" -e "$work/tmp" | grep -v -e '/dbus-1' -e '/pulse' -e '/kestrova-[^/]*\.lock$')
    if [ -n "$held" ]; then echo "FAIL files under HOME or TMPDIR held open:"; echo "$held" | head -5; fails=$((fails + 1))
    else echo "ok   no file under HOME or TMPDIR is held open"; fi
    left=$(cd "$work/home" && find . -mindepth 1 | head -5)
    [ -z "$left" ] && echo "ok   nothing written under HOME while the page is open" ||
      { echo "FAIL written under HOME:"; echo "$left"; fails=$((fails + 1)); } ;;
  colour)
    click 530 300; sleep 3; shot chooser
    [ "$(box_count)" -eq 0 ] && echo "ok   the colour input opens no window" ||
      { echo "FAIL a dialog window is open"; fails=$((fails + 1)); } ;;
  workers)
    busy=$(load)
    echo "page shown: $busy% of a processor"
    [ "$busy" -ge 150 ] || { echo "FAIL the workers did not run ($busy%)"; fails=$((fails + 1)); }
    # 鉴别要点: the text pane hidden under the viewer, whose own page is shown.
    click 718 192
    await "鉴别要点: the viewer over the hidden page" viewer 780 560 10 10 246 238 220 10 30
    for _ in $(seq 5); do hidden=$(load); [ "$hidden" -lt 30 ] && break; done
    [ "$hidden" -lt 30 ] && echo "ok   page hidden: $hidden% of a processor" ||
      { echo "FAIL still $hidden% of a processor with the page hidden"; fails=$((fails + 1)); }
    click 630 53
    await "返回: the browser window" returned 390 580 10 10 12 27 24 16 20
    click 506 89  # the next drug, and its own page
    await "the next page shows in its colour" normal 388 400 8 60 246 238 220 10 40
    for _ in $(seq 10); do idle=$(load); [ "$idle" -lt 30 ] && break; done
    [ "$idle" -lt 30 ] && echo "ok   page left: $idle% of a processor" ||
      { echo "FAIL still $idle% of a processor after the page was left"; fails=$((fails + 1)); } ;;
esac

click 716 402
await "退出: the credits" credits 100 100 100 100 14 20 45 16 30
click 700 550
session_finish 30
