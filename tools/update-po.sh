#!/usr/bin/env bash
# Remakes po/vunt-screensaver.pot from the texts the sources mark for the catalog and merges it
# into every po/LANGUAGE.po. Usage: tools/update-po.sh [POT] (POT: where to write the template).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
pot=${1:-$root/po/vunt-screensaver.pot}
cd "$root"
mapfile -t sources <po/POTFILES
# Every file with shown texts: the dialog's template (its table makers name the texts), the boxes.
xgettext --from-code=UTF-8 --language=C++ --no-location --sort-output \
    --package-name=vunt-screensaver --msgid-bugs-address="$(sed -n 's/^Maintainer: .*<\(.*\)>/\1/p' debian/control)" \
    --keyword=N_ --keyword=NC_:1c,2 --keyword=Label:1 --keyword=ProbabilityLabel:1 \
    --keyword=Check:3 --keyword=Translate:1 --keyword=Translate:1,2c \
    -o - "${sources[@]}" | sed '/^"POT-Creation-Date:/d' >"$pot"
[ $# -gt 0 ] && exit 0
for po in po/*.po; do
    msgmerge --quiet --update --backup=none --no-location --sort-output "$po" "$pot"
done
