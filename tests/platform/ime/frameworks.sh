# Sourced by the input-method runs (tests/platform/ime, tests/browser). Outside the session bus:
#   ime_prepare ibus|fcitx5 WORKDIR   private HOME and XDG folders under WORKDIR and an Xvfb of its
#                                     own ($xvfb); exits 77 (skipped) when the framework or a tool is
#                                     missing
# inside the private session bus (the run's own, from dbus-run-session):
#   ime_session ibus|fcitx5 WORKDIR   the bus told of the display and folders, the framework started,
#                                     and everything the run starts (`pids`) and the Xvfb stopped at exit
#   start_framework ibus|fcitx5 LOGFILE
# starts the framework in the background (its pid appended to the caller's `pids`, so that only our
# own daemon is stopped afterwards; daemonizing would also need a /dev/null that is a device), waits
# until it answers, and sets QT_IM_MODULE and `pinyin` (the pinyin method's name as it lists it). IBus
# gets its settings from a key file: the engines the reader has set up are pinyin and one wubi.
start_framework() {
  local fw=$1 log=$2
  if [ "$fw" = ibus ]; then
    export QT_IM_MODULE=ibus
    # The reader's own set-up, as its settings keep it: the US layout, pinyin and one wubi, though more
    # engines (bopomofo, another wubi) are installed.
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    printf "[desktop/ibus/general]\npreload-engines=['xkb:us::eng', 'libpinyin', 'table:wubi-jidian86']\n" \
      > "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
    export GSETTINGS_BACKEND=keyfile
    ibus-daemon --replace --panel=disable --emoji-extension=disable >"$log" 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do ibus list-engine >/dev/null 2>&1 && break; sleep 0.05; done
    pinyin="Intelligent Pinyin"
    setup=$'Intelligent Pinyin\nWuBi-Jidian-86-JiShuag-6.0'
  else
    export QT_IM_MODULE=fcitx
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    # Fcitx5 switches only among the input methods its profile lists.
    cat > "$XDG_CONFIG_HOME/fcitx5/profile" <<P
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=keyboard-us

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[Groups/0/Items/2]
Name=wbx
Layout=

[GroupOrder]
0=Default
P
    fcitx5 --disable=wayland,waylandim,ibusfrontend,fcitx4frontend,xim,kimpanel,notificationitem,notifications,clipboard \
      >"$log" 2>&1 &
    pids+=($!)
    # Only ask whether the name is owned: a call to it while it starts would start a second one.
    for _ in $(seq 200); do
      dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q true && break
      sleep 0.05
    done
    pinyin="Pinyin"
  fi
  export pinyin setup
}

ime_prepare() {
  local fw=$1 work=$2 tool
  rm -rf "$work"; mkdir -p "$work/home/.config" "$work/run"; chmod 700 "$work/run"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
         XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run" GSETTINGS_BACKEND=memory
  unset QT_QPA_PLATFORM
  for tool in "$([ "$fw" = ibus ] && echo ibus-daemon || echo fcitx5)" Xvfb xdotool xdpyinfo dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
  done
  . "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/xvfb.sh"
  xvfb_start 800x600 || exit 1
}

ime_session() {
  local fw=$1 work=$2
  pids=()
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; kill "$xvfb" 2>/dev/null' EXIT
  dbus-update-activation-environment DISPLAY HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR GSETTINGS_BACKEND >/dev/null 2>&1
  start_framework "$fw" "$work/framework.log"
}
