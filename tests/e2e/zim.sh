#!/usr/bin/env bash
# The sample disc's web edition served to a room: kiwix-serve on 127.0.0.1 (a free port of its own)
# serves the ZIM that `kestrova-disc zim` wrote; zimcheck finds nothing wrong with it; headless
# Chromium shows the main page and 人参's article (screenshots in WORKDIR: the photograph, both pages
# in the disc's page colour); the server's search finds 人参 by a word of its Latin name and by 人;
# and every link and picture of every page leads to an entry of the edition.
#   zim.sh KESTROVA-DISC DISC WORKDIR
set -u
tool=$1 disc=$2 work=$3
rm -rf "$work"; mkdir -p "$work/home"
# The browser and the servers keep whatever they write in the test's own folders.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_RUNTIME_DIR="$work/home/run" TMPDIR="$work/home"
mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*" >&2; exit 1; }
server=
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT

zim="$work/edition.zim"
timeout 120 "$tool" zim "$disc" "$zim" >"$work/zim.out" 2>"$work/zim.err" || fail "zim: $(cat "$work/zim.err")"
grep -q '^note:' "$work/zim.err" && fail "the sample disc's edition left something out: $(grep '^note:' "$work/zim.err")"
timeout 120 zimcheck -A "$zim" >"$work/zimcheck.out" 2>&1 || fail "zimcheck: $(grep -v INFO "$work/zimcheck.out")"

# kiwix-serve on a port nobody holds; another test may take it first, so a few tries.
for try in 1 2 3 4 5; do
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  # The pages as the edition holds them: without the bar kiwix-serve lays over each (its own scripts).
  timeout 200 kiwix-serve --address=127.0.0.1 --port="$port" --nosearchbar --attachToProcess=$$ "$zim" >"$work/serve.log" 2>&1 &
  server=$!
  for i in $(seq 100); do
    curl -sf -o /dev/null "http://127.0.0.1:$port/edition/index" && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  curl -sf -o /dev/null "http://127.0.0.1:$port/edition/index" && break
  kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=
done
[ -n "$server" ] || fail "kiwix-serve did not come up: $(cat "$work/serve.log")"
base="http://127.0.0.1:$port"

# 人参's article, from the main page's catalogue.
article=$(curl -sf "$base/edition/index" | grep -o '<a href="drug/[0-9]*">人参</a>' | head -1 | sed 's/.*href="\([^"]*\)".*/\1/')
[ -n "$article" ] || fail "the main page lists no 人参"

# The search: a word of the Latin name, and the name's first character.
for pattern in Ginseng %E4%BA%BA; do
  curl -sf "$base/search?content=edition&pattern=$pattern" >"$work/search-$pattern.html" || fail "search $pattern"
  grep -q "href=\"/edition/$article\"" "$work/search-$pattern.html" || fail "the search for $pattern does not find 人参"
done
curl -sf "$base/suggest?content=edition&term=%E4%BA%BA" | grep -q '"人参"' || fail "the title index does not suggest 人参 for 人"
latin=$(curl -sf "$base/suggest?content=edition&term=Ginseng" | grep -o '"path" : "[^"]*"' | head -1 | cut -d'"' -f4)
[ -n "$latin" ] && [ "$(curl -s -o /dev/null -w '%{redirect_url}' "$base/edition/$latin")" = "$base/edition/$article" ] ||
  fail "the title index does not lead from Ginseng to 人参 ($latin)"

# The photograph is the disc's own JPEG, byte for byte.
timeout 60 "$tool" catalogue "$disc" >"$work/catalogue.csv" 2>/dev/null || fail "catalogue"
tm=$(grep -m1 ',人参,' "$work/catalogue.csv" | awk -F, '{print $NF}' | tr -d '\r')
timeout 60 "$tool" picture "$disc" "A$tm" >"$work/photo-disc.jpg" 2>/dev/null || fail "picture A$tm"
photo=$(curl -sf "$base/edition/$article" | grep -o '<img src="\.\./photo/[^"]*"' | sed 's/.*"\.\.\/\([^"]*\)"/\1/')
curl -sf -o "$work/photo-served.jpg" "$base/edition/$photo" || fail "the photograph $photo"
cmp -s "$work/photo-disc.jpg" "$work/photo-served.jpg" || fail "the served photograph is not the disc's"

# Every link and picture of every page, walked through the server: each leads inside the edition.
timeout 120 python3 - "$base" <<'PY' || fail "links"
import sys, urllib.request, urllib.parse, html.parser
base = sys.argv[1]
class P(html.parser.HTMLParser):
    def __init__(self): super().__init__(); self.refs = []
    def handle_starttag(self, tag, attrs):
        for k, v in attrs:
            if k in ("href", "src", "background") and v is not None: self.refs.append((tag, k, v))
def get(url):
    with urllib.request.urlopen(url, timeout=10) as r: return r.read(), r.headers.get("Content-Type", "")
todo, seen, bad, pages = [base + "/edition/index"], set(), [], 0
while todo:
    url = todo.pop()
    if url in seen: continue
    seen.add(url)
    try: body, kind = get(url)
    except Exception as e: bad.append("%s: %s" % (url, e)); continue
    if "html" not in kind: continue
    pages += 1
    text = body.decode("utf-8")
    if "<script" in text.lower(): bad.append(url + ": a script")
    p = P(); p.feed(text)
    for tag, attr, ref in p.refs:
        target = urllib.parse.urljoin(url, ref).split("#")[0]
        if not target.startswith(base + "/edition/"): bad.append("%s: %s=%s leads out" % (url, attr, ref)); continue
        if target.endswith("/kestrova.css") or tag == "img": 
            try: get(target); seen.add(target)
            except Exception as e: bad.append("%s: %s=%s: %s" % (url, attr, ref, e))
        else: todo.append(target)
if bad: print("\n".join(bad[:40])); sys.exit(1)
if pages < 3: print("only %d pages" % pages); sys.exit(1)
print("%d pages walked" % pages)
PY

# Screenshots: the main page and the article, each in a browser profile of its own, no network
# but the server's.
chrome_flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
  --disable-sync --disable-default-apps --metrics-recording-only --disable-breakpad --hide-scrollbars)
[ "$(id -u)" -eq 0 ] && chrome_flags+=(--no-sandbox)
shot() {
  local url=$1 out=$2 size=$3
  timeout 90 chromium "${chrome_flags[@]}" --user-data-dir="$(mktemp -d "$work/profile.XXXXXX")" \
    --window-size="$size" --screenshot="$out" "$url" >/dev/null 2>&1
  [ -s "$out" ] || fail "no screenshot of $url"
}
shot "$base/edition/index" "$work/main.png" 1000,1200
shot "$base/edition/$article" "$work/article.png" 1000,2600

# The page colour of Color.ini (the program's default without one) fills two bands of the article,
# one for each page; the main page names the drugs.
rgb=$(python3 - "$disc" <<'PY'
import sys, os, configparser, re
r, g, b = 224, 169, 220
for name in os.listdir(sys.argv[1]):
    if name.lower() == "color.ini":
        c = configparser.ConfigParser(strict=False)
        c.read_string(open(os.path.join(sys.argv[1], name), "rb").read().decode("latin-1"))
        s = c["HTML BackgroundColor"] if c.has_section("HTML BackgroundColor") else {}
        vals = []
        for k, d in (("R", r), ("G", g), ("B", b)):
            m = re.match(r"\s*(-?\d+)", s.get(k, "") or "")
            vals.append(int(m.group(1)) & 255 if m else d)
        r, g, b = vals
print("#%02x%02x%02x" % (r, g, b))
PY
)
# (each row scaled to one pixel: how much of it is in the page colour, 0 to 255; a band is over 100
# rows at least a sixth in the colour, broken by no more than 12 rows of a page's own rules and
# pictures)
colour_rows=$(convert "$work/article.png" -alpha off -fill black +opaque "$rgb" -fill white -opaque "$rgb" -scale '1x!' -depth 8 txt:- |
  awk -F'[(,)]' 'NR > 1 { if ($3 > 40) { run += 1 + gap; gap = 0 } else if (++gap > 12) { if (run > 100) n++; run = gap = 0 } }
    END { print n + (run > 100) }')
[ "$colour_rows" -eq 2 ] || fail "the article shows $colour_rows bands in the page colour $rgb, not both pages"
photo_colours=$(convert "$work/article.png" -crop 400x400+300+120 -unique-colors txt:- | wc -l)
[ "$photo_colours" -gt 500 ] || fail "no photograph in the article's screenshot ($photo_colours colours)"
echo "edition served on port $port: $article, $colour_rows bands in $rgb, shots in $work"
