#!/usr/bin/env bash
# The Debian packages on this machine, as readers and kiosk operators meet them:
#   package.sh BUILD WORKDIR TREEMAGIC
# builds the packages (kestrova, and kestrova-kiosk for the kiosk session) from the build tree,
# checks them with lintian, installs the reader's with `apt-get install ./kestrova_*.deb` (the
# default application for folders stays the file manager's; a disc folder's content type is
# Kestrova's, read by TREEMAGIC), validates its desktop entries and metainfo, then the kiosk's,
# starts the menu entry, a folder through Thunar's "Open With" (openwith.sh), the disc entry (on a
# copy of the sample disc and on an empty folder) and the kiosk session, by itself and as systemd runs
# its unit, then purges both and checks that nothing of them is left. The machine is left as it was
# however the test ends (trap). Exit 77 (skipped, with the reason) where the packaging tools or the
# rights to install are missing, or where a kestrova package is installed already.
set -u
build=$(realpath "$1") work=$(realpath -m "$2") treemagic=$3
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }

missing=()
for t in cpack dpkg-deb dpkg-shlibdeps apt-get lintian desktop-file-validate appstreamcli cage grim Xvfb \
         xdotool import useradd userdel runuser setsid flock gio xdg-mime gdbus thunar pcmanfm; do
  command -v "$t" >/dev/null || missing+=("$t")
done
[ ${#missing[@]} -eq 0 ] || skip "the packaging test needs ${missing[*]} (scripts/install-deps.sh installs them)"
[ "$(id -u)" -eq 0 ] || skip "installing a package into the machine needs root"

# One run at a time on this machine, whichever tree it comes from: each installs into the system.
exec 9>/tmp/kestrova-package-test.lock
flock -w 600 9 || skip "another package test kept the machine's lock for 10 minutes"
# A run that was killed before its cleanup (a timeout) leaves its mark; its package goes first.
mark=/tmp/kestrova-package-test.installed
if [ -f "$mark" ] && dpkg-query -W -f='${Status}' kestrova 2>/dev/null | grep -q "installed"; then
  echo "     a killed run left its package installed: purging it first"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y kestrova kestrova-kiosk >/dev/null 2>&1
fi
rm -f "$mark"
if dpkg-query -W -f='${Status}' kestrova 2>/dev/null | grep -q "installed"; then
  skip "a kestrova package is installed on this machine already ($(dpkg-query -W -f='${Version}' kestrova)); the test installs and purges its own and leaves that one alone (dpkg --purge kestrova to let it run)"
fi
dpkg -L kestrova >/dev/null 2>&1 && skip "dpkg still knows files of kestrova (dpkg --purge kestrova to let the test run)"
echo "ok   dpkg -L: kestrova is not on this machine"

rm -rf "$work"; mkdir -p "$work/deb"
user=kestrova-kiosk-test user_comment="Kestrova package test (temporary)"
installed="" made_user=""
cleanup() {
  trap - EXIT INT TERM
  if [ -n "$made_user" ]; then userdel "$user" >/dev/null 2>&1; made_user=""; fi
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y kestrova kestrova-kiosk >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge"; }
    installed=""; rm -f "$mark"
    for p in kestrova kestrova-kiosk; do
      if dpkg -L $p >/dev/null 2>&1; then fail "dpkg still lists $p after the purge"; fi
    done
    left=$(while read -r f; do [ -e "$f" ] && [ ! -d "$f" ] && echo "$f"; done <"$work/files.txt"
           find /usr/share/kestrova /usr/libexec/kestrova /etc/kestrova /usr/share/doc/kestrova \
             /usr/share/doc/kestrova-kiosk 2>/dev/null)
    if [ -z "$left" ]; then echo "ok   purged: none of its $(wc -l <"$work/files.txt") paths is left"; else
      fail "left after the purge:"; echo "$left" | head -20; fi
  fi
}
trap 'cleanup; echo "interrupted"; exit 1' INT TERM
trap 'cleanup' EXIT

# The package, from this build tree.
(cd "$work/deb" && cpack --config "$build/CPackConfig.cmake" -B "$work/deb") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; exit 1; }
deb=$(ls "$work/deb"/kestrova_*.deb 2>/dev/null | head -n 1)
kdeb=$(ls "$work/deb"/kestrova-kiosk_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] && [ -n "$kdeb" ] || { cat "$work/cpack.log"; fail "no kestrova_*.deb and kestrova-kiosk_*.deb"; exit 1; }
for d in "$deb" "$kdeb"; do
  echo "ok   built $(basename "$d") ($(du -k "$d" | cut -f1) kB)"
  dpkg-deb -f "$d" Depends Recommends | sed 's/^/     /'
done
# What reading needs is the reader's; the kiosk's compositor is the kiosk package's alone.
if dpkg-deb -f "$deb" Depends Recommends Suggests | grep -qE '\b(cage|xwayland|qt6-wayland)\b'; then
  fail "the reader's package asks for the kiosk's compositor"; else echo "ok   the reader's package asks for no compositor"; fi
dpkg-deb -c "$kdeb" | grep -q ' ./usr/share/wayland-sessions/kestrova-kiosk.desktop$' &&
  ! dpkg-deb -c "$deb" | grep -qE 'wayland-sessions|kiosk' && echo "ok   the kiosk session is in kestrova-kiosk alone" ||
  fail "the kiosk session's files are not all in kestrova-kiosk"

# lintian: every tag it reports is a failure; the package's overrides explain the ones it keeps.
lintian --pedantic --info --show-overrides "$deb" "$kdeb" >"$work/lintian.log" 2>&1
echo "     lintian:"; grep -E '^[EWIPO]:' "$work/lintian.log" | sed -E 's/\[usr\/share\/kestrova\/disc\/[^]]*\]/[the sample disc]/' |
  sort | uniq -c | sed 's/^/     /'
if grep -qE '^[EWIP]:' "$work/lintian.log"; then fail "lintian reports tags (lintian.log)"; else echo "ok   lintian clean"; fi

# Only the package itself may be installed: what it needs is on the machine already
# (scripts/install-deps.sh), so a purge leaves the machine as it was.
(cd "$(dirname "$deb")" && apt-get install -s "./$(basename "$deb")" "./$(basename "$kdeb")") >"$work/simulate.log" 2>&1
others=$(sed -n 's/^Inst \([^ ]*\).*/\1/p' "$work/simulate.log" | grep -vxE 'kestrova|kestrova-kiosk' | tr '\n' ' ')
[ -z "$others" ] || skip "installing the package would also install: $others(scripts/install-deps.sh installs them)"
# Folders: the file managers' default before the reader's package, as gio reads it without any
# user's choice (a home of its own, no mimeapps.list).
mkdir -p "$work/gio-home"
giomime() { env -i PATH=/usr/bin:/bin HOME="$work/gio-home" XDG_CONFIG_HOME="$work/gio-home/.config" \
  XDG_DATA_HOME="$work/gio-home/.local/share" gio mime "$@" 2>&1; }
xdgmime() { env -i PATH=/usr/bin:/bin HOME="$work/gio-home" XDG_CONFIG_HOME="$work/gio-home/.config" \
  XDG_DATA_HOME="$work/gio-home/.local/share" xdg-mime query default inode/directory 2>&1; }
folders_before=$(giomime inode/directory | head -n 1) xdg_before=$(xdgmime)
echo "     before: $folders_before; xdg-mime: $xdg_before"
# From here the cleanup purges, even after an install that failed half-way.
: >"$mark"; : >"$work/files.txt"; installed=yes
(cd "$(dirname "$deb")" && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y "./$(basename "$deb")") \
  >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install"; exit 1; }
dpkg -L kestrova | sort >"$work/files.txt"
echo "ok   apt-get install ./$(basename "$deb"): $(wc -l <"$work/files.txt") paths"
folders_after=$(giomime inode/directory | head -n 1)
if [ "$folders_after" = "$folders_before" ] && [[ "$folders_after" != *kestrova* ]]; then
  echo "ok   folders still open in the file manager: $folders_after"; else
  fail "folders: '$folders_before' before the install, '$folders_after' after"; fi
xdg_after=$(xdgmime)
[ "$xdg_after" = "$xdg_before" ] && echo "ok   xdg-mime query default inode/directory: still '$xdg_after'" ||
  fail "xdg-mime query default inode/directory: '$xdg_before' before the install, '$xdg_after' after"
# Whatever order a desktop reads them in, no Kestrova entry is there to be taken for folders.
if giomime inode/directory | grep -q kestrova || grep -h '^inode/directory=' /usr/share/applications/mimeinfo.cache | grep -q kestrova; then
  fail "a Kestrova entry is registered for every folder"; else
  echo "ok   no Kestrova entry is registered for inode/directory (gio, mimeinfo.cache)"; fi
giomime x-content/x-kestrova-disc | head -n 1 | grep -q 'kestrova-open.desktop' &&
  echo "ok   a Kestrova disc opens with kestrova-open.desktop" || { fail "x-content/x-kestrova-disc"; giomime x-content/x-kestrova-disc; }
# The disc's type by its tree: a folder with db.mdb (any case) is one, an empty folder is not.
mkdir -p "$work/tree/disc" "$work/tree/upper" "$work/tree/empty"
: >"$work/tree/disc/db.mdb"; : >"$work/tree/upper/DB.MDB"
for t in disc:yes upper:yes empty:no; do
  types=$(XDG_DATA_DIRS=/usr/share "$treemagic" "$work/tree/${t%%:*}" 2>&1)
  case "${t#*:}:$types" in
    yes:*x-content/x-kestrova-disc*|no:) echo "ok   tree magic, ${t%%:*} folder: ${types:-no type}" ;;
    no:*x-content/x-kestrova-disc*) fail "tree magic: the ${t%%:*} folder reads as $types" ;;
    no:*) echo "ok   tree magic, ${t%%:*} folder: $types" ;;
    *) fail "tree magic: the ${t%%:*} folder reads as '${types}'" ;;
  esac
done
# Without a display: one line and exit status 1, from every program a desktop starts.
for p in kestrova kestrova-open; do
  arg=(); [ "$p" = kestrova-open ] && arg=(/usr/share/kestrova/disc)  # kestrova takes no arguments
  err=$(cd / && env -i PATH=/usr/bin:/bin HOME="$work/gio-home" /usr/bin/$p "${arg[@]}" 2>&1 >/dev/null); rc=$?
  if [ $rc -eq 1 ] && [ "$err" = "Kestrova needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set" ]; then
    echo "ok   $p without a display: exit 1, '$err'"; else fail "$p without a display: exit $rc, '$err'"; fi
done
(cd "$(dirname "$kdeb")" && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y "./$(basename "$kdeb")") \
  >"$work/install-kiosk.log" 2>&1 || { cat "$work/install-kiosk.log"; fail "apt-get install kestrova-kiosk"; exit 1; }
dpkg -L kestrova-kiosk | sort >>"$work/files.txt"
echo "ok   apt-get install ./$(basename "$kdeb"): $(dpkg -L kestrova-kiosk | wc -l) paths"
[ -f /usr/share/doc/kestrova/README.md ] && echo "ok   /usr/share/doc/kestrova/README.md" || fail "no README in /usr/share/doc/kestrova"

app=/usr/share/applications/kestrova.desktop opener=/usr/share/applications/kestrova-open.desktop
session=/usr/share/wayland-sessions/kestrova-kiosk.desktop
for f in "$app" "$opener" "$session"; do
  if out=$(desktop-file-validate "$f" 2>&1) && [ -z "$out" ]; then echo "ok   desktop-file-validate $f"; else
    fail "desktop-file-validate $f"; echo "$out"; fi
done
for f in $(grep "^/usr/share/metainfo/.*\.metainfo\.xml$" "$work/files.txt"); do
  if out=$(appstreamcli validate --no-net --pedantic "$f" 2>&1); then echo "ok   appstreamcli validate $f"; else
    fail "appstreamcli validate $f"; fi
  echo "$out" | sed 's/^/     /'
done
for s in 16 22 24 32 48 64 128 256; do
  [ "$(identify -format '%wx%h' "/usr/share/icons/hicolor/${s}x$s/apps/kestrova.png" 2>/dev/null)" = "${s}x$s" ] ||
    fail "the ${s}x$s icon"
done
grep -qx 'Icon=kestrova' "$app" && echo "ok   the icon in the hicolor theme at every size, named by the menu entry" ||
  fail "the menu entry names no icon"
grep -q '^Disc=/usr/share/kestrova/disc$' /etc/kestrova/kiosk.conf && echo "ok   the kiosk's setting: the sample disc" ||
  fail "/etc/kestrova/kiosk.conf"
dpkg-query -W -f='${Conffiles}\n' kestrova-kiosk | grep -q /etc/kestrova/kiosk.conf && echo "ok   kiosk.conf is a conffile" ||
  fail "kiosk.conf is not a conffile"

# The user the kiosk session runs as: cage refuses root.
if ! getent passwd "$user" >/dev/null; then
  useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
    --comment "$user_comment" "$user" && made_user=yes
elif [ "$(getent passwd "$user" | cut -d: -f5)" = "$user_comment" ]; then
  made_user=yes   # left by a run that was killed: this run removes it
fi

# The unit for tty1, as systemd reads it (an instance of the template for the test's user).
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$work/unit"; cp /usr/lib/systemd/system/kestrova-kiosk@.service "$work/unit/kestrova-kiosk@$user.service"
  if out=$(systemd-analyze verify "$work/unit/kestrova-kiosk@$user.service" 2>&1) && [ -z "$out" ]; then
    echo "ok   systemd-analyze verify kestrova-kiosk@.service"; else fail "systemd-analyze verify: $out"; fi
  systemctl is-enabled kestrova-kiosk@$user.service >/dev/null 2>&1 && fail "the package enabled the kiosk unit"
fi

# The kiosk session beside the three entries, which run one after another, each on a display of
# its own.
mkdir -p "$work/copy" "$work/empty"
cp -a /usr/share/kestrova/disc "$work/copy/disc"
"$here/kiosk.sh" "$session" "$user" "$work/kiosk" >"$work/kiosk.log" 2>&1 & kiosk=$!
report() { echo "--- $1 ($work/$1.log)"; sed 's/^/  /' "$work/$1.log"; [ "$2" -eq 0 ] || fail "the $1 run"; }
E2E_DISC=/usr/share/kestrova/disc "$here/desktop-entry.sh" "$app" "$work/menu" >"$work/menu.log" 2>&1; report menu $?
"$here/openwith.sh" "$work/openwith" "$work/copy/disc" "$work/empty" >"$work/openwith.log" 2>&1; report openwith $?
"$here/desktop-entry.sh" "$opener" "$work/folder" "$work/copy/disc" >"$work/folder.log" 2>&1; report folder $?
EXPECT=refused "$here/desktop-entry.sh" "$opener" "$work/refused" "$work/empty" >"$work/refused.log" 2>&1
report refused $?
wait $kiosk; report kiosk $?
# The unit itself, run by a real systemd in a namespace of its own (systemd-unit.sh).
"$here/systemd-unit.sh" /usr/lib/systemd/system/kestrova-kiosk@.service "$work/unit-run" >"$work/unit-run.log" 2>&1
rc=$?
if [ $rc -eq 77 ]; then echo "     the unit under systemd: $(tail -n 1 "$work/unit-run.log")"; else report unit-run $rc; fi

cleanup
echo "$fails failure(s)"
[ $fails -eq 0 ]
