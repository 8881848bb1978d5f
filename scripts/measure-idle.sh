#!/usr/bin/env bash
# What the program costs standing idle on each screen, under an Xvfb of its own on the sample disc
# with a sound server (a null sink), against FluidSynth's own player playing the same music with the
# same soundfont and block size on the same server, measured over the same seconds beside it:
#   preface, browser (a drug shown), viewer, credits while end.mid plays: the CPU of the whole
#     process tree (utime + stime) and its wake-ups (voluntary + involuntary context switches of
#     every thread), each against the player's;
#   rest: the credits after end.mid has ended and the lines stopped, where nothing plays: the CPU
#     in per cent of one core and the wake-ups per second, against nothing.
# Every thread's share goes to BUILD/bench-results/idle-threads.txt (or $IDLE_THREADS).
# The CPU is utime + stime, counted in clock ticks (10 ms): at rest, where 0.1 % of a core is two
# ticks in 20 s, the window is REST_SECONDS (60 unless set); "_sched" rows add up the threads' own
# nanosecond clocks instead (threads that ended within the window are missing from those).
#   scripts/measure-idle.sh BUILD [TRIALS] [SECONDS]    prints "name median min max" lines
set -u
build=$(cd "$1" && pwd)
trials=${2:-2}
secs=${3:-20}
rest_secs=${REST_SECONDS:-60}
src=$(cd "$(dirname "$0")/.." && pwd)
disc="$build/disc"
bin="$build/bin"
threads_out=${IDLE_THREADS:-$build/bench-results/idle-threads.txt}
mkdir -p "$(dirname "$threads_out")"
work=$(mktemp -d)
. "$src/scripts/bench-session.sh"
bench_session_start || exit 1
run=
trap 'bench_session_stop; [ -n "$run" ] && kill -9 $(descendants $run) 2>/dev/null; rm -rf "$work"' EXIT

font=$(fluidsynth -o help 2>/dev/null | sed -n 's/^synth\.default-soundfont *STR *\(.*\)$/\1/p' | awk '{print $1}')
[ -f "$font" ] || font=/usr/share/sounds/sf2/default-GM.sf2
ox=112 oy=84

# snapshot PID: "P pid kind ticks" per process (utime + stime, dead threads included) and
# "T pid tid kind comm ns switches" per thread (time on the CPU, voluntary + involuntary switches).
snapshot() {
  local p t kind
  for p in $(descendants "$1"); do
    case "$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)" in
      *--type=zygote*) kind=zygote ;; *--type=renderer*) kind=renderer ;; *--type=utility*) kind=utility ;;
      *--type=*) kind=helper ;; *kestrova-mdb-reader*) kind=reader ;; *fluidsynth*) kind=fluidsynth ;;
      *) kind=main ;;
    esac
    awk -v p="$p" -v k="$kind" '{ sub(/^.*\) /, ""); print "P", p, k, $12 + $13 }' "/proc/$p/stat" 2>/dev/null
    for t in /proc/$p/task/*; do
      [ -r "$t/schedstat" ] || continue
      printf 'T %s %s %s %s %s %s\n' "$p" "${t##*/}" "$kind" "$(tr ' ' '_' <"$t/comm" 2>/dev/null)" \
        "$(cut -d' ' -f1 "$t/schedstat" 2>/dev/null)" \
        "$(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status" 2>/dev/null)"
    done
  done
}
# measure NAME PID SECONDS: "NAME_cpu_pct V" and "NAME_wakeups V" (per second) for the tree, and
# its threads' shares (by process kind and thread name) into $work/threads.txt.
measure() {
  local name=$1 pid=$2 s=$3 hz
  hz=$(getconf CLK_TCK)
  snapshot "$pid" >"$work/$name.a"
  local t0; t0=$(date +%s.%N)
  sleep "$s"
  snapshot "$pid" >"$work/$name.b"
  local t1; t1=$(date +%s.%N)
  awk -v name="$name" -v hz="$hz" -v wall="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
      -v threads="$work/threads.txt" '
    FNR == NR { if ($1 == "P") pa[$2] = $4; else { na[$3] = $6; sa[$3] = $7 } ; next }
    $1 == "P" { cpu += $4 - ($2 in pa ? pa[$2] : $4) ; next }
    { key = $4 "/" $5; dn = $6 - ($3 in na ? na[$3] : 0); ds = $7 - ($3 in sa ? sa[$3] : 0)
      tn[key] += dn; ts[key] += ds; wake += ds }
    END {
      printf "%s_cpu_pct %.4f\n", name, 100 * cpu / hz / wall
      printf "%s_wakeups %.2f\n", name, wake / wall
      for (k in tn) sched += tn[k]
      printf "%s_sched_cpu_pct %.4f\n", name, 100 * sched / 1e9 / wall
      for (k in tn) if (tn[k] > 0 || ts[k] > 0)
        printf "%s %s %.4f %.2f\n", name, k, 100 * tn[k] / 1e9 / wall, ts[k] / wall >> threads
    }' "$work/$name.a" "$work/$name.b"
}
# floor NAME MIDI: FluidSynth's own player on the same server, the file repeated to outlast the window.
floor_start() {
  local files=() i
  for i in $(seq 20); do files+=("$disc/$1"); done
  fluidsynth -q -i -n -a pulseaudio -z 256 "$font" "${files[@]}" >/dev/null 2>&1 &
  floor=$!
}
# both NAME MIDI: the program and the player measured over the same seconds.
both() {
  floor_start "$2"
  sleep 2
  measure "$1" "$run" "$secs" >"$work/m1" &
  local m=$!
  measure "floor_$1" "$floor" "$secs" >"$work/m2"
  wait "$m"
  kill "$floor" 2>/dev/null; wait "$floor" 2>/dev/null
  cat "$work/m1" "$work/m2"
}
shot() { import -window root "$work/shots/$1.png" 2>/dev/null; }
colour() {
  convert "$work/shots/$1.png" -crop "${4}x${5}+$((ox + $2))+$((oy + $3))" +repage -scale '1x1!' \
    -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}
await() {
  local x=$1 y=$2 w=$3 h=$4 r=$5 g=$6 b=$7 tol=$8 i
  for i in $(seq $(( $9 * 4 ))); do
    shot w; set -- $(colour w "$x" "$y" "$w" "$h")
    [ $(( $1 - r )) -le $tol ] && [ $(( r - $1 )) -le $tol ] && [ $(( $2 - g )) -le $tol ] &&
      [ $(( g - $2 )) -le $tol ] && [ $(( $3 - b )) -le $tol ] && [ $(( b - $3 )) -le $tol ] && return 0
    sleep 0.25
  done
  echo "not seen: $*" >&2
  return 1
}
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; }
# The length of a song in whole seconds, rounded up, from its tempo map.
song_secs() {
  python3 - "$disc/$1" <<'EOF'
import struct, sys
d = open(sys.argv[1], 'rb').read()
fmt, ntrk, div = struct.unpack('>HHH', d[8:14])
pos, tempo_map, end = 14, [], 0
for _ in range(ntrk):
    ln = struct.unpack('>I', d[pos + 4:pos + 8])[0]; p, e, t, run = pos + 8, pos + 8 + ln, 0, 0
    while p < e:
        v = 0
        while True:
            b = d[p]; p += 1; v = v << 7 | b & 0x7F
            if b < 0x80: break
        t += v; st = d[p]
        if st & 0x80: p += 1; run = st if st < 0xF0 else run
        else: st = run
        if st == 0xFF:
            ty = d[p]; p += 1; n = 0
            while True:
                b = d[p]; p += 1; n = n << 7 | b & 0x7F
                if b < 0x80: break
            if ty == 0x51: tempo_map.append((t, int.from_bytes(d[p:p + 3], 'big')))
            p += n
        elif st in (0xF0, 0xF7):
            n = 0
            while True:
                b = d[p]; p += 1; n = n << 7 | b & 0x7F
                if b < 0x80: break
            p += n
        else: p += 1 if st & 0xF0 in (0xC0, 0xD0) else 2
    end = max(end, t); pos = e
tempo_map.sort(); us, last, tempo = 0, 0, 500000
for t, tp in tempo_map:
    if t > end: break
    us += (t - last) * tempo / div; last, tempo = t, tp
us += (end - last) * tempo / div
print(int(us / 1e6 + 1))
EOF
}
end_secs=$(song_secs end.mid)
echo "end.mid lasts ${end_secs} s" >&2

: >"$work/threads.txt"
for trial in $(seq "$trials"); do
  echo "trial $trial"
  (cd "$disc" && exec "$bin/kestrova") &
  run=$!
  if await 390 580 10 10 212 1 92 20 60; then
    sleep 3
    both preface Splash.mid
    click 390 580
    if await 390 580 10 10 12 27 24 16 30; then
      click 66 108; sleep 1; click 86 131; sleep 1; click 140 154; sleep 3
      both browser main.mid
      click 718 192
      if await 40 10 300 60 73 93 136 30 30; then
        sleep 3
        both viewer main.mid
        click 630 53
        await 390 580 10 10 12 27 24 16 20 && sleep 1 && click 716 402
        if await 100 100 100 100 14 20 45 16 30; then
          started=$(date +%s)
          # While end.mid plays: the window ends before the music does when it is short.
          w=$(( end_secs - 4 < secs ? end_secs - 4 : secs ))
          [ "$w" -ge 5 ] && secs=$w both credits end.mid
          # At rest: the music over, its last notes faded, the lines scrolled up (29 s).
          rest_at=$(( started + (end_secs > 30 ? end_secs : 30) + 6 ))
          while [ "$(date +%s)" -lt "$rest_at" ]; do sleep 1; done
          measure rest "$run" "$rest_secs"
        fi
      fi
    fi
  fi
  kill -9 $(descendants "$run") 2>/dev/null; wait "$run" 2>/dev/null; run=
done >"$work/raw.txt"

# Each trial's ratios to the player beside it.
awk '
  function flush() {
    for (s in seen) {
      if (((s "_cpu_pct") in v) && v["floor_" s "_cpu_pct"] > 0)
        print "ratio_idle_" s "_cpu", v[s "_cpu_pct"] / v["floor_" s "_cpu_pct"]
      if (((s "_wakeups") in v) && v["floor_" s "_wakeups"] > 0)
        print "ratio_idle_" s "_wakeups", v[s "_wakeups"] / v["floor_" s "_wakeups"]
    }
    delete v; delete seen
  }
  $1 == "trial" { flush(); next }
  { print; v[$1] = $2; if ($1 !~ /^floor_/ && $1 !~ /_sched_/) { s = $1; sub(/_(cpu_pct|wakeups)$/, "", s); seen[s] = 1 } }
  END { flush() }' "$work/raw.txt" >"$work/all.txt"
for k in $(awk '{print $1}' "$work/all.txt" | sort -u); do
  vals=$(awk -v k="$k" '$1 == k {print $2}' "$work/all.txt" | sort -g)
  n=$(echo "$vals" | wc -l)
  echo "$k $(echo "$vals" | sed -n "$(( (n + 1) / 2 ))p") $(echo "$vals" | head -1) $(echo "$vals" | tail -1)"
done
# Threads: the mean share over the trials, per screen, process kind and thread name.
awk '{ k = $1 " " $2; c[k] += $3; w[k] += $4; n[k]++ }
  END { for (k in c) printf "%-10s %-40s %8.4f %%cpu %9.2f wake-ups/s\n", substr(k, 1, index(k, " ") - 1),
        substr(k, index(k, " ") + 1), c[k] / n[k], w[k] / n[k] }' "$work/threads.txt" |
  sort -k1,1 -k3,3gr >"$threads_out"
