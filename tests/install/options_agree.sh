#!/usr/bin/env bash
# The options each program lists in --help are the ones its man page lists and the README names, and the
# README names no option of orvista-map that --help does not know.
# options_agree.sh ORVISTA_MAP ORVISTA MAN_FOLDER README (ORVISTA may be "-" in a build without the windows)
set -uo pipefail
map=$1 orvista=$2 man=$3 readme=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The option names of --help's option lines ("  -l, --list files|...   text"), one a line.
help_options() {
  "$1" --help | grep -E '^ {2,6}-' | sed -E 's/^ +//; s/  .*//' | grep -oE -- '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' |
    sed -E 's/^[ ,]+//' | sort -u
}
# The option names of the man page's OPTIONS section, in bold after each .TP.
man_options() {
  zcat "$1" | sed -n '/^\.SH OPTIONS/,/^\.SH /p' | grep -A1 '^\.TP' | grep -v '^\.TP\|^--$' |
    sed 's/\\-/-/g' | grep -oE -- '\\fB--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^\\fB//' | sort -u
}

check_program() {
  local name=$1 exe=$2 page=$3 o
  local from_help from_man
  from_help=$(help_options "$exe")
  from_man=$(man_options "$page")
  [ -n "$from_help" ] || fail "$name --help lists no options"
  [ "$from_help" = "$from_man" ] ||
    fail "$name: --help and $(basename "$page") differ: $(diff <(echo "$from_help") <(echo "$from_man") | grep '^[<>]' | tr '\n' ' ')"
  for o in $(echo "$from_help" | grep -- '^--'); do
    grep -qF -- "$o" "$readme" || fail "the README does not name $name's $o"
  done
}

check_program orvista-map "$map" "$man/orvista-map.1.gz"
[ "$orvista" = - ] || check_program orvista "$orvista" "$man/orvista.1.gz"

# The README's orvista-map and catalogue sections name only options the command has.
known=$(help_options "$map")
for o in $(sed -n '/^### orvista-map/,/^## Install/p' "$readme" | grep -oE -- '(^|[^A-Za-z0-9-])--[a-z][a-z0-9-]*' |
           sed -E 's/^[^-]+//' | sort -u); do
  echo "$known" | grep -qxF -- "$o" || fail "the README names $o, which orvista-map --help does not list"
done

[ $failures -eq 0 ] && echo "passed: --help, the man pages and the README agree"
[ $failures -eq 0 ]
