# Sourced by every script that needs a display of its own (the e2e runs, the input-method runs,
# screenshots, measurements): starts an Xvfb on a free display number.
#   xvfb_start [WxH] [LOG]   starts the server (1024x768 by default, depth 24, no TCP), exports
#                            DISPLAY and sets $xvfb to its process id. Several runs may start at once,
#                            so a server that did not come up is tried again on another number; returns
#                            1 when none did. The caller stops it (kill $xvfb), usually in its EXIT trap.
xvfb_start() {
  local size=${1:-1024x768} log=${2:-/dev/null} n tries
  xvfb=
  for tries in 1 2 3 4 5; do
    dnum=
    for n in $(shuf -i 100-900 -n 40); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { dnum=$n; break; }
    done
    [ -n "$dnum" ] || continue
    Xvfb ":$dnum" -screen 0 "${size}x24" -nolisten tcp >"$log" 2>&1 &
    xvfb=$!
    export DISPLAY=":$dnum"
    for _ in $(seq 200); do
      xdpyinfo >/dev/null 2>&1 && return 0
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb" 2>/dev/null
    xvfb=
  done
  echo "Xvfb did not start" >&2
  return 1
}
