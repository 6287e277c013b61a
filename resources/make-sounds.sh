#!/bin/bash
# Makes the typing routine's three clips next to this script:
#   busy-sound.wav    a low buzz of 0.132 s: PCM 16-bit mono 6000 Hz, then a "FLLR" chunk
#   letter-sound.wav  a soft tick of 0.173 s: PCM 8-bit mono 22050 Hz
#   done-sound.wav    a rising chime of 2.33 s: Microsoft ADPCM stereo 44100 Hz, block align 256,
#                     with "fact" and a LIST/INFO chunk
# Each file has the exact size and chunk layout the program's tests expect. The build embeds
# the committed files and never runs this script. After changing a sound, run it from
# anywhere and commit the regenerated files:
#     resources/make-sounds.sh
# Needs sox and python3. Two runs give byte-identical files: sox runs in repeatable mode
# without dither, and assemble-wav.py writes nothing time-dependent.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
for need in sox python3; do
    command -v "$need" >/dev/null || { echo "missing $need" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# -R: fixed seeds; -D: no dither, so silence stays exact zeros.
sox_() { sox -R -D "$@"; }

# ---------------------------------------------------------------- busy: 792 samples
# Two slightly detuned low saws beat against each other; the low-pass keeps it soft.
sox_ -r 6000 -c 1 -n -t s16 busy.raw \
    synth 792s sawtooth 110 sawtooth 113 remix - lowpass 700 \
    fade q 0.006 792s 0.05 gain -n -9
python3 "$here/assemble-wav.py" pcm busy.raw "$here/busy-sound.wav" \
    --rate 6000 --bits 16 --frames 792 --filler FLLR:4044

# ---------------------------------------------------------------- letter: 3808 samples
# A short high blip that dies away within 0.1 s; the rest of the clip is silence. Fading
# linearly three times over gives a (1 - t)^3 envelope, close to a struck object's decay.
sox_ -r 22050 -c 1 -n -t s16 tick-tone.raw \
    synth 3808s sine 1760 sine 2640 remix - gain -3 fade t 0.001 2400s 2370s fade t 0 2400s 2400s \
    fade t 0 2400s 2400s highpass 300 gain -n -6 \
    pad 0 3808s trim 0 3808s
sox_ -r 22050 -c 1 -t s16 tick-tone.raw -t u8 tick.raw
python3 "$here/assemble-wav.py" pcm tick.raw "$here/letter-sound.wav" --rate 22050 --bits 8 --frames 3808

# ---------------------------------------------------------------- done: 102650 frames
# C6 E6 G6 C7 struck 80 ms apart and spread from left to right; each note is a sine with a
# quieter, faster-fading inharmonic partial (as a small bell has), all in a little room.
# Two linear fades make a (1 - t)^2 decay that rings to the end of the clip.
frames=102650
notes=(
    "1046.50     0 0.8 0.2"
    "1318.51  3528 0.6 0.4"
    "1567.98  7056 0.4 0.6"
    "2093.00 10584 0.2 0.8"
)
mix=()
for i in "${!notes[@]}"; do
    read -r freq delay left right <<<"${notes[$i]}"
    length=$((frames - delay))
    partial=$(awk -v f="$freq" 'BEGIN { printf "%.2f", f * 2.756 }')
    sox_ -r 44100 -c 1 -n -b 16 fundamental.wav \
        synth ${length}s sine "$freq" fade t 0.004 ${length}s ${length}s fade t 0 ${length}s ${length}s
    sox_ -r 44100 -c 1 -n -b 16 partial.wav \
        synth ${length}s sine "$partial" fade t 0.002 $((length / 3))s $((length / 3))s \
        fade t 0 $((length / 3))s $((length / 3))s pad 0 $((length - length / 3))s gain -14
    sox_ -m fundamental.wav partial.wav -c 2 "note$i.wav" \
        remix "1v$left" "1v$right" pad ${delay}s
    mix+=("note$i.wav")
done
sox_ -m "${mix[@]}" -t s16 chime.raw \
    reverb 30 60 40 50 10 -6 trim 0 ${frames}s fade t 0 ${frames}s 0.25 gain -n -4
python3 "$here/assemble-wav.py" ms-adpcm chime.raw "$here/done-sound.wav" \
    --rate 44100 --channels 2 --frames $frames --block-align 256 --size 108800 \
    --info INAM="Done chime" --info ISFT="make-sounds.sh" \
    --info ICMT="C6 E6 G6 C7 struck 80 ms apart, spread left to right"
