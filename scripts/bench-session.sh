# Sourced by the whole-program benchmarks (measure-process.sh, measure-idle.sh, soak.sh): a display,
# a sound server with a null sink and a session bus of their own, under $work, as a desktop has
# them; HOME, the XDG folders and TMPDIR at empty folders of $work.
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# bench_session_start: sets $xvfb, $pulse and the session bus; fails when the display does not come.
bench_session_start() {
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
         XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp"
  mkdir -p "$HOME" "$work/run" "$work/tmp" "$work/shots"; chmod 700 "$work/run" "$work/tmp"
  unset QT_QPA_PLATFORM
  export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-logging"
  xvfb_start 1024x768 || return 1
  mkdir -p "$work/pulse/run"; chmod 700 "$work/pulse/run"
  HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse/run" XDG_CONFIG_HOME="$work/pulse" \
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-null-sink sink_name=nullsink" \
    --load="module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" >/dev/null 2>&1 &
  pulse=$!
  for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done
  export PULSE_SERVER="unix:$work/pulse/native" PULSE_COOKIE="$work/pulse/pulse/cookie"
  eval "$(dbus-launch --sh-syntax)"
}

bench_session_stop() { kill $xvfb $pulse $DBUS_SESSION_BUS_PID 2>/dev/null; }

# descendants PID: PID and every process below it.
descendants() {
  local pids=$1 all="" p next
  while [ -n "$pids" ]; do
    all="$all $pids"; next=""
    for p in $pids; do next="$next $(pgrep -P "$p" | tr '\n' ' ')"; done
    pids=$(echo $next)
  done
  echo $all
}
