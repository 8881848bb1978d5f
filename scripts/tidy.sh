#!/usr/bin/env bash
# The checks of .clang-tidy (clang-tidy 14) over our own sources, src/ and tools/, with the compile
# commands of a build tree (its generated headers made first: `make build`). Any finding fails.
#   scripts/tidy.sh BUILD          what this branch changed: every source that differs from the merge
#                                  base with origin/main (or main), committed or not, and every source
#                                  that includes a changed header, directly or through other headers;
#                                  where nothing differs (a fresh clone of main) what the last commit
#                                  that changed a source changed, so that a run always checks
#                                  something
#   scripts/tidy.sh BUILD --all    every source (`make tidy`)
#   scripts/tidy.sh BUILD [--all] --list   the sources it would check, one a line, and no more
#   TIDY_JOBS=N                    clang-tidy processes side by side (default: the processors)
# What clang-tidy said stays in BUILD/tidy.log.
# A change to .clang-tidy, or a tree with no last commit to compare with, checks every source.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
mode=changed
list=0
for a in "$@"; do
  case $a in
    --all) mode=all ;;
    --list) list=1 ;;
    *) echo "usage: scripts/tidy.sh BUILD [--all] [--list]" >&2; exit 2 ;;
  esac
done
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
jobs=${TIDY_JOBS:-$(nproc)}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || { echo "tidy: clang-tidy is not installed (scripts/install-deps.sh)" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "tidy: $build has no compile_commands.json" >&2; exit 1; }

# Every source of ours the build compiles.
mapfile -t all < <(python3 - "$build/compile_commands.json" "$src" <<'EOF'
import json, os, sys
root = sys.argv[2] + "/"
files = {os.path.normpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(sys.argv[1]))}
for f in sorted(files):
    rel = f[len(root):] if f.startswith(root) else ""
    if rel.startswith(("src/", "tools/")) and rel.endswith(".cpp"):
        print(rel)
EOF
)

# The files this tree changed, against what it is compared with (an empty list: compare with nothing).
changed_files() {
  local base=
  for ref in origin/main main; do
    base=$(git merge-base HEAD "$ref" 2>/dev/null) && break
  done
  local since=$base
  if [ -n "$base" ] && [ -z "$(git diff --name-only "$base" --)" ] &&
    [ -z "$(git ls-files --others --exclude-standard)" ]; then
    # Along the first parents, so that a merge counts as one commit with all it brought in.
    local last
    last=$(git log -1 --first-parent --format=%H -- src tools .clang-tidy)
    since=$(git rev-parse -q --verify "${last:-HEAD}~1" || true)
    echo "tidy: nothing differs from main; checking what its last change to the sources changed" >&2
  fi
  [ -n "$since" ] || { echo "tidy: nothing to compare with; checking every source" >&2; echo .clang-tidy; return; }
  { git diff --name-only "$since" --; git ls-files --others --exclude-standard; } | sort -u
}

files=()
if [ "$mode" = all ]; then
  files=("${all[@]}")
else
  mapfile -t changed < <(changed_files)
  if printf '%s\n' "${changed[@]}" | grep -qx '.clang-tidy'; then
    files=("${all[@]}")
  else
    # The changed headers, and every header that includes one of them, by file name.
    declare -A wanted=()
    headers=()
    for f in "${changed[@]}"; do
      case $f in src/*.cpp | tools/*.cpp) wanted[$f]=1 ;; src/*.h | tools/*.h) headers+=("$f") ;; esac
    done
    declare -A seen=()
    while [ ${#headers[@]} -gt 0 ]; do
      h=${headers[0]}
      headers=("${headers[@]:1}")
      [ -z "${seen[$h]:-}" ] || continue
      seen[$h]=1
      name=$(basename "$h")
      while IFS= read -r user; do
        case $user in *.h) headers+=("$user") ;; *) wanted[$user]=1 ;; esac
      done < <(git grep --untracked -l -E "^#include \"([^\"]*/)?${name//./\\.}\"" -- 'src/*' 'tools/*' || true)
    done
    for f in "${all[@]}"; do [ -z "${wanted[$f]:-}" ] || files+=("$f"); done
  fi
fi
if [ $list = 1 ]; then
  [ ${#files[@]} -eq 0 ] || printf '%s\n' "${files[@]}"
  exit 0
fi

if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no source of src/ or tools/ changed"
  exit 0
fi
echo "tidy: ${#files[@]} of ${#all[@]} sources, $jobs at a time"
log=$build/tidy.log
status=0
printf '%s\n' "${files[@]}" |
  xargs -d '\n' -P "$jobs" -n 1 "$tidy" -p "$build" --quiet "--header-filter=^$src/(src|tools)/" \
    >"$log" 2>&1 || status=$?
# clang-tidy's own count of what it found or left out says nothing a finding does not.
grep -v -E '^[0-9]+ (warning|error)s?( and [0-9]+ (warning|error)s?)? generated\.$' "$log" || true
if [ $status -ne 0 ]; then
  echo "FAIL: clang-tidy has findings (above); fix them, or see .clang-tidy for what it checks"
  exit 1
fi
echo "tidy: clean"
