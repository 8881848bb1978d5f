#!/usr/bin/env bash
# Starts the program with the disc folder as its current directory.
#   run.sh BUILD_DIR DISC_DIR
set -euo pipefail
build=$(realpath "$1")
disc=$2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<TXT
No display. To run Kestrova under a virtual X server:
  Xvfb :99 -screen 0 1024x768x24 & DISPLAY=:99 make run
or in one go:
  xvfb-run -s '-screen 0 1024x768x24' make run
TXT
  exit 1
fi
# Without a sample disc yet, an empty folder still runs the whole screen sequence.
mkdir -p "$disc"
cd "$disc"
exec "$build/bin/kestrova"
