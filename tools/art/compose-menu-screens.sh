#!/usr/bin/env bash
# Renders the menu pictures and lays them out as the menu shows them, so the artwork can be
# reviewed as whole screens. Usage: compose-menu-screens.sh [OUTPUT_DIR]  (default /tmp/menu-art)
set -euo pipefail

art_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../art" && pwd)"
out_dir="${1:-/tmp/menu-art}"
png_dir="${out_dir}/png"
mkdir -p "${png_dir}"

for svg in "${art_dir}"/menu_*.svg; do
  rsvg-convert --format=png --output="${png_dir}/$(basename "${svg}" .svg).png" "${svg}"
done
p() { echo "${png_dir}/menu_$1.png"; }

# Intro: the figure in front of the closed door.
convert "$(p door_closed)" "$(p walker)" -geometry +400+280 -composite \
  "${out_dir}/screen_door_closed.png"

# Door screen: the sign, the report and exit buttons in their panels, the volume button.
door_screen() {  # $1 sign picture, $2 button picture suffix, $3 output name
  convert "$(p door_open)" \
    "$(p "$1")" -geometry +202+211 -composite \
    "$(p "report_small_$2")" -geometry +269+393 -composite \
    "$(p "exit_$2")" -geometry +429+394 -composite \
    "$(p volume)" -geometry +3+8 -composite \
    "${out_dir}/$3"
}
door_screen sign 1 screen_door_open.png
door_screen sign_glow_right 2 screen_door_open_lit.png

# Activity screen: the tile grid with one highlight, the report and back buttons.
wall_screen() {  # $1 language, $2 highlight number, $3 x, $4 y, $5 button suffix, $6 output
  convert "$(p wall)" \
    "$(p "tiles_$1")" -geometry +96+141 -composite \
    "$(p "pic$2")" -geometry "+$((96 + $3))+$((141 + $4))" -composite \
    "$(p "report_$5")" -geometry +107+22 -composite \
    "$(p "back_$5")" -geometry +588+22 -composite \
    "${out_dir}/$6"
}
wall_screen afr 4 1 182 1 screen_wall_afr.png
wall_screen eng 2 207 0 2 screen_wall_eng_lit.png

echo "Screens written to ${out_dir}"
