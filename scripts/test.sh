#!/usr/bin/env bash
# What CI runs (`make test`): the sources' formatting checked (clang-format 14); the checks of
# .clang-tidy over the sources this tree changed (scripts/tidy.sh); the whole suite in the build
# tree; the suite again in a second tree built with AddressSanitizer and UndefinedBehaviorSanitizer;
# then every fuzz target for its time in a clang fuzzing build.
#   scripts/test.sh BUILD   (FUZZ_SECONDS per target, default 60; KESTROVA_TEST_SANITIZE=0,
#                            KESTROVA_TEST_FUZZ=0 or KESTROVA_TEST_TIDY=0 leave out a phase when
#                            working locally; KESTROVA_TEST_TIDY=all checks every source)
set -euo pipefail
build=$1
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# An e2e test takes two of ctest's slots (PROCESSORS 2 in tests/e2e), so -j N runs at most N/2 of
# them at once; on a two-core machine four slots still run two side by side, as most of their time
# goes on waiting for the program's screens.
suite_jobs=$((jobs < 4 ? 4 : jobs))
fuzz_secs=${FUZZ_SECONDS:-60}
sanitize=${KESTROVA_TEST_SANITIZE:-1}
fuzz_phase=${KESTROVA_TEST_FUZZ:-1}
tidy_phase=${KESTROVA_TEST_TIDY:-1}
asan="$build-asan"
fuzz="$build-fuzz"
phase() { echo; echo "=== $* ($(date +%T))"; }

phase "formatting (clang-format 14)"
"$src/scripts/format.sh" --check

# The sanitized tree and the fuzzing tree are built while the suite runs, at the lowest priority:
# most of the suite's time goes on waiting for the program's screens under Xvfb, and a build at
# nice 19 takes only the processor time the tests leave.
other_trees() {
  if [ "$sanitize" = 1 ]; then
    [ -f "$asan/CMakeCache.txt" ] || cmake -S "$src" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKESTROVA_SANITIZE=ON -DKESTROVA_BENCH=OFF
    cmake --build "$asan" -j "$jobs"
  fi
  if [ "$fuzz_phase" = 1 ]; then
    [ -f "$fuzz/CMakeCache.txt" ] || CC=clang CXX=clang++ cmake -S "$src" -B "$fuzz" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_FUZZ=ON -DKESTROVA_BENCH=OFF -DBUILD_TESTING=OFF
    cmake "$fuzz" -DKESTROVA_FUZZ_SECONDS="$fuzz_secs"
    cmake --build "$fuzz" -j "$jobs" --target fuzzers
  fi
}
trees_log="$build/other-trees.log"
builder=
if [ "$sanitize" = 1 ] || [ "$fuzz_phase" = 1 ]; then
  # In a process group of its own, so that a failing suite takes the whole build down with it.
  set -m
  (renice -n 19 -p $BASHPID >/dev/null; other_trees) >"$trees_log" 2>&1 &
  builder=$!
  set +m
  trap '[ -z "$builder" ] || kill -- -"$builder" 2>/dev/null; true' EXIT
fi

# clang-tidy runs beside the suite too, at the lowest priority, and is waited for after it: on two
# processors a whole-tree check takes about four minutes, which the suite's waiting leaves free.
tidy_log="$build/tidy-run.log"
tidier=
if [ "$tidy_phase" != 0 ]; then
  tidy_args=()
  [ "$tidy_phase" = all ] && tidy_args=(--all)
  set -m
  (renice -n 19 -p $BASHPID >/dev/null; "$src/scripts/tidy.sh" "$build" "${tidy_args[@]}") >"$tidy_log" 2>&1 &
  tidier=$!
  set +m
  trap '[ -z "$builder" ] || kill -- -"$builder" 2>/dev/null; [ -z "$tidier" ] || kill -- -"$tidier" 2>/dev/null; true' EXIT
fi

phase "test suite in $build"
ctest --test-dir "$build" --output-on-failure -j "$suite_jobs" --timeout 900

if [ -n "$tidier" ]; then
  phase "clang-tidy over $([ "$tidy_phase" = all ] && echo "every source" || echo "the sources this tree changed"), run beside the suite"
  if ! wait "$tidier"; then tidier=; cat "$tidy_log"; exit 1; fi
  tidier=
  cat "$tidy_log"
fi

if [ -n "$builder" ]; then
  phase "the sanitized and fuzzing trees, built beside the suite"
  if ! wait "$builder"; then builder=; tail -n 60 "$trees_log"; exit 1; fi
  builder=
  tail -n 3 "$trees_log"
fi

if [ "$sanitize" = 1 ]; then
  phase "test suite under ASan and UBSan in $asan"
  # Left out here: the fuzz label's test builds and runs its own sanitized fuzzers, and the e2e label
  # runs the whole program at a reader's pace under Xvfb, which the first tree already does; in both
  # a second run would only double the longest phase. The web engine's own sized deletes do not
  # match its allocations (inside libQt6WebEngineCore), so that one check is off.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 900 -LE 'fuzz|e2e'
fi

if [ "$fuzz_phase" = 1 ]; then
  phase "fuzz targets, ${fuzz_secs}s each, in $fuzz"
  # The picture fuzzers have their own short run in the suite (fuzz_pictures_short).
  ctest --test-dir "$fuzz" --output-on-failure -j "$jobs" -L fuzz -LE fuzz_short
fi
phase "all green"
