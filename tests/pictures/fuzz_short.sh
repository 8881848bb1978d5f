#!/usr/bin/env bash
# A short run of the picture fuzzers for CI: configures a clang build of just the two fuzz targets
# (they compile from a handful of sources), seeds them with our writers' output and runs each briefly.
#   fuzz_short.sh SOURCE_DIR WORK_DIR SEED_TOOL [SECONDS]
set -euo pipefail
src=$1 work=$2 seeds=$3 secs=${4:-20}
command -v clang++ >/dev/null || { echo "FAIL: clang++ is not installed"; exit 1; }
mkdir -p "$work"
CC=clang CXX=clang++ cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVA_FUZZ=ON -DKESTROVA_BENCH=OFF -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 \
  || { tail -20 "$work/configure.log"; exit 1; }
cmake --build "$work/build" --target fuzz_module fuzz_jpeg >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; exit 1; }
rm -rf "$work/seeds" "$work/corpus" "$work/artifacts"
"$seeds" "$work/seeds"
mkdir -p "$work/artifacts"
for f in module jpeg; do
  mkdir -p "$work/corpus/$f"
  if ! "$work/build/bin/fuzz_$f" -max_total_time="$secs" -timeout=5 -print_final_stats=1 \
       -artifact_prefix="$work/artifacts/$f-" "$work/corpus/$f" "$work/seeds/$f" >"$work/$f.log" 2>&1; then
    tail -40 "$work/$f.log"; echo "FAIL: fuzz_$f found a problem"; exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$work/$f.log" | sed "s/^/fuzz_$f /"
done
echo "OK"
