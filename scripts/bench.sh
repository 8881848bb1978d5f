#!/usr/bin/env bash
# Builds and runs every benchmark, then prints one table: each ratio with its goal and pass or fail,
# and the whole program's start-up and memory measured under Xvfb (scripts/measure-process.sh), and
# what it costs standing idle on each screen (scripts/measure-idle.sh; by thread in idle-threads.txt).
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
WARM_TRANSITION_LOG="$out/warm-transition.txt" \
  "$src/scripts/measure-process.sh" "$build" "${BENCH_TRIALS:-5}" >"$out/process.txt" 2>"$out/process.log"
echo "running measure-idle.sh" >&2
IDLE_THREADS="$out/idle-threads.txt" "$src/scripts/measure-idle.sh" "$build" "${BENCH_IDLE_TRIALS:-2}" \
  "${BENCH_IDLE_SECONDS:-20}" >"$out/idle.txt" 2>"$out/idle.log"; }

# field BENCH NAME FIELD: a field of the named benchmark's first iteration run (times in its unit).
field() { jq -r --arg n "$2" --arg f "$3" \
  '[.benchmarks[] | select(.name == $n and .run_type == "iteration") | .[$f]][0] // empty' "$out/$1.json" 2>/dev/null; }
# styles SIZE max|median: over the transition styles at that size.
styles() { jq -r --arg s "$1" '[.benchmarks[] | select(.name | test("^style[0-9]+/" + $s + "/")) | .ratio] | sort |
  if length == 0 then empty elif "'$2'" == "max" then .[-1] else .[length / 2 | floor] end' "$out/bench_transitions.json" 2>/dev/null; }
# proc NAME: the median over the trials of scripts/measure-process.sh; spread NAME: "min-max".
proc() { sed -n "s/^$1 \([^ ]*\) .*/\1/p" "$out/process.txt"; }
spread() { sed -n "s/^$1 [^ ]* \([^ ]*\) \([^ ]*\)$/\1 \2/p" "$out/process.txt" |
  awk '{ printf "%.3g-%.3g", $1, $2 }'; }
# Full precision: a ratio of two quotients must not divide figures already rounded.
div() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.9g", a / b }'; }

fail=0
row() {  # row WHAT VALUE GOAL [SPREAD]   (GOAL "<= x", ">= x", or "-" for a figure without a goal)
  local verdict v=$2 op=${3%% *} g=${3#* }
  [ -n "$v" ] && v=$(awk -v x="$v" 'BEGIN { printf (x >= 100 ? "%.0f" : "%.3f"), x }')
  if [ "$3" = "-" ]; then verdict="";
  elif [ -z "$2" ]; then verdict="missing"; fail=1
  elif awk -v v="$2" -v g="$g" -v op="$op" 'BEGIN { exit !(op == ">=" ? v >= g : v <= g) }'; then verdict="pass"
  else verdict="FAIL"; fail=1; fi
  printf '| %-66s | %10s | %-15s | %7s | %-7s |\n' "$1" "${v:--}" "${4:-}" "$3" "$verdict"
}
prow() {  # prow WHAT NAME GOAL: a row of the whole program's figures, with its spread over the trials
  row "$1" "$(proc "$2")" "$3" "$(spread "$2")"
}
irow() {  # irow WHAT NAME GOAL: the same from scripts/measure-idle.sh
  row "$1" "$(sed -n "s/^$2 \([^ ]*\) .*/\1/p" "$out/idle.txt")" "$3" \
    "$(sed -n "s/^$2 [^ ]* \([^ ]*\) \([^ ]*\)$/\1 \2/p" "$out/idle.txt" | awk '{ printf "%.3g-%.3g", $1, $2 }')"
}

c=bench_catalogue
per_row_small=$(div "$(field $c OpenAndRead/5000/min_time:2.000/real_time ours_ms)" 5000)
per_row_large=$(div "$(field $c OpenAndRead/100000/min_time:2.000/real_time ours_ms)" 100000)
p=bench_pictures
echo
printf '| %-66s | %10s | %-15s | %7s | %-7s |\n' "measurement (ratio to a floor in the same run)" "measured" "spread" "goal" "result"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..68})" "$(printf -- '-%.0s' {1..12})" "$(printf -- '-%.0s' {1..17})" "---------" "---------"
row "catalogue: open and read 5,000 rows / mdb-export" "$(field $c OpenAndRead/5000/min_time:2.000/real_time ratio)" "<= 1.0"
row "catalogue: open and read 100,000 rows / mdb-export" "$(field $c OpenAndRead/100000/min_time:2.000/real_time ratio)" "<= 1.0"
row "catalogue: per-row time, 100,000 / 5,000 rows (linear)" "$(div "$per_row_large" "$per_row_small")" "<= 2.0"
row "catalogue: filter 100,000 rows, 3 clauses / SQLite LIKE" "$(field $c FilterRows/100000/min_time:1.000/real_time ratio)" "<= 0.15"
row "pictures: LoadResourcePicture / copy + jpeg_read_header" "$(div "$(field $p BM_LoadResourcePicture real_time)" "$(field $p BM_LoadFloor real_time)")" "<= 2.0"
# The two decodes run in turn, pair by pair: the ratio of their median runs.
row "pictures: first-draw decode / libjpeg-turbo, 800 x 600" "$(field $p BM_DecodePair/0/iterations:1000 ratio)" "<= 1.05"
row "pictures: first-draw decode / libjpeg-turbo, 304 x 352" "$(field $p BM_DecodePair/1/iterations:1000 ratio)" "<= 1.05"
# For reference: Qt's loader is libjpeg-turbo plus Qt's own work, so no goal below it holds.
row "pictures: first-draw decode / QImage::loadFromData, 800 x 600" "$(div "$(field $p BM_FirstDrawDecode/0 real_time)" "$(field $p BM_QtLoadFromData/0 real_time)")" "-"
row "pictures: first-draw decode / QImage::loadFromData, 304 x 352" "$(div "$(field $p BM_FirstDrawDecode/1 real_time)" "$(field $p BM_QtLoadFromData/1 real_time)")" "-"
row "pictures: 8192 x 8192 in 999 scans, load and draw / baseline decode" "$(div "$(field $p BM_ManyScans/min_time:1.000 real_time)" "$(field $p BM_LargeDecodeFloor/min_time:1.000 real_time)")" "<= 0.1"
f=bench_preface
# The two texts run in turn, pair by pair: the ratio of their median runs.
row "preface: 50 MB face.txt / one at the 64 KiB read cap" "$(field $f CapHugePair/iterations:300 ratio)" "<= 1.1"
row "preface: ms a 50 MB face.txt adds before the first frame" "$(awk -v a="$(field $f Preface/2/min_time:1.000 real_time)" -v b="$(field $f Preface/0/min_time:1.000 real_time)" 'BEGIN { if (a != "" && b != "") printf "%.3f", a - b }')" "<= 100"
row "transitions 800 x 600: slowest style / frame copy" "$(styles 800x600 max)" "<= 3.0"
row "transitions 800 x 600: median style / frame copy" "$(styles 800x600 median)" "<= 1.5"
row "transitions 304 x 352: slowest style / frame copy" "$(styles 304x352 max)" "<= 3.0"
row "transitions 304 x 352: median style / frame copy" "$(styles 304x352 median)" "<= 1.5"
b=bench_browser
row "trees: fill both, 100,000 records / one detached tree" "$(field $b fill/100000/min_time:3.000 ratio)" "<= 2.0"
# Growth in each size's ratio to its floor: what both pay for memory at 100,000 cancels.
row "trees: per-record growth 10,000 to 100,000 / the floor's (linear)" "$(div "$(field $b fill/100000/min_time:3.000 ratio)" "$(field $b fill/10000/min_time:3.000 ratio)")" "<= 2.0"
row "ShowCurrentRecord / picture-load floor" "$(field $b show/min_time:1.000 ratio)" "<= 1.5"
row "search, all 100,000 pass / refilling the trees alone" "$(field bench_search all/min_time:6.000 ratio)" "<= 1.1"
row "search, a third pass / refilling the trees alone" "$(field bench_search third/min_time:6.000 ratio)" "<= 1.1"
row "start-up with the web browsers / without" "$(field bench_startup StartupWithAndWithout/iterations:10 ratio)" "<= 1.1"
row "music: render one second / FluidSynth's own player" "$(field bench_music render/min_time:2.000 ratio)" "<= 1.3"
row "music: open a 200,000-note file / FluidSynth's own player" "$(field bench_music open/min_time:1.000 ratio)" "<= 1.0"
row "kit: build 50,000 records / cp -r of the disc it made" "$(field bench_build Build50000/iterations:2/real_time ratio)" "<= 6.0"
z=bench_zim
# libzim compresses the pages at zstd's level 19, which it does not let one change: most of the time.
row "kit: zim of 50,000 records / cp of the edition it made" "$(field $z Zim50000/iterations:3/real_time ratio)" "<= 250"
# 50 clients asking for one drug's article; the floor is busybox httpd sending the same bytes.
row "kiwix-serve, 50 clients: requests/s / static file's" "$(field $z Serve50Clients/iterations:1/real_time rps_ratio)" ">= 1.5"
row "kiwix-serve, 50 clients: p99 latency / static file's" "$(field $z Serve50Clients/iterations:1/real_time p99_ratio)" "<= 1.0"
row "  kiwix-serve requests/s" "$(field $z Serve50Clients/iterations:1/real_time kiwix_rps)" "-"
row "  kiwix-serve p99 latency, ms" "$(field $z Serve50Clients/iterations:1/real_time kiwix_p99_ms)" "-"
row "  busybox httpd, the same bytes: requests/s" "$(field $z Serve50Clients/iterations:1/real_time static_rps)" "-"
row "  busybox httpd, the same bytes: p99 latency, ms" "$(field $z Serve50Clients/iterations:1/real_time static_p99_ms)" "-"
# The whole program under Xvfb, each ratio taken trial by trial against floors run in between.
prow "first text page (文字注释) / the next drug's page, engine warm" ratio_first_page "<= 1.1"
prow "  first text page, ms" first_page_ms "-"
prow "  the next drug's page, ms" next_page_ms "-"
prow "start-up to the first intro pixel / bare Qt window with one JPEG" ratio_startup_bare "<= 1.5"
prow "  start-up, ms (music playing)" program_startup_ms "-"
prow "  bare Qt window, ms" bare_picture_startup_ms "-"
prow "  the same with the program's libraries linked, ms" bare_picture_linked_startup_ms "-"
prow "  the same with Qt WebEngine linked, ms" bare_picture_webengine_startup_ms "-"
prow "memory, text page open: RSS of the tree / bare WebEngine window" ratio_page_rss "<= 1.0"
prow "  PSS of the tree / bare WebEngine window" ratio_page_pss "-"
prow "  RSS of the tree, kB: the program" program_page_tree_rss_kb "-"
prow "  of which the program's own process, kB" program_page_main_rss_kb "-"
prow "  of which the engine's zygotes, kB" program_page_zygote_rss_kb "-"
prow "  of which page processes (both pages in one), kB" program_page_renderer_rss_kb "-"
prow "  page processes" program_page_renderer_count "<= 1"
prow "  RSS of the tree, kB: bare WebEngine window" bare_webengine_tree_rss_kb "-"
prow "memory before any page (first intro frame) / Qt WebEngine linked, unused" ratio_first_frame_rss "<= 1.2"
prow "  RSS, kB: the program at its first intro frame" program_first_frame_tree_rss_kb "-"
prow "  RSS, kB: bare Qt window / with Qt WebEngine linked" bare_picture_webengine_first_frame_tree_rss_kb "-"
prow "  engine warm, browsing, before any page / bare WebEngine with a page" ratio_warm_rss "-"
prow "click on a drug to the first changed pixel / bare click-decode-paint" ratio_click "<= 1.2"
prow "  click to the first changed pixel, ms" click_to_first_pixel_ms "-"
prow "transition on the screen: frames shown / 25 (display pace)" ratio_transition_frames ">= 1.0"
prow "transition on the screen: click to its last frame / 25 x 17 ms" ratio_transition_wall "<= 1.05"
prow "  its longest frame interval / 17 ms (a drug's, the engine warm)" ratio_transition_gap "<= 1.5"
prow "browser's first transition, warm-up running: longest gap / 17 ms" ratio_warm_first_gap "<= 1.5"
prow "  its median frame interval / 17 ms" ratio_warm_first_median "-"
prow "  start to last frame / 25 x 17 ms" ratio_warm_first_wall "<= 1.05"
prow "  the warm-up ran across it (1 yes, 0 no)" warm_transition_warmup_running ">= 1"
prow "intro's first reveal, warm-up running: longest frame interval / 40 ms" ratio_intro_gap "<= 1.5"
prow "intro's first reveal, warm-up running: first to last frame / 24 x 40 ms" ratio_intro_span "<= 1.03"
prow "  first to last frame, ms" intro_reveal_span_ms "-"
# Standing idle, the whole tree against FluidSynth's own player playing the same file beside it.
for screen in preface browser viewer credits; do
  case $screen in
    preface) what="preface (Splash.mid)" ;; browser) what="browser, a drug shown (main.mid)" ;;
    viewer) what="viewer (main.mid)" ;; credits) what="credits while end.mid plays" ;;
  esac
  irow "idle CPU, $what / FluidSynth's own player" ratio_idle_${screen}_cpu "<= 1.0"
  irow "  wake-ups / FluidSynth's own player's" ratio_idle_${screen}_wakeups "-"
done
irow "at rest, no music (credits after end.mid): % of a core" rest_cpu_pct "<= 0.1"
irow "at rest, no music: wake-ups per second" rest_wakeups "<= 50"
echo
echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; raw results in $out"
exit $fail
