#!/usr/bin/env bash
# The C++ sources formatted by the root .clang-format with clang-format 14 (Debian 12's), the one
# every colleague's formatting matches.
#   scripts/format.sh           formats every source in place
#   scripts/format.sh --check   lists the sources it would change and fails if there are any
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
fmt=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$fmt" ] || { echo "format: clang-format is not installed (scripts/install-deps.sh)" >&2; exit 1; }
"$fmt" --version | grep -q ' 14\.' || { echo "format: $("$fmt" --version) is not clang-format 14" >&2; exit 1; }
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
  'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' | sort -u)
if [ "${1:-}" = --check ]; then
  bad=()
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    "$fmt" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  if [ ${#bad[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${bad[@]}"
    echo "FAIL: ${#bad[@]} file(s) differ from .clang-format; run scripts/format.sh (or cmake --build BUILD --target format)"
    exit 1
  fi
  echo "format: ${#files[@]} files as .clang-format has them"
else
  for f in "${files[@]}"; do [ -f "$f" ] && "$fmt" -i "$f"; done
  echo "format: ${#files[@]} files"
fi
