#!/usr/bin/env bash
# kestrova-open, copied beside a stand-in `kestrova` that reports where it was started: a disc
# folder (db.mdb in any case, a path or a file: URL; none for the sample disc beside it) starts the
# program there; anything else is refused with exit status 1 and a reason on stderr, and nothing is
# started.
#   launcher.sh KESTROVA-OPEN WORKDIR
set -u
work=$2
rm -rf "$work"; mkdir -p "$work/bin" "$work/disc" "$work/upper" "$work/empty" "$work/other"
cp "$1" "$work/bin/kestrova-open"
cat >"$work/bin/kestrova" <<'STUB'
#!/bin/sh
echo "started in $(pwd -P) PWD=$PWD args=$#" >"$STARTED"
STUB
chmod +x "$work/bin/kestrova"
: >"$work/disc/db.mdb"; : >"$work/upper/DB.MDB"; : >"$work/file"; : >"$work/other/db.mdb.bak"
# No display, on a platform that needs none: the launcher's own checks, no message box.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen STARTED="$work/started"
fails=0
# CASE: what the launcher is given | the exit status | the folder it starts the program in, or what stderr says
while IFS='|' read -r what status expect; do
  rm -f "$STARTED"
  [ "$what" = "(nothing)" ] && args="" || args=$what
  (cd "$work/other" && eval "\"$work/bin/kestrova-open\" $args") >/dev/null 2>"$work/stderr"
  rc=$?
  got=$( [ -f "$STARTED" ] && cat "$STARTED" || cat "$work/stderr")
  if [ $rc -eq "$status" ] && [[ "$got" == *"$expect"* ]]; then echo "ok   $what: $got"; else
    echo "FAIL $what: exit $rc, got '$got', expected $status and '$expect'"; fails=$((fails + 1)); fi
  [ "$status" -ne 0 ] && [ -f "$STARTED" ] && { echo "FAIL $what started the program"; fails=$((fails + 1)); }
done <<CASES
"$work/disc"|0|started in $work/disc PWD=$work/disc args=0
../upper|0|started in $work/upper PWD=$work/upper args=0
"file://$work/disc"|0|started in $work/disc
"$work/empty"|1|其中没有 db.mdb
"$work/other"|1|其中没有 db.mdb
"$work/file"|1|不是文件夹
"$work/missing"|1|不是文件夹
(nothing)|2|kestrova-open: missing the FOLDER to open
"$work/disc" "$work/upper"|2|kestrova-open: takes one FOLDER, but was also given
--bogus|2|kestrova-open: unknown option '--bogus'
-- "$work/disc"|0|started in $work/disc
CASES
# No folder: the sample disc of the installation the launcher is in (share/kestrova/disc beside
# bin/); without one that is the wrong call above.
mkdir -p "$work/share/kestrova/disc"; : >"$work/share/kestrova/disc/db.mdb"
rm -f "$STARTED"
(cd "$work/other" && "$work/bin/kestrova-open") >/dev/null 2>"$work/stderr"; rc=$?
got=$( [ -f "$STARTED" ] && cat "$STARTED" || cat "$work/stderr")
if [ $rc -eq 0 ] && [ "$got" = "started in $work/share/kestrova/disc PWD=$work/share/kestrova/disc args=0" ]; then
  echo "ok   (nothing), a sample disc installed: $got"; else
  echo "FAIL (nothing), a sample disc installed: exit $rc, '$got'"; fails=$((fails + 1)); fi
# Without a display on a platform that needs one: one line, exit status 1, nothing started.
rm -f "$STARTED"
err=$(QT_QPA_PLATFORM= "$work/bin/kestrova-open" "$work/disc" 2>&1 >/dev/null); rc=$?
if [ $rc -eq 1 ] && [ "$err" = "Kestrova needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set" ] &&
   [ ! -f "$STARTED" ]; then echo "ok   no display: $err"; else
  echo "FAIL no display: exit $rc, '$err'"; fails=$((fails + 1)); fi
echo "$fails failure(s)"
[ $fails -eq 0 ]
