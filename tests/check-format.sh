#!/usr/bin/env bash
# Fails when a C++ source or header of ROOT differs from what clang-format makes of it under the
# committed .clang-format. Usage: check-format.sh ROOT
set -u
root=$1
folders=(src plugins tests bench fuzz tools include)
cd "$root" || exit 1

# A git checkout checks the tracked files alone (no stray build output); a plain copy every file.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' file; do files+=("$file"); done < <(
    git ls-files -z -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}")
else
  while IFS= read -r -d '' file; do files+=("$file"); done < <(
    find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null)
fi
[ "${#files[@]}" -gt 0 ] || { echo "no C++ sources under $root"; exit 1; }

if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "format: the files above differ from clang-format's layout (run clang-format -i on them)"
  exit 1
fi
echo "format: ${#files[@]} files as clang-format lays them out"
