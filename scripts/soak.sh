#!/usr/bin/env bash
# The program read for a long time, as a reader would: a random walk of reader actions on the sample
# disc under an Xvfb of its own with a sound server (a null sink), 2-4 actions a second, weighted like
# real use (mostly stepping through drugs and their text pages, now and then the viewer and back).
# Every SAMPLE seconds the memory of every process of the tree is read: RSS, PSS, open descriptors,
# threads and shared-memory mappings (/dev/shm and memfd). At the end a least-squares slope per 1,000
# actions is fitted to each figure per kind of process, after the warm-up (WARMUP seconds).
#   scripts/soak.sh BUILD [ACTIONS] [OUT]   (10,000 actions; samples and slopes in OUT,
#                                            BUILD/soak-results unless given)
#   scripts/soak.sh --fit OUT                the slopes of the samples so far (of a run still going)
# The program runs from a copy of its files, so the build may change meanwhile.
# Slopes per 1,000 actions after the warm-up, of each kind's sum (and the count of its processes).
fit() {
awk -v warm="$warmup" '
  NR == 1 { next }
  { key = $1 SUBSEP $4; t[$1] = $1; a[$1] = $2; k[$4] = 1
    rss[key] += $5; pss[key] += $6; fds[key] += $7; th[key] += $8; shm[key] += $9; np[key]++ }
  function fit(arr, kind,   s, n, sx, sy, sxx, sxy, x, y, first, last) {
    n = sx = sy = sxx = sxy = 0
    for (s in t) { if (s + 0 < warm || !((s SUBSEP kind) in np)) continue
      x = a[s] / 1000; y = arr[s SUBSEP kind]; n++; sx += x; sy += y; sxx += x * x; sxy += x * y }
    if (n < 3 || n * sxx - sx * sx == 0) return "-"
    return sprintf("%.3g", (n * sxy - sx * sy) / (n * sxx - sx * sx))
  }
  function at(arr, kind, which,   s, best) {
    best = ""
    for (s in t) if ((s SUBSEP kind) in np && (best == "" || (which == "first" ? s + 0 < best + 0 : s + 0 > best + 0))) best = s
    return best == "" ? "-" : arr[best SUBSEP kind]
  }
  END {
    printf "%-9s %-22s %-22s %-22s %-18s %-16s\n", "kind", "RSS kB/1000 (first,last)", "PSS kB/1000", "fds/1000", "threads/1000", "shm maps/1000"
    for (kind in k)
      printf "%-9s %-22s %-22s %-22s %-18s %-16s\n", kind,
        fit(rss, kind) " (" at(rss, kind, "first") "," at(rss, kind, "last") ")",
        fit(pss, kind) " (" at(pss, kind, "first") "," at(pss, kind, "last") ")",
        fit(fds, kind) " (" at(fds, kind, "first") "," at(fds, kind, "last") ")",
        fit(th, kind) " (" at(th, kind, "first") "," at(th, kind, "last") ")",
        fit(shm, kind) " (" at(shm, kind, "first") "," at(shm, kind, "last") ")"
  }' "$out/samples.txt" >"$out/slopes.txt"
}
set -u
sample=${SAMPLE:-30}
warmup=${WARMUP:-300}
if [ "$1" = --fit ]; then out=$2; fit; cat "$out/slopes.txt"; exit 0; fi
build=$(cd "$1" && pwd)
actions=${2:-10000}
out=${3:-$build/soak-results}
src=$(cd "$(dirname "$0")/.." && pwd)
disc="$build/disc"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
. "$src/scripts/bench-session.sh"

mkdir -p "$work/bin"
cp "$build/bin/kestrova" "$build/bin/kestrova-mdb-reader" "$build/bin/libkestrova_webengine.so" "$work/bin/"
bench_session_start || exit 1
run=
trap 'bench_session_stop; [ -n "$run" ] && kill -9 $(descendants $run) 2>/dev/null; rm -rf "$work"' EXIT

ox=112 oy=84
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; }
shot() { import -window root "$work/shot.png" 2>/dev/null; }
colour() {
  convert "$work/shot.png" -crop "${3}x${4}+$((ox + $1))+$((oy + $2))" +repage -scale '1x1!' \
    -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}
near() {  # near "R G B" R G B TOL
  local a b c; read -r a b c <<<"$1"
  [ $(( a - $2 )) -le $5 ] && [ $(( $2 - a )) -le $5 ] && [ $(( b - $3 )) -le $5 ] &&
    [ $(( $3 - b )) -le $5 ] && [ $(( c - $4 )) -le $5 ] && [ $(( $4 - c )) -le $5 ]
}
# Where the program stands: browser, viewer, or other (a box, another screen).
screen() {
  shot
  if near "$(colour 40 10 300 60)" 73 93 136 30; then echo viewer
  elif near "$(colour 390 580 10 10)" 12 27 24 16; then echo browser
  else echo other; fi
}
await() {  # await NAME SECONDS
  local i
  for i in $(seq $(( $2 * 4 ))); do [ "$(screen)" = "$1" ] && return 0; sleep 0.25; done
  return 1
}

# sample T ACTIONS: one line per process: t actions pid kind rss_kb pss_kb fds threads shm_maps
sample() {
  local p kind
  for p in $(descendants "$run"); do
    case "$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)" in
      *--type=zygote*) kind=zygote ;; *--type=renderer*) kind=renderer ;; *--type=utility*) kind=utility ;;
      *--type=*) kind=helper ;; *kestrova-mdb-reader*) kind=reader ;; *) kind=main ;;
    esac
    awk -v t="$1" -v a="$2" -v p="$p" -v k="$kind" \
        -v fds="$(ls "/proc/$p/fd" 2>/dev/null | wc -l)" \
        -v th="$(ls "/proc/$p/task" 2>/dev/null | wc -l)" \
        -v shm="$(grep -cE '/dev/shm/|/memfd:' "/proc/$p/maps" 2>/dev/null)" \
        '/^Rss:/ { r = $2 } /^Pss:/ { s = $2 } END { if (r) print t, a, p, k, r, s, fds, th, shm }' \
        "/proc/$p/smaps_rollup" 2>/dev/null
  done
}

(cd "$disc" && exec "$work/bin/kestrova") >"$out/program.log" 2>&1 &
run=$!
for _ in $(seq 240); do shot; near "$(colour 390 580 10 10)" 212 1 92 20 && break; sleep 0.25; done
click 390 580
await browser 30 || { echo "the browser window never came" >&2; exit 1; }
click 66 108; sleep 1; click 86 131; sleep 1; click 140 154; sleep 2

echo "t actions pid kind rss_kb pss_kb fds threads shm_maps" >"$out/samples.txt"
start=$(date +%s); next=$start; state=browser n=0 resyncs=0
declare -A done_=()
while [ "$n" -lt "$actions" ]; do
  now=$(date +%s)
  if [ "$now" -ge "$next" ]; then
    sample $(( now - start )) "$n" >>"$out/samples.txt"
    next=$(( next + sample ))
    # Where it really stands; a box or a lost click is put right.
    s=$(screen)
    if [ "$s" = other ]; then
      xdotool key Return; sleep 1; s=$(screen); resyncs=$((resyncs + 1))
      [ "$s" = other ] && { click 630 53; sleep 1; s=$(screen); }
    fi
    [ "$s" != other ] && state=$s
    kill -0 "$run" 2>/dev/null || { echo "the program ended after $n actions" >&2; break; }
  fi
  r=$(( RANDOM % 100 ))
  if [ "$state" = browser ]; then
    if   [ $r -lt 26 ]; then a=next;     click 506 89
    elif [ $r -lt 36 ]; then a=previous; click 465 89
    elif [ $r -lt 38 ]; then a=first;    click 424 89
    elif [ $r -lt 40 ]; then a=last;     click 546 89
    elif [ $r -lt 56 ]; then a=tree;     click 140 $(( 153 + 23 * (RANDOM % 14) ))
    elif [ $r -lt 70 ]; then a=annotation; click 717 116
    elif [ $r -lt 78 ]; then a=keypoints; click 717 192; state=viewer; sleep 0.5
    elif [ $r -lt 90 ]; then a=picture;  click 717 256
    elif [ $r -lt 94 ]; then a=zoom;     click 611 91
    else a=tree_scroll; xdotool mousemove $((ox + 200)) $((oy + 300)) click $(( RANDOM % 2 ? 4 : 5 )); fi
  else
    if   [ $r -lt 30 ]; then a=viewer_next;     click 470 53
    elif [ $r -lt 50 ]; then a=viewer_previous; click 390 53
    else a=viewer_back; click 630 53; state=browser; sleep 0.3; fi
  fi
  done_[$a]=$(( ${done_[$a]:-0} + 1 ))
  n=$((n + 1))
  sleep "0.$(( 10 + RANDOM % 9 ))"
done
end=$(date +%s)
sample $(( end - start )) "$n" >>"$out/samples.txt"
{
  echo "$n actions in $(( end - start )) s ($(awk -v n="$n" -v s="$(( end - start ))" 'BEGIN { printf "%.2f", n / s }')/s), $resyncs put right"
  for a in "${!done_[@]}"; do echo "  $a ${done_[$a]}"; done | sort
} >"$out/summary.txt"

fit
cat "$out/summary.txt" "$out/slopes.txt"
