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

. "$(dirname "$0")/../../scripts/xvfb.sh"
xvfb_start 1024x768 || exit 1
trap 'kill $xvfb 2>/dev/null' EXIT

dbus-run-session -- "$prog" "$work/viewer-over-browser.png"
