#!/usr/bin/env bash
# The map of the house names only what is in the house: every repository path in backticks in
# docs/ARCHITECTURE.md exists, and the README links the map. Usage: docs.test.sh BUILD SRC
set -u
src=$2
doc=$src/docs/ARCHITECTURE.md
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -f "$doc" ] || { echo "FAIL: $doc is missing"; exit 1; }
# A line outside fenced blocks with an odd count of backticks breaks a span over two lines,
# where its path would be read wrongly.
awk '/^```/ { fenced = !fenced; next } !fenced && gsub(/`/, "`") % 2 { print NR }' "$doc" |
    while read -r line; do echo "FAIL: docs/ARCHITECTURE.md:$line breaks a code span over lines"; done |
    grep . && failures=$((failures + 1))
# Inline code spans outside fenced blocks, one a line, with the line they are on.
# shellcheck disable=SC2016 # the backticks are the pattern's, not a command
spans=$(awk '/^```/ { fenced = !fenced; next } !fenced { print NR ":" $0 }' "$doc" |
    grep -oE '^[0-9]+:|`[^`]+`' | awk '/^[0-9]+:$/ { line = $0; next } { print line $0 }')
checked=0
while IFS= read -r entry; do
    line=${entry%%:*}
    span=${entry#*:}
    span=${span#\`}
    span=${span%\`}
    [[ "$span" =~ ^(src|tests|plugins|include|tools|bench|fuzz|docs|cmake|data|po|debian)/ ]] ||
        continue
    checked=$((checked + 1))
    [ -e "$src/$span" ] || fail "docs/ARCHITECTURE.md:$line names $span, which does not exist"
done <<<"$spans"
# A reading that finds no path at all has lost the spans, not checked them.
[ "$checked" -gt 0 ] || fail "no repository path found in backticks in docs/ARCHITECTURE.md"
grep -q '(docs/ARCHITECTURE.md)' "$src/README.md" || fail "README.md does not link docs/ARCHITECTURE.md"

[ "$failures" = 0 ] && echo "docs: all $checked paths of docs/ARCHITECTURE.md exist"
exit "$((failures > 0))"
