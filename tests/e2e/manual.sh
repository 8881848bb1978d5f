#!/usr/bin/env bash
# The manual as a publisher reads it. As the package installs it (prefix /usr, into a folder of the
# test's own), each page renders (man -l) with no warning from man --warnings and a NAME lexgrog
# reads. On the build installed under a prefix of the test's own, kestrova-disc(1)
# documents every command the kit lists; the commands of its EXAMPLES, taken from the installed page
# as they stand, run in a folder of their own (kestrova-open's folder is opened afterwards); the disc
# they made opens in the installed program: its intro, its preface, no message box, a clean exit.
#   manual.sh BUILD WORKDIR
set -u
build=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
prefix="$work/prefix" examples="$work/examples"
rm -rf "$work"; mkdir -p "$examples"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install-usr.log" 2>&1 ||
  { cat "$work/install-usr.log"; exit 1; }
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
export LC_ALL=C.UTF-8 MANWIDTH=80

for page in man1/kestrova.1 man1/kestrova-open.1 man1/kestrova-disc.1 man5/kestrova-disc.5; do
  f="$work/root/usr/share/man/$page.gz"
  [ -f "$f" ] || { fail "$page is not installed"; continue; }
  warnings=$(man --warnings -l "$f" 2>&1 >/dev/null)
  [ -z "$warnings" ] && echo "ok   $page renders without warnings" || fail "$page: $warnings"
  lexgrog "$f" >"$work/lexgrog.log" 2>&1 && echo "ok   lexgrog: $(cut -d'"' -f2 "$work/lexgrog.log")" ||
    fail "lexgrog $page: $(cat "$work/lexgrog.log")"
  man -l "$prefix/share/man/$page.gz" >"$work/$(basename "$page").txt" 2>/dev/null
done
for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS "EXIT STATUS" EXAMPLES FILES "SEE ALSO"; do
  grep -q "^$section\$" "$work/kestrova-disc.1.txt" || fail "kestrova-disc(1) has no $section"
done
commands=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/kestrova-disc" --help | sed -n 's/^  \([a-z]*\) .*/\1/p')
for c in $commands; do
  grep -qE "^       $c( |\$)" "$work/kestrova-disc.1.txt" || fail "kestrova-disc(1) does not document $c"
done
echo "ok   kestrova-disc(1) has its sections and documents:" $commands

# The examples: the lines between .EX and .EE of the EXAMPLES section, the page's escapes undone.
zcat "$prefix/share/man/man1/kestrova-disc.1.gz" |
  awk '/^\.SH/ { in_ex = ($0 ~ /^\.SH EXAMPLES/) } in_ex && /^\.EE/ { code = 0 } in_ex && code { print }
       in_ex && /^\.EX/ { code = 1 }' |
  sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' >"$work/examples.sh"
[ -s "$work/examples.sh" ] || fail "no examples found"
# Each line as the reader sees it on the page.
while IFS= read -r line; do
  grep -qF -- "$line" "$work/kestrova-disc.1.txt" || fail "the example line is not on the page as written: $line"
done <"$work/examples.sh"
sed -E 's|^kestrova-open (.*)$|echo "$PWD/\1" >>"'"$work"'/opens"|' "$work/examples.sh" >"$work/run-examples.sh"
(cd "$examples" && PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=offscreen bash -e "$work/run-examples.sh") \
  >"$work/examples.log" 2>&1 && echo "ok   the examples run ($(grep -c . "$work/examples.sh") lines)" ||
  { cat "$work/examples.log"; fail "the examples stop"; }
[ -d "$examples/herbs-disc" ] && [ -f "$examples/herbs.html" ] && [ -d "$examples/sample-disc" ] &&
  [ -f "$examples/sample-music/main.mid" ] || fail "the examples did not make what the page says"
disc=$(head -1 "$work/opens" 2>/dev/null)
[ -n "$disc" ] || { fail "the examples open no disc"; exit 1; }
[ $fails -eq 0 ] || exit 1

# The disc they made, opened as the page says, in the installed program.
source "$here/session.sh"
E2E_CWD="$examples" E2E_ARGS="$(basename "$disc")" session_start "$prefix/bin/kestrova-open" "$disc" "$work/run"
await "intro shows its sunset" intro 500 150 40 40 224 163 135 40 40
await "preface on its crimson background" preface 390 580 10 10 212 1 92 20 60
[ "$(box_count)" -eq 0 ] && echo "ok   no message box" || { shot box; fail "a message box"; }
click 390 580
await "the browser window" browser 390 580 10 10 12 27 24 16 30
[ "$(box_count)" -eq 0 ] && echo "ok   no message box in the browser window" || { shot box; fail "a message box"; }
click 716 402
await "退出: the credits" credits 100 100 100 100 14 20 45 16 30
click 700 550
session_finish 30
