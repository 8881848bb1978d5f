#!/usr/bin/env bash
# The whole program measured as a reader meets it, under an Xvfb of its own on the sample disc, with
# a sound server (a null sink) so the music plays, beside floors run in the same session and
# interleaved with it trial by trial. The screen is looked at through shared memory every 0.2-1 ms
# (bench/probe/screenprobe.c).
#   start-up: exec to the first intro pixel that is not black, against a bare Qt window showing one
#     800 x 600 JPEG, the same with the program's libraries linked, and with Qt WebEngine linked;
#     the memory of each at that moment (the process is stopped there);
#   browsing: the memory before any page (engine warm), a click on a drug to the first changed
#     pixel and the frames its transition put on the screen, the first text page (文字注释) and the
#     next drug's page on the warm engine, the memory with a page open, by process;
#   the intro's first reveal on a start of its own, the engine's warm-up running: its frames'
#     longest interval and its length;
#   the browser window's first transition started as the engine's warm-up starts: its frames'
#     longest and median intervals, its length, and whether the warm-up ran across it;
#   the bare Qt WebEngine window with the same page, its memory by process.
#   scripts/measure-process.sh BUILD [TRIALS]    prints "name median min max" lines
# With MEASURE_ONLY=pages only the program's browsing rows run (no floors, no reveal, no bare
# window); with PAGE_SHOTS=DIR the screen before and after each page's click is kept there.
set -u
build=$(cd "$1" && pwd)
trials=${2:-5}
src=$(cd "$(dirname "$0")/.." && pwd)
disc="$build/disc"
bin="$build/bin"
probe="$bin/screenprobe"
work=$(mktemp -d)
. "$src/scripts/bench-session.sh"
bench_session_start || exit 1
trap 'bench_session_stop; rm -rf "$work"' EXIT

# The composition is 800 x 600 centred on the 1024 x 768 screen.
ox=112 oy=84
page=$(ls "$disc/Property/"*.htm | head -1)
jpeg="$work/picture.jpg"
convert -size 800x600 gradient:'#c08060'-'#203050' -quality 90 "$jpeg"
photo="$work/photo.jpg"
convert -size 304x352 plasma:fractal -seed 7 -quality 90 "$photo" 2>/dev/null ||
  convert -size 304x352 gradient:'#306030'-'#e0e0a0' -quality 90 "$photo"

# descendants PID: PID and every process below it.
# memory NAME PID: "NAME_pss_kb V", "NAME_rss_kb V" for the tree, and per kind of process.
memory() {
  local name=$1 p kind v
  declare -A pss=() rss=()
  for p in $(descendants "$2"); do
    v=$(awk '/^Pss:/{p=$2} /^Rss:/{r=$2} END{print p+0, r+0}' "/proc/$p/smaps_rollup" 2>/dev/null) || continue
    case "$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)" in
      *--type=zygote*) kind=zygote ;; *--type=renderer*) kind=renderer ;;
      *--type=*) kind=helper ;; *dbus-*|*kestrova-mdb-reader*) kind=helper ;; *) kind=main ;;
    esac
    set -- $v
    pss[$kind]=$(( ${pss[$kind]:-0} + $1 )); rss[$kind]=$(( ${rss[$kind]:-0} + $2 ))
    pss[tree]=$(( ${pss[tree]:-0} + $1 )); rss[tree]=$(( ${rss[tree]:-0} + $2 ))
    [ "$kind" = renderer ] && pss[renderers]=$(( ${pss[renderers]:-0} + 1 ))
  done
  for kind in tree main zygote renderer helper; do
    echo "${name}_${kind}_pss_kb ${pss[$kind]:-0}"; echo "${name}_${kind}_rss_kb ${rss[$kind]:-0}"
  done
  echo "${name}_renderer_count ${pss[renderers]:-0}"
}
stop_tree() { local all; all=$(descendants "$1"); kill -CONT $all 2>/dev/null; kill -9 $all 2>/dev/null; wait "$1" 2>/dev/null; }
shot() { import -window root "$work/shots/$1.png" 2>/dev/null; }
colour() {
  convert "$work/shots/$1.png" -crop "${4}x${5}+$((ox + $2))+$((oy + $3))" +repage -scale '1x1!' \
    -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}
# await X Y W H R G B TOL SECONDS: until the region shows the colour.
await() {
  local x=$1 y=$2 w=$3 h=$4 r=$5 g=$6 b=$7 tol=$8 i
  for i in $(seq $(( $9 * 4 ))); do
    shot w; set -- $(colour w "$x" "$y" "$w" "$h")
    [ $(( $1 - r )) -le $tol ] && [ $(( r - $1 )) -le $tol ] && [ $(( $2 - g )) -le $tol ] &&
      [ $(( g - $2 )) -le $tol ] && [ $(( $3 - b )) -le $tol ] && [ $(( b - $3 )) -le $tol ] && return 0
    sleep 0.25
  done
  return 1
}
# page_shot NAME: the screen kept as PAGE_SHOTS/tTRIAL-NAME.png, when asked for.
page_shot() { [ -n "${PAGE_SHOTS:-}" ] && import -window root "$PAGE_SHOTS/t$trial-$1.png" 2>/dev/null; return 0; }
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; }

# start NAME PROGRAM ARGS: exec to the first pixel; leaves $run stopped there, memory read.
start() {
  local name=$1; shift
  local out; out=$(cd "$disc" && "$probe" start $ox $oy 800 600 -- "$@")
  set -- $out
  echo "${name}_startup_ms $1"
  run=$2
  memory "${name}_first_frame" "$run"
}

for trial in $(seq "$trials"); do
  echo "trial $trial"
  # Floors and the program, interleaved.
  floors="bare_picture bare_picture_linked bare_picture_webengine"
  [ "${MEASURE_ONLY:-}" = pages ] && floors=""
  for floor in $floors; do
    start "$floor" "$bin/$floor" "$jpeg" "$photo"
    if [ $floor = bare_picture ]; then
      # The click floor: a click that decodes a JPEG and paints it.
      kill -CONT "$run"; sleep 0.5
      echo "bare_click_to_first_pixel_ms $("$probe" click $ox $oy 800 600 $((ox + 400)) $((oy + 300)))"
    fi
    stop_tree "$run"
  done
  start program "$bin/kestrova"
  kill -CONT "$run"
  # On through the intro and the preface to the browser window.
  if await 390 580 10 10 212 1 92 20 40; then
    click 390 580
    if await 390 580 10 10 12 27 24 16 30; then
      sleep 3 # the engine warm, nothing else to do
      memory program_before_page "$run"
      click 66 108; sleep 1; click 86 131; sleep 1
      # A drug: the first changed pixel of the composition, and the frames of its transition in the
      # picture pane (1.5 s).
      set -- $("$probe" click $ox $oy 800 600 $((ox + 140)) $((oy + 154)) $((ox + 385)) $((oy + 113)) 304 352 1500)
      echo "click_to_first_pixel_ms ${1:-none}"; echo "transition_frames ${2:-none}"
      echo "transition_last_ms ${4:-none}"; echo "transition_maxgap_ms ${5:-none}"
      sleep 1
      page_shot before_first
      # 文字注释: the page has replaced what was there (its title) and has its colour (beside a heading).
      echo "first_page_ms $("$probe" page $((ox + 508)) $((oy + 336)) 40 10 246 238 220 10 \
        $((ox + 395)) $((oy + 130)) 80 30 $((ox + 718)) $((oy + 116)))"
      page_shot after_first
      sleep 2
      memory program_page "$run"
      # 下幅 on the warm engine, twice.
      for n in 1 2; do
        echo "next_page_ms $("$probe" page $((ox + 508)) $((oy + 336)) 40 10 246 238 220 10 \
          $((ox + 395)) $((oy + 130)) 80 30 $((ox + 506)) $((oy + 89)))"
        page_shot "after_next$n"
        sleep 2
      done
    fi
  fi
  stop_tree "$run"
  [ "${MEASURE_ONLY:-}" = pages ] && continue
  # The intro's first reveal (its background: 25 steps of 40 ms), the engine's warm-up starting at
  # its first frame: watched below the title and above the name, where no later picture draws.
  set -- $(cd "$disc" && "$probe" reveal $ox $((oy + 70)) 800 430 -- "$bin/kestrova")
  if [ "$1" != none ]; then
    echo "intro_reveal_frames $1"; echo "intro_reveal_span_ms $2"; echo "intro_reveal_maxgap_ms $3"
  fi
  [ $# -gt 0 ] && stop_tree "${!#}"
  # The browser window's first transition, started as the engine's warm-up has just started, its
  # steps timed against the transition's frames (bench/web/warm_transition.cpp; the timeline in the
  # log).
  (cd "$disc" && "$bin/warm_transition" 2>>"$work/warm_transition.log") | sed 's/^/warm_transition_/'
  # The bare web-engine window with the same page.
  (cd "$disc" && exec "$bin/bare_webengine" "$page") &
  bare=$!
  sleep 6
  memory bare_webengine "$bare"
  stop_tree "$bare"
done > "$work/raw.txt"

# Each trial's ratios against its own floors: the program and its floors ran one after another.
awk -v interval=17 '
  function flush() {
    if (!("trial" in v)) return
    ratio("ratio_startup_bare", "program_startup_ms", "bare_picture_startup_ms")
    ratio("ratio_startup_linked", "program_startup_ms", "bare_picture_linked_startup_ms")
    ratio("ratio_first_page", "first_page_ms", "next_page_ms")
    ratio("ratio_page_rss", "program_page_tree_rss_kb", "bare_webengine_tree_rss_kb")
    ratio("ratio_page_pss", "program_page_tree_pss_kb", "bare_webengine_tree_pss_kb")
    ratio("ratio_warm_rss", "program_before_page_tree_rss_kb", "bare_webengine_tree_rss_kb")
    ratio("ratio_first_frame_rss", "program_first_frame_tree_rss_kb", "bare_picture_webengine_first_frame_tree_rss_kb")
    ratio("ratio_click", "click_to_first_pixel_ms", "bare_click_to_first_pixel_ms")
    # A transition of 25 steps at the display pace (Delay 0): 25 changes, the last 25 intervals
    # after the click.
    if ("transition_frames" in v) print "ratio_transition_frames", v["transition_frames"] / 25
    if ("transition_last_ms" in v) print "ratio_transition_wall", v["transition_last_ms"] / (25 * interval)
    if ("transition_maxgap_ms" in v) print "ratio_transition_gap", v["transition_maxgap_ms"] / interval
    # The same transition started as the warm-up started: its frames while the warm-up runs.
    if ("warm_transition_first_maxgap_ms" in v) print "ratio_warm_first_gap", v["warm_transition_first_maxgap_ms"] / interval
    if ("warm_transition_first_mediangap_ms" in v) print "ratio_warm_first_median", v["warm_transition_first_mediangap_ms"] / interval
    if ("warm_transition_first_span_ms" in v) print "ratio_warm_first_wall", v["warm_transition_first_span_ms"] / (25 * interval)
    # The intro reveal: 40 ms steps, 24 of them from its first frame to its last.
    if ("intro_reveal_maxgap_ms" in v) print "ratio_intro_gap", v["intro_reveal_maxgap_ms"] / 40
    if ("intro_reveal_span_ms" in v) print "ratio_intro_span", v["intro_reveal_span_ms"] / (24 * 40)
    delete v; delete n
  }
  function ratio(name, a, b) { if ((a in v) && (b in v) && v[b] > 0) print name, v[a] / v[b] }
  $1 == "trial" { flush(); v["trial"] = $2; next }
  $2 != "none" && $2 != "" { print; v[$1] = n[$1]++ ? (v[$1] * (n[$1] - 1) + $2) / n[$1] : $2 }
  END { flush() }' "$work/raw.txt" > "$work/all.txt"
mv "$work/all.txt" "$work/raw.txt"
# The warm-up's steps against the transitions' frames, trial by trial.
cp "$work/warm_transition.log" "${WARM_TRANSITION_LOG:-/dev/null}" 2>/dev/null || true

# Medians and spreads over the trials.
for k in $(awk '{print $1}' "$work/raw.txt" | sort -u); do
  vals=$(awk -v k="$k" '$1 == k && $2 != "none" && $2 != "" {print $2}' "$work/raw.txt" | sort -g)
  [ -n "$vals" ] || continue
  n=$(echo "$vals" | wc -l)
  echo "$k $(echo "$vals" | sed -n "$(( (n + 1) / 2 ))p") $(echo "$vals" | head -1) $(echo "$vals" | tail -1)"
done
