#!/bin/sh
# Composes the name-entry screen from the built-in pictures, with the letter cells and hand
# buttons where the window puts them, so the artwork can be checked for alignment.
# Usage: compose-edit-screen.sh eng|afr OUTPUT.png [NAME]
#   NAME (optional) is written into the cells the way the window shows it, with the next free
#   cell red as when it blinks; without it all 13 cells are white.
set -eu

lang=${1:?usage: $0 eng|afr OUTPUT.png [NAME]}
out=${2:?usage: $0 eng|afr OUTPUT.png [NAME]}
name=${3:-}
art=$(cd "$(dirname "$0")/../../art" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for pic in edit_backdrop "edit_$lang" edit_hand_l_1 edit_hand_r_1; do
  rsvg-convert --format=png -o "$tmp/$pic.png" "$art/$pic.svg"
done

set -- "$tmp/edit_backdrop.png" "$tmp/edit_$lang.png" -geometry +81+136 -composite
length=$(printf '%s' "$name" | wc -m)
n=1
while [ "$n" -le 13 ]; do
  x=$((285 + 24 * (n - 1)))
  fill=white
  [ -n "$name" ] && [ "$n" -eq $((length + 1)) ] && fill='#FF0000'
  # 26 x 28 cell with a 2-pixel silver border drawn inside its bounds.
  set -- "$@" -fill "$fill" -stroke silver -strokewidth 2 \
    -draw "rectangle $((x + 1)),287 $((x + 24)),312"
  if [ "$n" -le "$length" ]; then
    letter=$(printf '%s' "$name" | cut -c"$n")
    # Like the window, only a to z become capitals in the first cell.
    # shellcheck disable=SC2018,SC2019
    [ "$n" -eq 1 ] && letter=$(printf '%s' "$letter" | tr a-z A-Z)
    convert -background none -fill black -font Liberation-Sans-Bold -pointsize 19 \
      -size 26x28 -gravity center "label:$letter" "$tmp/letter$n.png"
    set -- "$@" "$tmp/letter$n.png" -geometry "+$x+286" -composite
  fi
  n=$((n + 1))
done
set -- "$@" -stroke none -fill white -draw "rectangle 477,386 534,419" \
  -draw "rectangle 544,386 601,419" \
  "$tmp/edit_hand_l_1.png" -geometry +483+386 -composite \
  "$tmp/edit_hand_r_1.png" -geometry +549+386 -composite
convert "$@" "$out"
