# Shared by the e2e scripts (sourced): waiting for a condition rather than for a time, so that a run
# on a busy machine (two cores, a build beside it) takes longer but still passes.
#   wait_until SECONDS PID CMD...   runs CMD every tenth of a second until it succeeds (0); gives up
#                                   after SECONDS (1) or once process PID has ended (2; "-" for none)
#   log_tail WHAT FILE [LINES]      prints the last LINES (30) of FILE, indented, under a heading
# A compositor or a server that ends at its start is started again by the caller, a bounded number of
# times, and what it said is printed when it never comes up.

wait_until() {
  local limit=$1 watched=$2 end
  shift 2
  end=$((SECONDS + limit))
  until "$@"; do
    [ "$watched" = - ] || kill -0 "$watched" 2>/dev/null || return 2
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

log_tail() {
  echo "     $1 ($2):"
  tail -n "${3:-30}" "$2" 2>/dev/null | sed 's/^/       /'
}

# weston_up [--xwayland]: weston, nested in the X server ($work/weston.log, its socket
# $work/wayland/kestrova), is up: its socket is there, XWayland's display is named in its log when
# asked for, its window is mapped, and on the desktop shell the panel (drawn by the shell's own
# client, darker than the background below it) is on the screen.
weston_up() {
  [ -S "$work/wayland/kestrova" ] || return 1
  [ -z "${1:-}" ] || grep -q 'xserver listening on display' "$work/weston.log" || return 1
  local id panel below
  id=$(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Weston Compositor.*/\1/p' | head -n 1)
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable || return 1
  [ "${E2E_DESKTOP:-}" = weston-desktop ] || return 0
  import -window root "$work/weston-probe.png" 2>/dev/null || return 1
  panel=$(convert "$work/weston-probe.png" -crop 1024x32+0+0 +repage -format '%[fx:int(1000*mean)]' info: 2>/dev/null)
  below=$(convert "$work/weston-probe.png" -crop 1024x700+0+40 +repage -format '%[fx:int(1000*mean)]' info: 2>/dev/null)
  [ "${below:-0}" -gt 100 ] && [ $((2 * ${panel:-1000})) -lt "$below" ]
}
