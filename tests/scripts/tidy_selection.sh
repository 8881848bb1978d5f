#!/usr/bin/env bash
# scripts/tidy.sh in a small repository of its own: which sources it checks for a branch (a changed
# source, the sources under a changed header, through another header), on main with nothing changed
# (the last change to a source, a merge's all), after a change to .clang-tidy (all); and that a
# finding of the house's .clang-tidy fails it while the same source written by the rules passes.
#   tidy_selection.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
rm -rf "${work:?}/repo" "$work/build"
mkdir -p "$work/repo/scripts" "$work/repo/src/a" "$work/build"
repo=$work/repo
cp "$src/scripts/tidy.sh" "$repo/scripts/"
cp "$src/.clang-tidy" "$repo/"
cd "$repo"
git init -q -b main
git config user.email test@example.invalid
git config user.name test
cat >src/a/base.h <<'EOF'
#pragma once
inline int Twice(int value) { return 2 * value; }
EOF
cat >src/a/middle.h <<'EOF'
#pragma once
#include "a/base.h"
EOF
printf '#include "a/middle.h"\nint UsesMiddle() { return Twice(1); }\n' >src/a/one.cpp
printf '#include "base.h"\nint UsesBase() { return Twice(2); }\n' >src/a/two.cpp
printf 'int Alone() { return 3; }\n' >src/a/three.cpp
python3 - "$repo" "$work/build/compile_commands.json" <<'EOF'
import json, sys
repo, out = sys.argv[1], sys.argv[2]
json.dump([{"directory": repo, "file": f"src/a/{n}.cpp",
            "command": f"c++ -std=c++20 -I{repo}/src -I{repo}/src/a -c src/a/{n}.cpp"}
           for n in ("one", "two", "three")], open(out, "w"))
EOF
git add -A
git commit -q -m first

fail() { echo "FAIL: $*"; exit 1; }
expect_list() { # what, expected sources (sorted, space-separated)
  local got
  got=$(scripts/tidy.sh "$work/build" --list 2>/dev/null | sort | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$2" ] || fail "$1: checks '$got', not '$2'"
  echo "ok: $1: $got"
}

# One commit and nothing else: no last commit to compare with.
expect_list "a tree with one commit" "src/a/one.cpp src/a/three.cpp src/a/two.cpp"

printf 'int Alone() { return 4; }\n' >src/a/three.cpp
git commit -q -am "three changes"
expect_list "main with nothing changed" "src/a/three.cpp"
echo notes >README
git add README
git commit -q -m "a commit without sources"
expect_list "main whose last commit changed no source" "src/a/three.cpp"

git checkout -q -b topic
expect_list "a branch with nothing changed yet" "src/a/three.cpp"
printf '#pragma once\ninline int Twice(int value) { return value + value; }\n' >src/a/base.h
expect_list "a header changed, not committed" "src/a/one.cpp src/a/two.cpp"
git commit -q -am "base changes"
expect_list "a header changed on the branch" "src/a/one.cpp src/a/two.cpp"
echo >>.clang-tidy
expect_list ".clang-tidy changed" "src/a/one.cpp src/a/three.cpp src/a/two.cpp"
git checkout -q .clang-tidy
git checkout -q main
git merge -q --no-ff -m "merge topic" topic
expect_list "main after a merge" "src/a/one.cpp src/a/two.cpp"

# A finding fails the run and is shown; written by the rules, the same source passes.
printf 'class Widget {};\nint Alone() { return 4; }\n' >src/a/three.cpp
if out=$(TIDY_JOBS=2 scripts/tidy.sh "$work/build" 2>&1); then fail "a class without its T passed: $out"; fi
grep -q "invalid case style for class 'Widget'" <<<"$out" || fail "the finding is not shown: $out"
echo "ok: a finding fails"
printf 'class TWidget {};\nint Alone() { return 4; }\n' >src/a/three.cpp
out=$(TIDY_JOBS=2 scripts/tidy.sh "$work/build" 2>&1) || fail "a clean source failed: $out"
grep -q "tidy: clean" <<<"$out" || fail "no verdict: $out"
echo "ok: the same source by the rules passes"
