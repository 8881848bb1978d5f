#!/usr/bin/env bash
# The document viewer over the browser window on a real X server of our own (a random display
# number), on a private session bus; the screenshot is left in WORKDIR for a person to look at.
#   run_viewer_shot.sh PROGRAM WORKDIR
set -u
prog=$1 work=$2
rm -rf "$work"; mkdir -p "$work/home" "$work/run"; chmod 700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
       XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run"
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-logging" QT_LOGGING_RULES="qt.webenginecontext.info=false"
unset QT_QPA_PLATFORM
command -v Xvfb >/dev/null || { echo "SKIP: no Xvfb"; exit 77; }

for n in $(shuf -i 100-900 -n 20); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { dnum=$n; break; }
done
Xvfb ":$dnum" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=":$dnum"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

dbus-run-session -- "$prog" "$work/viewer-over-browser.png"
