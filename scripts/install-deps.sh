#!/usr/bin/env bash
# Installs the Debian packages Kestrova needs to build, run and test.
# Idempotent: quiet when everything is present; runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format clang-tidy
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-webengine-dev qt6-wayland libxcb1-dev libwayland-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  mdbtools mdbtools-dev libjpeg62-turbo-dev libfluidsynth-dev fluidsynth timgm6mb-soundfont libasound2-dev libpulse-dev
  fonts-arphic-ukai fonts-arphic-uming fonts-wqy-zenhei fontconfig
  xvfb xauth xdotool x11-utils imagemagick sox chromium inotify-tools
  openbox weston xwayland cage grim
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 icoutils
  libgtest-dev libbenchmark-dev sqlite3 libsqlite3-dev libx11-dev libxext-dev libxtst-dev libxrandr-dev
  pulseaudio pulseaudio-utils dbus dbus-x11
  at-spi2-core python3-pyatspi orca speech-dispatcher
  unicode-data libbz2-dev
  man-db groff-base
  libzim-dev zim-tools kiwix-tools wrk busybox
  ibus ibus-libpinyin ibus-table-wubi
  fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6
  fp-units-db mrtg-contrib
  dpkg-dev lintian desktop-file-utils appstream cage grim xwayland qt6-wayland
  thunar pcmanfm libmenu-cache-bin lxmenu-data xdg-utils sway jq libwayland-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
