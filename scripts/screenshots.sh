#!/usr/bin/env bash
# Screenshots of every screen of the program on a disc, for a person to look at:
#   scripts/screenshots.sh BUILD_DIR [DISC_DIR] [OUT_DIR]
# Runs the program under an Xvfb of its own (1024 x 768) with private HOME and XDG folders, and
# drives it with xdotool as a reader would: the intro runs by itself, the preface shows its text,
# then the author's note, a click ends it; in the browser window a drug is opened in the tree and
# shown as a picture, an annotation, in the document viewer and in the search pane; "退出" leaves;
# the credits scroll and a click ends the program.
set -euo pipefail
build=$(realpath "$1")
disc=$(realpath "${2:-$build/disc}")
out=$(realpath -m "${3:-$build/screenshots}")
rm -rf "$out"; mkdir -p "$out/home" "$out/run"; chmod 700 "$out/run"
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_CACHE_HOME="$out/home/.cache" \
       XDG_DATA_HOME="$out/home/.local/share" XDG_RUNTIME_DIR="$out/run" TMPDIR="$out/run"
unset QT_QPA_PLATFORM
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-logging"
. "$(dirname "$0")/xvfb.sh"
xvfb_start 1024x768
trap 'kill $xvfb 2>/dev/null; [ -n "${pid:-}" ] && kill $pid 2>/dev/null; true' EXIT
(cd "$disc" && exec dbus-run-session -- "$build/bin/kestrova") >"$out/log.txt" 2>&1 &
pid=$!
# The 800 x 600 composition is centred: its top-left corner is at (112, 84).
at() { xdotool mousemove $((112 + $1)) $((84 + $2)); }
click() { at "$1" "$2"; xdotool click 1; sleep "${3:-2}"; }
shot() { import -window root "$out/$1.png"; echo "$out/$1.png"; }
sleep 4; shot 1-intro
sleep 8; shot 2-preface
sleep 62; shot 3-preface-author
click 390 580 4; shot 4-browser
click 67 109 1; click 85 132 1; click 156 154 3; shot 5-browser-picture   # open 植物药材, 根及根茎类, the first drug
click 717 115 4; shot 6-browser-annotation                              # 文字注释
click 717 190 5; shot 7-viewer                                          # 鉴别要点 opens the viewer
click 628 52 2                                                          # 返回
click 717 330 2; shot 8-browser-search                                  # 查询
click 717 400 5; shot 9-credits                                         # 退出
sleep 28; shot 10-credits-scrolled
click 90 560 3
kill -0 $pid 2>/dev/null && { echo "the program is still running"; exit 1; }
wait $pid || { echo "exit code $?"; exit 1; }
echo "exit code 0"
# The composition of four of them, as the metainfo's screenshots (packaging/screenshots/).
mkdir -p "$out/metainfo"
for p in 1-intro:intro 5-browser-picture:browser 6-browser-annotation:annotation 7-viewer:viewer; do
  convert "$out/${p%%:*}.png" -crop 800x600+112+84 +repage -strip "$out/metainfo/${p##*:}.png"
done
echo "metainfo screenshots in $out/metainfo"
