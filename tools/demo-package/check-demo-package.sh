#!/usr/bin/env bash
# Checks a folder made by make-demo-package.sh: every expected file is there and is what
# the menu's players and picture loader accept. Prints one line per fault and exits 1
# if there was any.
#
# Usage: check-demo-package.sh OUTDIR
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ $# -ne 1 || -z "$1" ]]; then
  echo "usage: $(basename "$0") OUTDIR" >&2
  exit 2
fi
pkg="$1"

for tool in sox:sox soxi:sox identify:imagemagick; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || {
    echo "check-demo-package: '${tool%%:*}' not found: install the Debian package ${tool#*:}" >&2
    exit 1
  }
done

faults=0
fault() {
  echo "FAULT: $*"
  faults=$((faults + 1))
}

# exists FILE: true when FILE is a non-empty regular file, reported otherwise.
exists() {
  if [[ -f "$pkg/$1" && -s "$pkg/$1" ]]; then
    return 0
  fi
  fault "$1 is missing or empty"
  return 1
}

# check_wav FILE MIN_SECONDS MAX_SECONDS
check_wav() {
  local file="$1" min="$2" max="$3" path="$pkg/$1"
  exists "$file" || return 0
  # The cue player takes only "RIFF", a size, "WAVE" and then the "fmt " chunk.
  if [[ "$(head -c 4 "$path")" != "RIFF" || "$(tail -c +9 "$path" | head -c 8)" != "WAVEfmt " ]]; then
    fault "$file does not start with RIFF....WAVEfmt"
    return 0
  fi
  local rate bits seconds peak
  rate="$(soxi -r "$path")"
  bits="$(soxi -b "$path")"
  seconds="$(soxi -D "$path")"
  [[ "$rate" == 22050 || "$rate" == 44100 ]] || fault "$file has sample rate $rate"
  [[ "$bits" == 16 ]] || fault "$file has $bits bits per sample"
  awk -v s="$seconds" -v lo="$min" -v hi="$max" 'BEGIN { exit !(s >= lo && s <= hi) }' ||
    fault "$file lasts $seconds s, expected $min to $max s"
  # stat gives the largest positive and the most negative sample; the peak is the larger.
  peak="$(sox "$path" -n stat 2>&1 | awk '
    /^Maximum amplitude/ { hi = $3 }
    /^Minimum amplitude/ { lo = -$3 }
    END { print (hi > lo ? hi : lo) }')"
  awk -v p="$peak" 'BEGIN { exit !(p > 0.05) }' || fault "$file is silent (peak $peak)"
  awk -v p="$peak" 'BEGIN { exit !(p < 0.99) }' || fault "$file clips (peak $peak)"
}

check_midi() {
  local file="$1"
  exists "$file" || return 0
  [[ "$(head -c 4 "$pkg/$file")" == "MThd" ]] || fault "$file does not start with MThd"
}

# check_jpeg FILE WIDTH HEIGHT
check_jpeg() {
  local file="$1" width="$2" height="$3" found
  exists "$file" || return 0
  # -regard-warnings: a cut-off JPEG decodes with warnings only, which must count.
  if ! found="$(identify -regard-warnings -format '%m %w %h' "$pkg/$file" 2>/dev/null)"; then
    fault "$file does not decode"
    return 0
  fi
  [[ "$found" == "JPEG $width $height" ]] ||
    fault "$file is '$found', expected 'JPEG $width $height'"
}

# The tunes are whatever sources there are; the opening tune must be among them.
tune_count=0
for abc in "$here"/music/*.abc; do
  [[ -e "$abc" ]] || continue
  check_midi "Music/$(basename "$abc" .abc).mid"
  tune_count=$((tune_count + 1))
done
[[ -f "$here/music/vonkel.abc" ]] || check_midi "Music/vonkel.mid"
((tune_count >= 5 && tune_count <= 7)) ||
  fault "$tune_count tunes: expected the opening tune and four to six more"

for effect in door language exit report; do
  check_wav "fxsounds/$effect.wav" 0.3 1.2
done
for voices in Sounds-afr Sounds-eng; do
  for prompt in m1 in2 m2; do
    check_wav "$voices/$prompt.wav" 0.5 8
  done
done

for language in A E; do
  check_jpeg "add_$language.jpg" 600 1400
  check_jpeg "addback_$language.jpg" 800 600
done

if exists displaysettings.txt; then
  [[ "$(head -n 1 "$pkg/displaysettings.txt")" == "SET=NO" ]] ||
    fault "displaysettings.txt does not say SET=NO"
fi

if ((faults > 0)); then
  echo "check-demo-package: $faults fault(s) in $pkg"
  exit 1
fi
echo "check-demo-package: $pkg is complete"
