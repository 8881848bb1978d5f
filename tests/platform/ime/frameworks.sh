# Sourced by the input-method runs, inside their private session bus:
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
