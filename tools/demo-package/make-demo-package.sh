#!/usr/bin/env bash
# Lays out a demo package folder: the music, sound effects, spoken prompts, farewell
# pictures and display setting that the menu looks for beside itself. Every file is
# generated from the sources next to this script, so nothing generated is kept in the
# repository. Running it again over the same folder gives the same files.
#
# Usage: make-demo-package.sh OUTDIR
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

fail() {
  echo "make-demo-package: $*" >&2
  exit 1
}

if [[ $# -ne 1 || -z "$1" ]]; then
  echo "usage: $(basename "$0") OUTDIR" >&2
  exit 2
fi
out="$1"

require_tool() {
  local tool="$1" package="$2"
  command -v "$tool" >/dev/null 2>&1 ||
    fail "'$tool' not found: install the Debian package $package (apt-get install $package)"
}
require_tool abc2midi abcmidi
require_tool sox sox
require_tool espeak-ng espeak-ng
require_tool rsvg-convert librsvg2-bin
require_tool convert imagemagick
require_tool fc-list fontconfig
# The pictures' lettering is drawn in Andika, a typeface made for early readers; any
# other font would silently change the pictures.
fc-list Andika | grep -q . ||
  fail "font 'Andika' not found: install the Debian package fonts-sil-andika"

mkdir -p "$out"
work="$(mktemp -d "$out/.make-demo-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/package"
mkdir -p "$stage/Music" "$stage/fxsounds" "$stage/Sounds-afr" "$stage/Sounds-eng"

# -R fixes sox's random seeds (noise, dither), so the same sources give the same bytes.
sox_cmd=(sox -R)
# Mono 16-bit PCM at 22050 Hz; wavpcm writes a plain header with "fmt " right after
# "WAVE", which the cue player insists on.
wav_format=(-r 22050 -c 1 -b 16 -e signed-integer -t wavpcm)

make_music() {
  local abc name log
  local -a tunes=("$here"/music/*.abc)
  [[ -e "${tunes[0]}" ]] || fail "no tunes in $here/music"
  [[ -f "$here/music/vonkel.abc" ]] || fail "the opening tune music/vonkel.abc is missing"
  for abc in "${tunes[@]}"; do
    name="$(basename "$abc" .abc)"
    log="$work/$name.abc2midi.log"
    abc2midi "$abc" -o "$stage/Music/$name.mid" >"$log" 2>&1 ||
      { cat "$log" >&2; fail "abc2midi failed on $abc"; }
    # abc2midi reports bad notation on its output yet still exits 0.
    if grep -qiE 'error|warning' "$log"; then
      cat "$log" >&2
      fail "abc2midi complained about $abc"
    fi
    [[ -s "$stage/Music/$name.mid" ]] || fail "abc2midi wrote nothing for $abc"
  done
}

# A struck bell: three partials with a quick decay, started after a delay, as a sox
# input pipe for mixing.
bell_input() {
  local fundamental="$1" octave="$2" twelfth="$3" delay="$4" length="$5"
  echo "|${sox_cmd[*]} -c 3 -r 22050 -n -p synth 2.4 sine $fundamental sine $octave sine $twelfth" \
    "remix 1v0.6,2v0.3,3v0.1 fade l 0.003 -0 2.397 pad $delay trim 0 $length"
}

make_sound_effects() {
  local fx="$stage/fxsounds"
  # door: the creak of a slowly opening door, a buzz of slipping wood rising in pitch.
  "${sox_cmd[@]}" -r 22050 -n "${wav_format[@]}" "$fx/door.wav" \
    synth 1.0 sawtooth 42-70 gain -12 sinc 300-2500 equalizer 900 2q +8 tremolo 6 40 \
    fade t 0.08 -0 0.3 gain -n -6
  # language: a bright two-note chime, E6 then B6.
  "${sox_cmd[@]}" -m "$(bell_input 1318.5 2637 3955.5 0 0.9)" \
    "$(bell_input 1975.5 3951 5926.5 0.12 0.9)" \
    "${wav_format[@]}" "$fx/language.wav" fade t 0 0.9 0.2 gain -n -6
  # exit (the back button): a falling whoosh. bend starts late, so its first part is cut.
  "${sox_cmd[@]}" -r 22050 -n "${wav_format[@]}" "$fx/exit.wav" \
    synth 0.8 pinknoise sinc 250-2500 bend 0.1,-1000,0.6 trim 0.1 fade q 0.25 -0 0.35 gain -n -6
  # report: a single ding on A6.
  "${sox_cmd[@]}" -c 3 -r 22050 -n "${wav_format[@]}" "$fx/report.wav" \
    synth 2.4 sine 1760 sine 3520 sine 5280 remix 1v0.65,2v0.25,3v0.1 \
    fade l 0.002 -0 2.398 trim 0 0.9 fade t 0 -0 0.2 gain -n -6
}

# speak VOICE FOLDER FILE TEXT: a prompt at a pace young children follow, normalised.
speak() {
  local voice="$1" folder="$2" file="$3" text="$4"
  local raw="$work/$folder-$file"
  # espeak-ng's sound varies with its environment and the length of its arguments, so it runs
  # with none and writes through its standard output: the same text gives the same bytes.
  env -i "$(command -v espeak-ng)" -v "$voice" -s 130 -w /dev/stdout "$text" >"$raw"
  "${sox_cmd[@]}" "$raw" "${wav_format[@]}" "$stage/$folder/$file" pad 0.1 0.2 gain -n -3
}

make_prompts() {
  # A female variant of each voice sounds friendlier to children than the default one.
  speak af+f3 Sounds-afr m1.wav "Welkom! Tik asseblief jou naam."
  speak af+f3 Sounds-afr in2.wav "Mooi so! Tik nou die res van jou naam."
  speak af+f3 Sounds-afr m2.wav "Totsiens! Kom speel gou weer."
  speak en-gb+f3 Sounds-eng m1.wav "Welcome! Please type your name."
  speak en-gb+f3 Sounds-eng in2.wav "Well done! Now type the rest of your name."
  speak en-gb+f3 Sounds-eng m2.wav "Goodbye! Come and play again soon."
}

# render_jpeg SVG WIDTH HEIGHT JPEG
render_jpeg() {
  local svg="$1" width="$2" height="$3" jpeg="$4"
  rsvg-convert -w "$width" -h "$height" "$svg" -o "$work/picture.png"
  # -strip keeps dates and other metadata out, so the bytes depend on the sources only.
  convert "$work/picture.png" -background white -flatten -strip -type TrueColor \
    -sampling-factor 4:2:0 -quality 90 "$jpeg"
}

make_pictures() {
  local language
  for language in A E; do
    render_jpeg "$here/pictures/add_$language.svg" 600 1400 "$stage/add_$language.jpg"
    render_jpeg "$here/pictures/addback_$language.svg" 800 600 "$stage/addback_$language.jpg"
  done
}

make_music
make_sound_effects
make_prompts
make_pictures
# The demo runs on whatever display there is, so the display switch stays off.
printf 'SET=NO\n' >"$stage/displaysettings.txt"

# Music/ belongs to this step alone: drop tunes whose source has gone. Everything else
# in OUTDIR (such as programs another step adds) is left alone.
if [[ -d "$out/Music" ]]; then
  find "$out/Music" -maxdepth 1 -type f -iname '*.mid' -delete
fi
cp -R "$stage/." "$out/"

echo "make-demo-package: demo package laid out in $out"
