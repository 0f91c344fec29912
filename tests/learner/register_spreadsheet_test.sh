#!/bin/sh
# The register's CSV opened by LibreOffice with the filter options the README gives, for each
# separator: the names come out as typed (UTF-8, also behind the byte order mark), a name with
# the separator in it stays one cell, a name that reads as a formula stays text, and every row
# has its 77 cells. LibreOffice runs headless with a profile of the test's own.
# Usage: register_spreadsheet_test.sh VONKEL_REGISTER
set -u
tool=$1

if ! command -v soffice >/dev/null; then
  echo "SKIP: soffice not found (package libreoffice-calc-nogui)"
  exit 77
fi

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# One 372-byte record: number (below 256), the name's length and its Windows-1252 bytes as
# printf escapes, and a counter of 7 for activity 3, type 2 (record offset 140).
record() {
  # shellcheck disable=SC2059  # the name's escapes are meant for printf
  printf "\\$(printf %03o "$1")\\000\\$(printf %03o "$2")$3"
  head -c $((140 - 3 - $2)) /dev/zero
  printf '\007'
  head -c $((372 - 141)) /dev/zero
}
{
  record 1 3 'zo\353'
  record 2 3 'a;b'
  record 3 4 '=1+1'
  record 4 8 'o,"brien'
} >"$work/gr01_students.dat"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# separator | its character code in the filter options
for case in ',|44' ';|59'; do
  separator=${case%|*}
  code=${case#*|}
  csv="$work/register-$code.csv"
  "$tool" --csv --bom --separator "$separator" --file "$work/gr01_students.dat" >"$csv" ||
    fail "'$separator': vonkel-register failed"
  # Read as the README says (separator, text quote ", UTF-8, from line 1), written back as
  # comma-separated UTF-8 to look at; LibreOffice quotes every text cell there.
  HOME="$work/home" timeout 25 soffice --headless "-env:UserInstallation=file://$work/profile" \
    --infilter="CSV:$code,34,76,1" \
    --convert-to "csv:Text - txt - csv (StarCalc):44,34,76,1" --outdir "$work/out-$code" "$csv" \
    >"$work/soffice-$code.log" 2>&1 || fail "'$separator': soffice failed: $(cat "$work/soffice-$code.log")"
  read_back="$work/out-$code/register-$code.csv"
  if [ ! -f "$read_back" ]; then
    fail "'$separator': LibreOffice wrote nothing: $(cat "$work/soffice-$code.log")"
    continue
  fi
  tr -d '\r' <"$read_back" >"$work/read-$code.csv"
  # cells of each row: LibreOffice's output quotes text, so commas inside names are quoted.
  while IFS='|' read -r row start; do
    line=$(sed -n "${row}p" "$work/read-$code.csv")
    case $line in
      "$start"*) ;;
      *) fail "'$separator': row $row reads back as: $(printf %.60s "$line"), expected $start..." ;;
    esac
  done <<ROWS
1|"Record in file","Learner number","Name","Second key","Third key","Activity 1 last column counted",
2|1,1,"zoë",,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,7,0,
3|2,2,"a;b",,,0,
4|3,3,"'=1+1",,,0,
5|4,4,"o,""brien",,,0,
ROWS
  # Every row whole: 5 + 12 x 6 cells, the names' own commas and quotes aside.
  cells=$(sed -n '2,5p' "$work/read-$code.csv" | sed 's/"[^"]*\("[^"]*"[^"]*\)*"//g' |
    awk -F, '{ print NF }' | sort -u)
  [ "$cells" = 77 ] || fail "'$separator': rows of $cells cells, expected 77"
done

if [ "$failures" -ne 0 ]; then
  echo "register_spreadsheet: $failures check(s) failed" >&2
  exit 1
fi
echo "register_spreadsheet: LibreOffice reads the CSV as the README says, for , and ;"
