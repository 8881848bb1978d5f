#!/usr/bin/env bash
# A short run of the picture fuzzers for CI: configures a clang build of just the two fuzz targets
# (they compile from a handful of sources), seeds them with our writers' output and runs each briefly.
#   fuzz_short.sh SOURCE_DIR WORK_DIR SEED_TOOL [SECONDS]
set -euo pipefail
src=$1 work=$2 seeds=$3 secs=${4:-20}
command -v clang++ >/dev/null || { echo "FAIL: clang++ is not installed"; exit 1; }
mkdir -p "$work"
CC=clang CXX=clang++ cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVA_FUZZ=ON -DKESTROVA_FUZZ_SECONDS="$secs" -DKESTROVA_BENCH=OFF -DBUILD_TESTING=OFF \
  >"$work/configure.log" 2>&1 || { tail -20 "$work/configure.log"; exit 1; }
cmake --build "$work/build" --target fuzz_module fuzz_jpeg >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; exit 1; }
# Seeds from our own writers, where each fuzzer's test finds them (seeds/NAME); a fresh corpus each run.
rm -rf "$work/seeds" "$work/build/corpus"/fuzz_{module,jpeg}/* "$work/build/artifacts"/*
"$seeds" "$work/seeds"
for f in module jpeg; do
  rm -rf "$work/build/seeds/fuzz_$f" && cp -r "$work/seeds/$f" "$work/build/seeds/fuzz_$f"
done
ctest --test-dir "$work/build" --output-on-failure -L fuzz_short
