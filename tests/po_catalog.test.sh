#!/usr/bin/env bash
# The message catalogs are whole: the committed template holds exactly the texts the sources mark
# for it, and every catalog has every text of the template, none fuzzy, in a form msgfmt accepts.
set -u
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
"$src/tools/update-po.sh" "$work/made.pot" || fail "xgettext cannot make the template"
msgcmp --use-untranslated "$work/made.pot" "$src/po/vunt-screensaver.pot" ||
    fail "the template lacks texts the sources mark (run tools/update-po.sh)"
msgcmp --use-untranslated "$src/po/vunt-screensaver.pot" "$work/made.pot" ||
    fail "the template holds texts the sources no longer mark (run tools/update-po.sh)"
for po in "$src"/po/*.po; do
    msgcmp --use-untranslated --use-fuzzy "$po" "$src/po/vunt-screensaver.pot" ||
        fail "$po lacks texts of the template"
    [ -z "$(msgattrib --only-fuzzy "$po")" ] || fail "$po has fuzzy texts"
    msgfmt --check -o /dev/null "$po" || fail "msgfmt refuses $po"
done
((failures == 0)) && echo "all checks passed"
exit $((failures > 0))
