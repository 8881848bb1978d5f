# Sourced by every script that needs a display of its own (the e2e runs, the input-method runs,
# screenshots, measurements): starts an Xvfb on a free display number.
#   xvfb_start [WxH] [LOG]   starts the server (1024x768 by default, depth 24, no TCP), exports
#                            DISPLAY and sets $xvfb to its process id; returns 1 when it did not come
#                            up. The caller stops it (kill $xvfb), usually in its EXIT trap.
# Several runs may start at once: the server claims its number itself (its lock file is made
# atomically) and says so once it accepts clients, so two runs never share one server. The numbers
# start at 100: XWayland (under cage and weston) takes the first free one below 33, and on a busy
# machine a dozen Xvfbs from 0 up left it none.
xvfb_start() {
  local size=${1:-1024x768} log=${2:-/dev/null} numfile n= want slow=0 end
  numfile=$(mktemp) || return 1
  xvfb=
  want=$((100 + RANDOM % 800))
  # A number already held ends the server at once: the next one is tried. A server that has not
  # named its display within a minute (a busy machine) is started again; three slow starts at most.
  while [ $slow -lt 3 ] && [ $want -lt 1100 ]; do
    : >"$numfile"
    Xvfb ":$want" -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$numfile" >>"$log" 2>&1 &
    xvfb=$!
    end=$((SECONDS + 60))
    while [ $SECONDS -lt $end ]; do
      n=$(tr -dc 0-9 <"$numfile")
      [ -n "$n" ] && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$n" ] && break
    if kill -0 "$xvfb" 2>/dev/null; then
      slow=$((slow + 1)); kill "$xvfb" 2>/dev/null
    fi
    wait "$xvfb" 2>/dev/null
    xvfb=
    want=$((want + 1))
  done
  rm -f "$numfile"
  if [ -z "$n" ]; then
    echo "Xvfb did not start (displays :100 and up)" >&2
    [ "$log" = /dev/null ] || tail -n 20 "$log" >&2
    return 1
  fi
  export DISPLAY=":$n"
}
