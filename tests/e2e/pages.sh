#!/usr/bin/env bash
# Hostile pages on a copy of the sample disc, met as a reader meets them, with listeners on
# 127.0.0.1 (TCP and UDP) for whatever a page tries to send:
#   the first drug's page tries every way out (fetch, XHR, WebSocket, WebRTC, WebTransport, img, form,
#   meta refresh, sendBeacon, prefetch) and offers links to http, file:///etc/, javascript:, a folder
#   listing, data: and another page of the disc; only the last is followed; then the mouse's back and
#   forward buttons and Ctrl with the wheel change nothing;
#   the next drug's page calls alert, confirm and prompt in a loop, the one after spins for ever; the
#   one after that is the disc's own and shows in its colour, with no dialog window ever open.
# Nothing reaches the listeners, and the program writes nothing.
#   pages.sh PROGRAM SAMPLEDISC WORKDIR
set -u
prog=$1 sample=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"

disc="$work.disc"
rm -rf "$disc" "$work.listen"; cp -r "$sample" "$disc"

# The listeners pick their own ports and end by themselves.
python3 - "$work.listen" 240 <<'EOF' &
import select, socket, sys, time
out, limit = sys.argv[1], float(sys.argv[2])
tcp = socket.socket(); tcp.bind(('127.0.0.1', 0)); tcp.listen(16)
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); udp.bind(('127.0.0.1', 0))
with open(out + '.ports', 'w') as f: f.write('%d %d\n' % (tcp.getsockname()[1], udp.getsockname()[1]))
got, conns, end = [], [], time.time() + limit
while time.time() < end:
    r, _, _ = select.select([tcp, udp] + conns, [], [], 0.2)
    for s in r:
        if s is tcp:
            c, _ = tcp.accept(); conns.append(c); got.append('tcp connection')
        elif s is udp:
            got.append('udp %r' % udp.recv(65536)[:60])
        else:
            d = s.recv(65536)
            if d: got.append('tcp %r' % d[:60])
            else: conns.remove(s)
    with open(out, 'w') as f: f.write(''.join(g + '\n' for g in got))
EOF
listener=$!
for _ in $(seq 100); do [ -s "$work.listen.ports" ] && break; sleep 0.1; done
read -r tcp udp <"$work.listen.ports"

# w001, w002, w003 are the first three drugs in the catalogue's order; w004 keeps its own page.
page() { iconv -f UTF-8 -t GBK >"$disc/Property/$1.htm"; }
{
  echo '<html><head><meta charset="gbk"></head><body style="margin:0">'
  echo '<div style="position:absolute;left:0;top:0;width:100%;z-index:1">'
  for href in "http://127.0.0.1:$tcp/" "file:///etc/" "javascript:'<p>replaced</p>'" "./" \
              "data:text/html,<p>data</p>"; do
    echo "<a href=\"$href\" style=\"display:block;height:40px;background:#c00000\"></a>"
  done
  echo '<a href="target.htm" style="display:block;height:40px;background:#00a000"></a></div>'
  sed -e "s|@TCP@|127.0.0.1:$tcp|g; s|@UDP@|$udp|g; s|@TPORT@|$tcp|g; s|@OUTSIDE@|file:///etc/passwd|g" \
    "$here/../web/hostile/exfil.htm" | sed -e '1,2d; s|<html><body>||; s|</body></html>||'
  echo '</body></html>'
} | page w001
echo '<html><body style="margin:0"><div style="height:200px;background:#0000c0"></div></body></html>' | page target
echo '<html><body>对话<script>setTimeout(function(){for(;;){alert(1);confirm(2);prompt(3);}},300)</script></body></html>' | page w002
echo '<html><body style="margin:0"><div style="position:fixed;left:0;top:0;right:0;bottom:0;background:#000"></div>
<script>setTimeout(function(){for(;;){}},500)</script></body></html>' | page w003

session_start "$prog" "$disc" "$work"
to_first_page
await "文字注释: the hostile page" hostile 394 120 200 20 192 0 0 24 30

# The pane's links, top to bottom; only the disc's own page is followed.
for i in 0 1 2 3 4; do
  click 530 $((132 + 40 * i)); sleep 2; shot "link$i"
  check "link $i leaves the page where it was" "link$i" 394 120 200 20 192 0 0 24
done
click 530 332
await "a link to another page of the disc is followed" target 394 120 200 20 0 0 192 24 15
xdotool mousemove $((ox + 530)) $((oy + 250)) click 8; sleep 1; xdotool click 9; sleep 1.5; shot history
check "the back and forward buttons change nothing" history 394 120 200 20 0 0 192 24
xdotool keydown ctrl; for _ in 1 2 3 4 5; do xdotool click 4; sleep 0.1; done; xdotool keyup ctrl; sleep 1.5
shot zoom
check "Ctrl with the wheel does not zoom: the block keeps its place" zoom 394 300 200 8 0 0 192 24
if match zoom 394 318 200 6 0 0 192 60; then echo "FAIL Ctrl with the wheel zoomed the page"; fails=$((fails + 1))
else echo "ok   Ctrl with the wheel does not zoom: the block ends where it did"; fi

click 506 89; sleep 4; shot dialogs
[ "$(box_count)" -eq 0 ] && echo "ok   a page's dialogs open no window" ||
  { echo "FAIL a dialog window is open"; fails=$((fails + 1)); }
click 506 89
await "the spinning page shows" spinning 394 200 200 100 0 0 0 16 15
sleep 2
click 506 89
await "the next page shows in its colour" normal 388 400 8 60 246 238 220 10 40
[ "$(box_count)" -eq 0 ] || { echo "FAIL a dialog window is open"; fails=$((fails + 1)); }

click 716 402
await "退出: the credits" credits 100 100 100 100 14 20 45 16 30
click 700 550
sleep 3
kill $listener 2>/dev/null
if [ -s "$work.listen" ]; then
  echo "FAIL the listeners received:"; head -20 "$work.listen"; fails=$((fails + 1))
else
  echo "ok   nothing reached the listeners (TCP $tcp, UDP $udp)"
fi
session_finish 30
