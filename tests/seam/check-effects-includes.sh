#!/usr/bin/env bash
# Fails when an effects source includes a header of src/ it uses nothing of, or an effects header
# above its own place in the effects' order. Usage: check-effects-includes.sh SRC
#
# The use test goes by names: an included header counts as used when one name it declares at
# namespace level (a type, an unscoped enum's value, an alias, a function, a record, a constant or
# a macro) appears as a whole word in the including file outside comments. Its limits: a header
# needed only for what it completes (a member reached through another header's record, an overload
# picked by a type) is reported although the compiler needs it, so such a file names what it uses;
# a word that merely equals a declared name (a local of the same name) counts as a use; declarations
# are found by the house layout (namespace members at column 0, one declaration starting per line);
# headers outside src/ (<...>, include/vunt/) are not looked at.
set -u
src=$1

# The effects' own order, lowest first: a source may include effects headers of its own rank and
# below, never above. The composer sits above every effect, and the effects reach what they share
# through the run record, never through the composer.
declare -A rank=(
  [EffectTable]=0 # the table binding each effect to its setting
  [EffectRun]=1   # the masks, the busy flags and the trigger rule every random effect shares
  [EffectChoice]=2
  [FpsOverlay]=2
  [Model]=2
  [Partition]=2
  [Rogo]=2
  [SongTitle]=2
  [Spread]=2
  [StatusOverlay]=2
  [SubWindow]=2
  [Typewriter]=2
  [TypewriterText]=2
  [TextZoom]=3 # zooms and orbits the typewriter's window
  [Compose]=4  # draws a frame from all of them
)

# The names a header declares at namespace level, one a line.
declared_names() {
  sed 's|//.*||' "$1" | awk '
    function ident_before(text, stop,   cut) {
      cut = match(text, stop)
      if (cut > 0) text = substr(text, 1, cut - 1)
      sub(/[^A-Za-z0-9_]+$/, "", text)
      if (match(text, /[A-Za-z_][A-Za-z0-9_]*$/)) return substr(text, RSTART)
      return ""
    }
    function enum_values(text,   n, i, parts) {
      n = split(text, parts, ",")
      for (i = 1; i <= n; i++)
        if (match(parts[i], /[A-Za-z_][A-Za-z0-9_]*/)) print substr(parts[i], RSTART, RLENGTH)
    }
    in_enum {
      if (index($0, "}")) { in_enum = 0; $0 = substr($0, 1, index($0, "}") - 1) }
      enum_values($0); next
    }
    /^#[ \t]*define[ \t]/ { print ident_before($2 "(", "[(]"); next }
    /^[ \t#}]/ || /^namespace/ || /^template/ || /^$/ { next }
    /^(struct|class|union|enum)[ \t]/ {
      line = $0
      sub(/^enum[ \t]+(class|struct)[ \t]+/, "scoped ", line)
      scoped = line ~ /^scoped /
      sub(/^[a-z]+[ \t]+/, "", line)
      if (match(line, /^[A-Za-z_][A-Za-z0-9_]*/)) print substr(line, 1, RLENGTH)
      if (!scoped && $1 == "enum" && index($0, "{")) {
        rest = substr($0, index($0, "{") + 1)
        if (index(rest, "}")) rest = substr(rest, 1, index(rest, "}") - 1); else in_enum = 1
        enum_values(rest)
      }
      next
    }
    /^using[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=/ { print ident_before($0, "="); next }
    { name = ident_before($0, "[(=;[{]"); if (name != "") print name }
  ' | sort -u
}

failed=0
for file in "$src"/effects/*; do
  [ -f "$file" ] || continue
  self=$(basename "${file%.*}")
  if [ -z "${rank[$self]+set}" ]; then
    echo "effects/$self is in no row of the effects' order"; failed=1; continue
  fi
  body=$(sed -e 's|//.*||' -e '/^[ \t]*#[ \t]*include/d' "$file")
  while IFS=: read -r line header; do
    [ -f "$src/$header" ] || continue
    target=${header#effects/}
    target=${target%.h}
    if [[ "$header" == effects/* && "$target" != "$self" ]]; then
      if [ -z "${rank[$target]+set}" ]; then
        echo "effects/$target is in no row of the effects' order"; failed=1
      elif [ "${rank[$target]}" -gt "${rank[$self]}" ]; then
        echo "${file#"$src"/}:$line: $self may not include $target, above it in the effects' order"
        failed=1
      fi
    fi
    names=$(declared_names "$src/$header")
    if [ -z "$names" ] || ! grep -qwF -f <(echo "$names") <<<"$body"; then
      echo "${file#"$src"/}:$line: uses no name that $header declares"; failed=1
    fi
  done < <(grep -nE '^[ \t]*#[ \t]*include[ \t]*"[^"]+"' "$file" |
    sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done

[ "$failed" = 0 ] && echo "effects includes: each one used, none above its includer"
exit "$failed"
