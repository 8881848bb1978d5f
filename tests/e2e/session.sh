# Shared by the e2e scripts (sourced): the program under its own Xvfb with private HOME, XDG folders
# and TMPDIR, inside a session bus, and helpers that act and look at the 800 x 600 composition.
#   session_start PROGRAM DISC WORKDIR     starts the program; $pid is the bus session's process
#   shot NAME                              saves the screen as WORKDIR/shots/NAME.png
#   colour NAME X Y [W H]                  mean colour "r g b" of a region of the composition in shot NAME
#   click X Y / move X Y                   at composition coordinates
# Exit checks: session_finish [SECONDS [CODE]] checks the exit code (0 unless CODE) and that nothing
# was written.
# Where the program runs, by E2E_DESKTOP: "bare" (the X server alone, the default), "openbox" (a window
# manager on it; "xfwm4", "kwin" (kwin_x11) and "mutter" others, run by hand: not installed by
# scripts/install-deps.sh), "weston-desktop" or "weston-kiosk" (weston nested in the X server through its x11
# backend, so xdotool input and screenshots reach it; E2E_CLIENT=wayland runs the program as a native
# Wayland client, x11 through XWayland). E2E_SCALE=2 runs it under QT_SCALE_FACTOR 2 on a screen twice
# as large; coordinates stay those of the 800 x 600 composition.

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# The composition is 800 x 600 centred in the work area of the screen (E2E_SCREEN, 1024x768 unless
# set; weston's is always that): on 1024 x 768 left 112, top 84; below weston's 32-pixel panel the
# work area is 736 high, so top 32 + 68.
scale=${E2E_SCALE:-1}
screen=${E2E_SCREEN:-1024x768}
screen_w=${screen%x*} screen_h=${screen#*x}
ox=$(((screen_w - 800) / 2 * scale)) oy=$(((screen_h - 600) / 2 * scale))
case ${E2E_DESKTOP:-bare} in weston-desktop) oy=100 ;; esac
fails=0

desktops() { xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | sed -n 's/.* = //p'; }
wm_answers() {
  local n want; n=$(desktops)
  for want in $((n + 1)) "$n"; do
    for _ in $(seq 50); do xdotool set_num_desktops "$want"; sleep 0.1; [ "$(desktops)" = "$want" ] && break; done
  done
}

# Starts E2E_DESKTOP on the X server and sets client_env, the environment that puts the program on it.
desktop_start() {
  client_env=(-u WAYLAND_DISPLAY)
  case ${E2E_DESKTOP:-bare} in
    bare) ;;
    openbox|xfwm4|kwin|mutter)
      # The window manager keeps its own files (logs, caches, its runtime folder) apart from the program's.
      mkdir -p "$work/wm/run"; chmod 700 "$work/wm/run"
      local wm
      case $E2E_DESKTOP in
        openbox) wm=(openbox --sm-disable) ;;
        xfwm4) wm=(xfwm4 --compositor=off --sm-client-disable) ;;
        # KDE's and GNOME's want a session bus of their own; kwin's compositing is off (mutter's cannot be).
        kwin) wm=(env KWIN_COMPOSE=N QT_QPA_PLATFORM=xcb dbus-run-session -- kwin_x11 --replace) ;;
        mutter) wm=(dbus-run-session -- mutter --x11 --replace --sm-disable) ;;
      esac
      # A window manager that is not up after 20 s, or has gone, is started again (twice at most);
      # one that never comes up ends the run with what it said.
      local try up=
      for try in 1 2 3; do
        HOME="$work/wm" XDG_CACHE_HOME="$work/wm" XDG_CONFIG_HOME="$work/wm" XDG_DATA_HOME="$work/wm" \
          XDG_STATE_HOME="$work/wm" XDG_RUNTIME_DIR="$work/wm/run" "${wm[@]}" >>"$work/wm.log" 2>&1 &
        desktop=$!
        for _ in $(seq 200); do
          kill -0 "$desktop" 2>/dev/null || break
          xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { up=1; break; }
          sleep 0.1
        done
        [ -n "$up" ] && break
        echo "     $E2E_DESKTOP did not come up (start $try); it said:"; sed 's/^/       /' "$work/wm.log" | tail -20
        kill "$desktop" 2>/dev/null; wait "$desktop" 2>/dev/null
      done
      [ -n "$up" ] || { echo "FAIL $E2E_DESKTOP did not start"; kill $xvfb; exit 1; }
      # openbox leaves what reached it while it was starting unread until something new arrives (a
      # program's first window then stays unmapped): a request it answers, one desktop more and back,
      # sent until it has, shows that it reads its events.
      [ "$E2E_DESKTOP" = openbox ] && wm_answers ;;
    weston-desktop|weston-kiosk)
      mkdir -p "$work/wayland"; chmod 700 "$work/wayland"
      # The panel's one launcher starts nothing: a stray click there must not leave a terminal behind.
      printf '[core]\nidle-time=0\n[shell]\nlocking=false\n[launcher]\nicon=/dev/null\npath=/bin/true\n' >"$work/weston.ini"
      local xw=; [ "${E2E_CLIENT:-wayland}" = x11 ] && xw=--xwayland
      # Up: its socket, XWayland's display when asked for, and its window drawn (see weston_up); one
      # that is not up within a minute, or has ended, is started again (twice at most).
      local try up=
      for try in 1 2 3; do
        HOME="$work/wayland" XDG_CACHE_HOME="$work/wayland/cache" XDG_RUNTIME_DIR="$work/wayland" weston --backend=x11-backend.so --shell="${E2E_DESKTOP#weston-}-shell.so" \
          --width=1024 --height=768 --socket=kestrova --config="$work/weston.ini" $xw >"$work/weston.log" 2>&1 &
        desktop=$!
        wait_until 60 $desktop weston_up "$xw" && { up=1; break; }
        echo "     $E2E_DESKTOP did not come up (start $try)"; log_tail "it said" "$work/weston.log" 20
        kill "$desktop" 2>/dev/null; wait "$desktop" 2>/dev/null; rm -f "$work/wayland/kestrova"
        mv "$work/weston.log" "$work/weston-$try.log"
      done
      [ -n "$up" ] || { echo "FAIL $E2E_DESKTOP did not start"; kill $xvfb; exit 1; }
      if [ -n "$xw" ]; then
        local n
        n=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log")
        client_display=$n
        client_env=(-u WAYLAND_DISPLAY DISPLAY="$n" QT_QPA_PLATFORM=xcb)
      else
        client_env=(-u DISPLAY WAYLAND_DISPLAY="$work/wayland/kestrova" QT_QPA_PLATFORM=wayland)
      fi
      # Then the pointer enters weston's window where it rests between clicks.
      pointer_to 1010 750 ;;
    *) echo "unknown desktop ${E2E_DESKTOP}"; exit 2 ;;
  esac
  [ "$scale" = 1 ] || client_env+=(QT_SCALE_FACTOR="$scale")
}

session_start() {
  prog=$1 disc=$2 work=$3
  rm -rf "$work"; mkdir -p "$work/home" "$work/tmp" "$work/shots"
  chmod 700 "$work/tmp"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
         XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" \
         XDG_RUNTIME_DIR="$work/tmp" TMPDIR="$work/tmp"
  unset QT_QPA_PLATFORM
  export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-logging"
  # Weston's window fills the top 1024 x 768 of a taller X screen: the strip below is where the
  # pointer goes to leave it (see pointer_to).
  local height=$((screen_h * scale)); [[ ${E2E_DESKTOP:-bare} == weston-* ]] && height=$((height + 32))
  xvfb_start $((screen_w * scale))x$height "$work/xvfb.log"
  trap 'kill $xvfb 2>/dev/null; [ -n "${pid:-}" ] && kill -9 $pid 2>/dev/null' EXIT
  desktop_start
  # With E2E_SOUND=1 a sound server with a null sink stands in for a desktop's sound device; it keeps
  # its own files outside the program's folders.
  if [ "${E2E_SOUND:-0}" = 1 ]; then
    mkdir -p "$work/pulse/run"; chmod 700 "$work/pulse/run"
    HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse/run" XDG_CONFIG_HOME="$work/pulse" \
      pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-null-sink sink_name=nullsink" \
      --load="module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
      >"$work/pulse.log" 2>&1 &
    pulse=$!
    for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done
    # As on a desktop, the client finds the server's cookie (libpulse would otherwise make one in HOME).
    export PULSE_SERVER="unix:$work/pulse/native" PULSE_COOKIE="$work/pulse/pulse/cookie"
  fi
  trap 'kill $xvfb ${pulse:-} ${desktop:-} 2>/dev/null; [ -n "${pid:-}" ] && kill -9 $pid 2>/dev/null' EXIT
  # A script's own set-up of the desktop before the program starts (session_before, when it has one).
  declare -F session_before >/dev/null && session_before
  before=$(cd "$disc" && find . -printf '%p %s %T@\n' | sort)
  # A desktop session has a session bus; without one libdbus would autolaunch one into HOME.
  # E2E_CWD: where the program is started, when that is not the disc (a launcher given the disc).
  # E2E_OWN_BUS=1: the caller runs inside a session bus of its own already (one it reads too).
  local bus=(dbus-run-session --); [ -n "${E2E_OWN_BUS:-}" ] && bus=()
  (cd "${E2E_CWD:-$disc}" && exec env "${client_env[@]}" "${bus[@]}" "$prog" ${E2E_ARGS:-} >"$work/stdout.log" 2>"$work/stderr.log") &
  pid=$!
  t0=$(date +%s)
}

shot() { import -window root "$work/shots/$1.png" 2>/dev/null; }

colour() {
  local w=${4:-1} h=${5:-1}
  convert "$work/shots/$1.png" -crop "$((w * scale))x$((h * scale))+$((ox + $2 * scale))+$((oy + $3 * scale))" +repage -scale '1x1!' \
    -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}

# pointer_to X Y: the pointer to screen coordinates. Weston's x11 backend moves its own pointer by
# the difference between the X pointer's motions, from where the X pointer last entered its window;
# one that starts elsewhere (weston may come up with its pointer at 0,0 whatever the X pointer's
# place) stays off by as much, and clamping at the output's edges changes the offset again. Only
# entering the window puts weston's pointer where the X pointer is, so the pointer leaves through
# the strip below the window and comes back beside the place; a client sees motion only in the
# step that follows.
pointer_to() {
  if [[ ${E2E_DESKTOP:-bare} == weston-* ]]; then
    xdotool mousemove "$1" $((768 * scale + 16)) sleep 0.1 mousemove $(($1 + 1)) "$2" sleep 0.1 mousemove "$1" "$2"
  else
    xdotool mousemove "$1" "$2"
  fi
}
# Weston draws the pointer into its output, so after a click it goes where no check looks.
click() {
  pointer_to $((ox + $1 * scale)) $((oy + $2 * scale))
  xdotool click 1
  [[ ${E2E_DESKTOP:-bare} == weston-* ]] && pointer_to 1010 750
  return 0
}
move() { pointer_to $((ox + $1 * scale)) $((oy + $2 * scale)); }

# check WHAT NAME X Y W H R G B TOL: the region's mean colour within TOL of R G B on every channel.
check() {
  local what=$1 name=$2 x=$3 y=$4 w=$5 h=$6 r=$7 g=$8 b=$9 tol=${10:-24} c
  c=$(colour "$name" "$x" "$y" "$w" "$h")
  set -- $c
  if [ $(( ${1:-999} - r )) -le $tol ] && [ $(( r - ${1:-999} )) -le $tol ] &&
     [ $(( ${2:-999} - g )) -le $tol ] && [ $(( g - ${2:-999} )) -le $tol ] &&
     [ $(( ${3:-999} - b )) -le $tol ] && [ $(( b - ${3:-999} )) -le $tol ]; then
    echo "ok   $what ($c)"
  else
    echo "FAIL $what: $name at $x,$y ${w}x$h is ($c), expected ($r $g $b) +-$tol"; fails=$((fails + 1))
  fi
}

# differs WHAT NAME1 NAME2 X Y W H: the region changed between two shots.
differs() {
  local a b
  a=$(colour "$2" "$4" "$5" "$6" "$7"); b=$(colour "$3" "$4" "$5" "$6" "$7")
  if [ "$a" != "$b" ]; then echo "ok   $1 ($a -> $b)"; else echo "FAIL $1: unchanged ($a)"; fails=$((fails + 1)); fi
}

# A window titled Kestrova other than the program's full-screen ones is a message box.
message_boxes() { xdotool search --name '^Kestrova$' 2>/dev/null | while read -r w; do
  g=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p'); echo "$w $g"; done; }

running() { kill -0 $pid 2>/dev/null; }

session_finish() {
  local limit=${1:-30} expect=${2:-0} rc
  for _ in $(seq "$limit"); do running || break; sleep 1; done
  if running; then echo "FAIL: still running"; fails=$((fails + 1)); kill -9 $pid; fi
  wait $pid; rc=$?
  [ $rc -eq "$expect" ] || { echo "FAIL: exit code $rc, expected $expect"; fails=$((fails + 1)); }
  left=$(cd "$work/home" && find . -mindepth 1 | head -20; cd "$work/tmp" && find . -mindepth 1 | grep -v -E '^\./(dbus-1|pulse)(/|$)' | head -20)
  [ -z "$left" ] || { echo "FAIL: files left behind:"; echo "$left"; fails=$((fails + 1)); }
  after=$(cd "$disc" && find . -printf '%p %s %T@\n' | sort)
  [ "$before" = "$after" ] || { echo "FAIL: the disc folder changed"; diff <(echo "$before") <(echo "$after"); fails=$((fails + 1)); }
  echo "exit code $rc after $(( $(date +%s) - t0 ))s; $fails failure(s)"
  [ $fails -eq 0 ]
}

# match NAME X Y W H R G B TOL: quiet form of check.
match() {
  local c; c=$(colour "$1" "$2" "$3" "$4" "$5"); set -- $c "${@:6}"
  [ $(( $1 - $4 )) -le $7 ] && [ $(( $4 - $1 )) -le $7 ] && [ $(( $2 - $5 )) -le $7 ] &&
  [ $(( $5 - $2 )) -le $7 ] && [ $(( $3 - $6 )) -le $7 ] && [ $(( $6 - $3 )) -le $7 ]
}

# lit "R G B": a mean colour that is not black: something has been drawn there. Under load a
# headless wlroots compositor may go on showing one frame from the middle of the intro's
# transitions, though the program drew every later one, until the preface's frames replace it; a
# run that sees such a frame and then the preface has seen the intro drawn.
lit() {
  local r g b; read -r r g b <<<"$1"
  [ -n "$b" ] && [ $((r + g + b)) -ge 3 ]
}

# await WHAT NAME X Y W H R G B TOL SECONDS: shots every half second until the region shows the colour.
await() {
  local what=$1 name=$2 limit=${11:-30} i
  for i in $(seq $((limit * 2))); do
    shot "$name"
    if match "$name" "$3" "$4" "$5" "$6" "$7" "$8" "$9" "${10}"; then echo "ok   $what"; return 0; fi
    running || break
    sleep 0.5
  done
  echo "FAIL $what: $name at $3,$4 ${5}x$6 is ($(colour "$name" "$3" "$4" "$5" "$6")), expected ($7 $8 $9)"
  fails=$((fails + 1)); return 1
}

# to_first_page: from the intro, by the mouse, to the first drug's annotation (文字注释) asked for;
# the caller awaits the page it expects there.
to_first_page() {
  await "the intro" intro 500 150 40 40 224 163 135 40 40
  await "the preface" preface 390 580 10 10 212 1 92 20 60
  click 390 580
  await "the browser window" browser 390 580 10 10 12 27 24 16 30
  click 66 108; sleep 1; click 86 131; sleep 1; click 140 154
  await "the first drug" drug 70 145 200 18 56 143 197 30 10
  click 718 116
}

# A message box is a visible top-level window with a title that is not full-screen: the program's
# own boxes are captioned Kestrova, the media service's its own.
# On weston a box is found on the screen, as an area of the dialogs' own grey (the art has none of
# it): a native Wayland client's windows are not on any X server, and through XWayland a box's
# window may be mapped and still not show (1 x 1, or under the stage).
box_count() {
  local n=0 w g
  if [[ ${E2E_DESKTOP:-bare} == weston-* ]]; then
    import -window root "$work/box-probe.png" 2>/dev/null
    g=$(convert "$work/box-probe.png" -fill black +opaque '#efefef' -fill white -opaque '#efefef' \
        -format '%[fx:int(mean*w*h)]' info: 2>/dev/null)
    [ "${g:-0}" -gt 4000 ] && n=1
    echo $n; return
  fi
  for w in $(DISPLAY=${client_display:-$DISPLAY} xdotool search --onlyvisible --name '.' 2>/dev/null); do
    g=$(DISPLAY=${client_display:-$DISPLAY} xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    set -- $g
    [ -n "${1:-}" ] && [ "$1" -ge 100 ] && [ "$1" -lt $((screen_w * scale)) ] && n=$((n + 1))
  done
  echo $n
}

# boxes_await OP N: box_count OP N (-eq, -ge) within thirty seconds; a compositor shows and takes
# away a box on its own time, and on a busy machine that may be long.
boxes_await() {
  for _ in $(seq 60); do [ "$(box_count)" "$1" "$2" ] && return 0; running || break; sleep 0.5; done
  [ "$(box_count)" "$1" "$2" ]
}

# ink NAME X Y W H: how many pixels of the region are dark (a box's text).
ink() {
  convert "$work/shots/$1.png" -crop "$(($4 * scale))x$(($5 * scale))+$((ox + $2 * scale))+$((oy + $3 * scale))" +repage \
    -colorspace gray -threshold 50% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}
# ink_text NAME X Y W H: the ink of the region without the blinking caret: the least of three shots
# (NAME-1 to NAME-3) over more than half of its period.
ink_text() {
  local i v least=
  for i in 1 2 3; do
    shot "$1-$i"; v=$(ink "$1-$i" "$2" "$3" "$4" "$5")
    [ -z "$least" ] || [ "$v" -lt "$least" ] && least=$v
    [ $i -lt 3 ] && sleep 0.3
  done
  echo "$least"
}
# focus_after_boxes: the keyboard comes back after each message box, in the browser window's search
# pane: Enter on a stroke count that is not a number, and on a Latin name that matches nothing,
# shows the no-match box; once Return has closed it, what is typed reaches the box that had the
# focus. A search that finds (all boxes empty) puts the focus on 下幅: Space shows the next drug.
# Ends in the image view with the whole catalogue.
focus_after_boxes() {
  local field name bx by x y w h text before after
  click 717 329; sleep 1
  for field in "stroke 528 202 504 192 49 21 a" "Latin 570 146 504 136 145 21 zzz"; do
    read -r name bx by x y w h text <<<"$field"
    click "$bx" "$by"; xdotool key ctrl+a BackSpace; xdotool type --delay 40 "$text"; xdotool key Return
    if boxes_await -ge 1; then echo "ok   $name: the no-match box"; else echo "FAIL $name: no message box"; fails=$((fails + 1)); fi
    xdotool key Return
    boxes_await -eq 0 || { echo "FAIL $name: the box stays"; fails=$((fails + 1)); }
    # The text, not the blinking caret: its ink grows by a digit's (the stroke box holds two
    # characters, so its letter goes first).
    sleep 0.5; before=$(ink_text "focus-$name-before" "$x" "$y" "$w" "$h")
    xdotool key BackSpace; xdotool type --delay 40 88
    for _ in $(seq 5); do
      after=$(ink_text "focus-$name" "$x" "$y" "$w" "$h"); [ "$after" -gt $((before + 15)) ] && break
    done
    if [ "$after" -gt $((before + 15)) ]; then echo "ok   $name: after the box, typing reaches the box that had the focus ($before -> $after)"
    else echo "FAIL $name: after the box, typing reaches nothing (ink $before -> $after)"; fails=$((fails + 1)); fi
    xdotool key ctrl+a BackSpace
  done
  # A search that finds: all three boxes empty.
  click 528 202; xdotool key ctrl+a BackSpace; click 556 258; xdotool key ctrl+a BackSpace
  click 570 146; xdotool key Return; sleep 2; shot focus-searched
  xdotool key space
  for _ in $(seq 10); do
    shot focus-space; [ "$(colour focus-searched 390 120 290 240)" != "$(colour focus-space 390 120 290 240)" ] && break; sleep 0.5
  done
  differs "after a search, Space shows the next drug (下幅 has the focus)" focus-searched focus-space 390 120 290 240
}
