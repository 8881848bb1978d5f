# Sourced by every script that needs a display of its own (the e2e runs, the input-method runs,
# screenshots, measurements): starts an Xvfb on a free display number.
#   xvfb_start [WxH] [LOG]   starts the server (1024x768 by default, depth 24, no TCP), exports
#                            DISPLAY and sets $xvfb to its process id; returns 1 when it did not come
#                            up. The caller stops it (kill $xvfb), usually in its EXIT trap.
# Several runs may start at once: the server claims a free number itself (its lock file is made
# atomically) and says which once it accepts clients, so two runs never share one server.
xvfb_start() {
  local size=${1:-1024x768} log=${2:-/dev/null} numfile n= try end
  numfile=$(mktemp) || return 1
  xvfb=
  # A server that has not named its display within a minute, or has ended, is started again (on a
  # busy machine it may be slow to come up); three starts at most.
  for try in 1 2 3; do
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$numfile" >>"$log" 2>&1 &
    xvfb=$!
    end=$((SECONDS + 60))
    while [ $SECONDS -lt $end ]; do
      n=$(tr -dc 0-9 <"$numfile")
      [ -n "$n" ] && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$n" ] && break
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    xvfb=
  done
  rm -f "$numfile"
  if [ -z "$n" ]; then
    echo "Xvfb did not start (3 starts)" >&2
    [ "$log" = /dev/null ] || tail -n 20 "$log" >&2
    return 1
  fi
  export DISPLAY=":$n"
}
