#!/usr/bin/env bash
# Builds and runs every benchmark, then prints one table: each ratio with its goal and pass or fail,
# and the whole program's start-up and memory measured under Xvfb (scripts/measure-process.sh).
#   scripts/bench.sh BUILD    (the raw results stay in BUILD/bench-results/)
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
out="$build/bench-results"
[ "${BENCH_REUSE:-0}" = 1 ] || cmake --build "$build" -j "$(nproc)" >/dev/null || exit 1
[ "${BENCH_REUSE:-0}" = 1 ] || { rm -rf "$out"; mkdir -p "$out"
for b in "$build"/bin/bench_*; do
  n=$(basename "$b")
  echo "running $n" >&2
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_out="$out/$n.json" --benchmark_out_format=json >"$out/$n.txt" 2>&1
done
"$src/scripts/measure-process.sh" "$build" >"$out/process.txt" 2>&1; }

# field BENCH NAME FIELD: a field of the named benchmark's first iteration run (times in its unit).
field() { jq -r --arg n "$2" --arg f "$3" \
  '[.benchmarks[] | select(.name == $n and .run_type == "iteration") | .[$f]][0] // empty' "$out/$1.json" 2>/dev/null; }
# styles SIZE max|median: over the transition styles at that size.
styles() { jq -r --arg s "$1" '[.benchmarks[] | select(.name | test("^style[0-9]+/" + $s + "/")) | .ratio] | sort |
  if length == 0 then empty elif "'$2'" == "max" then .[-1] else .[length / 2 | floor] end' "$out/bench_transitions.json" 2>/dev/null; }
proc() { sed -n "s/^$1 //p" "$out/process.txt"; }
div() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b }'; }

fail=0
row() {  # row WHAT VALUE GOAL   (GOAL "<= x", or "-" for a figure without a goal)
  local verdict v=$2
  [ -n "$v" ] && [ "$3" != "-" ] && v=$(awk -v x="$v" 'BEGIN { printf "%.3f", x }')
  if [ "$3" = "-" ]; then verdict="";
  elif [ -z "$2" ]; then verdict="missing"; fail=1
  elif awk -v v="$2" -v g="${3#<= }" 'BEGIN { exit !(v <= g) }'; then verdict="pass"
  else verdict="FAIL"; fail=1; fi
  printf '| %-62s | %10s | %7s | %-7s |\n' "$1" "${v:--}" "$3" "$verdict"
}

c=bench_catalogue
per_row_small=$(div "$(field $c OpenAndRead/5000/min_time:2.000/real_time ours_ms)" 5000)
per_row_large=$(div "$(field $c OpenAndRead/100000/min_time:2.000/real_time ours_ms)" 100000)
p=bench_pictures
echo
printf '| %-62s | %10s | %7s | %-7s |\n' "measurement (ratio to a floor in the same run)" "measured" "goal" "result"
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..64})" "$(printf -- '-%.0s' {1..12})" "---------" "---------"
row "catalogue: open and read 5,000 rows / mdb-export" "$(field $c OpenAndRead/5000/min_time:2.000/real_time ratio)" "<= 1.0"
row "catalogue: open and read 100,000 rows / mdb-export" "$(field $c OpenAndRead/100000/min_time:2.000/real_time ratio)" "<= 1.0"
row "catalogue: per-row time, 100,000 / 5,000 rows (linear)" "$(div "$per_row_large" "$per_row_small")" "<= 2.0"
row "catalogue: filter 100,000 rows, 3 clauses / SQLite LIKE" "$(field $c FilterRows/100000/min_time:1.000/real_time ratio)" "<= 0.15"
row "pictures: LoadResourcePicture / copy + jpeg_read_header" "$(div "$(field $p BM_LoadResourcePicture real_time)" "$(field $p BM_LoadFloor real_time)")" "<= 2.0"
row "pictures: first-draw decode / libjpeg-turbo, 800 x 600" "$(div "$(field $p BM_FirstDrawDecode/0 real_time)" "$(field $p BM_DecodeFloor/0 real_time)")" "<= 1.05"
row "pictures: first-draw decode / libjpeg-turbo, 304 x 352" "$(div "$(field $p BM_FirstDrawDecode/1 real_time)" "$(field $p BM_DecodeFloor/1 real_time)")" "<= 1.05"
row "pictures: first-draw decode / QImage::loadFromData, 800 x 600" "$(div "$(field $p BM_FirstDrawDecode/0 real_time)" "$(field $p BM_QtLoadFromData/0 real_time)")" "<= 0.8"
row "pictures: first-draw decode / QImage::loadFromData, 304 x 352" "$(div "$(field $p BM_FirstDrawDecode/1 real_time)" "$(field $p BM_QtLoadFromData/1 real_time)")" "<= 0.8"
row "pictures: 8192 x 8192 in 999 scans, load and draw / baseline decode" "$(div "$(field $p BM_ManyScans/min_time:1.000 real_time)" "$(field $p BM_LargeDecodeFloor/min_time:1.000 real_time)")" "<= 0.1"
f=bench_preface
row "preface: 50 MB face.txt / one at the 64 KiB read cap" "$(div "$(field $f Preface/2/min_time:1.000 real_time)" "$(field $f Preface/1/min_time:1.000 real_time)")" "<= 1.1"
row "preface: ms a 50 MB face.txt adds before the first frame" "$(awk -v a="$(field $f Preface/2/min_time:1.000 real_time)" -v b="$(field $f Preface/0/min_time:1.000 real_time)" 'BEGIN { if (a != "" && b != "") printf "%.3f", a - b }')" "<= 100"
row "transitions 800 x 600: slowest style / frame copy" "$(styles 800x600 max)" "<= 3.0"
row "transitions 800 x 600: median style / frame copy" "$(styles 800x600 median)" "<= 1.5"
row "transitions 304 x 352: slowest style / frame copy" "$(styles 304x352 max)" "<= 3.0"
row "transitions 304 x 352: median style / frame copy" "$(styles 304x352 median)" "<= 1.5"
b=bench_browser
row "trees: fill both, 100,000 records / one detached tree" "$(field $b fill/100000/min_time:1.000 ratio)" "<= 2.0"
row "trees: per-record time, 100,000 / 10,000 (linear)" "$(div "$(field $b fill/100000/min_time:1.000 fill_ns_per_record)" "$(field $b fill/10000/min_time:1.000 fill_ns_per_record)")" "<= 2.0"
row "ShowCurrentRecord / picture-load floor" "$(field $b show/min_time:1.000 ratio)" "<= 1.5"
row "search, all 100,000 pass / refilling the trees alone" "$(field bench_search all/min_time:2.000 ratio)" "<= 1.1"
row "search, a third pass / refilling the trees alone" "$(field bench_search third/min_time:2.000 ratio)" "<= 1.1"
row "start-up with the web browsers / without" "$(field bench_startup StartupWithAndWithout/iterations:10 ratio)" "<= 1.1"
row "music: render one second / FluidSynth's own player" "$(field bench_music render/min_time:2.000 ratio)" "<= 1.3"
row "music: open a 200,000-note file / FluidSynth's own player" "$(field bench_music open/min_time:1.000 ratio)" "<= 1.0"
row "kit: build 50,000 records / cp -r of the disc it made" "$(field bench_build Build50000/iterations:2/real_time ratio)" "<= 6.0"
row "whole program: start-up to the first intro frame, ms" "$(proc startup_to_first_intro_frame_ms)" "-"
row "whole program browsing, page open: PSS of the tree, MB" "$(div "$(proc program_tree_pss_kb)" 1024)" "-"
row "bare Qt WebEngine window, same page: PSS of the tree, MB" "$(div "$(proc bare_webengine_tree_pss_kb)" 1024)" "-"
row "whole program / bare window, PSS" "$(div "$(proc program_tree_pss_kb)" "$(proc bare_webengine_tree_pss_kb)")" "-"
row "whole program / bare window, RSS" "$(div "$(proc program_tree_rss_kb)" "$(proc bare_webengine_tree_rss_kb)")" "-"
echo
echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; raw results in $out"
exit $fail
