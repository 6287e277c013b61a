#!/bin/bash
# Draws the program's pictures next to this script:
#   main-banner.bmp  498 x 200, 24-bit BMP3 (bottom-up), the banner at the top of the main window
#   app.ico          application icon, 16, 24, 32, 48 and 64 px, 32-bit with alpha
#   about-banner.bmp 509 x 80, 24-bit BMP3, the banner at the top of the about window
#   portrait.bmp     150 x 150, 24-bit BMP3, the developer's picture: a pine over a keyboard
#   question-mark.ico  64 px, 32-bit with alpha, a round blue button with a question mark
#   framed-landscape.ico  48 px, 32-bit with alpha, a small picture in a wooden frame
# The build embeds the committed files and never runs this script. After changing a picture,
# run it from anywhere and commit the regenerated files:
#     resources/make-pictures.sh
# Needs ImageMagick 6 (/usr/bin/convert) and the font package fonts-wqy-microhei. Two runs on
# the same machine give byte-identical files: nothing time-dependent is written.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
im=/usr/bin/convert
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
for need in "$im" "$font"; do
    [[ -e $need ]] || { echo "missing $need" >&2; exit 1; }
done
# One thread: the same pixels whatever the machine's core count.
export MAGICK_THREAD_LIMIT=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Final files carry no creation or modification stamps.
# shellcheck disable=SC2054  # the commas belong to the ImageMagick option
no_stamps=(+set date:create +set date:modify -define png:exclude-chunks=date,time)

ink='#154850'      # dark teal for letters on light keys
gold='#f2c661'     # accent

# ---------------------------------------------------------------- banner
W=498
H=200

# Night sky in deep teal, lighter towards the keys on the right.
"$im" -size ${W}x${H} -define gradient:angle=115 gradient:'#1a5d66-#0a2530' sky.png
"$im" -size 360x260 radial-gradient:'rgba(160,230,220,0.28)-rgba(160,230,220,0)' glow.png
# Crescent moon with a faint halo.
"$im" -size ${W}x${H} xc:none \
    -fill 'rgba(255,240,200,0.12)' -draw 'circle 258,42 258,16' -blur 0x8 \
    \( -size ${W}x${H} xc:none -fill 'rgba(255,246,222,0.85)' -draw 'circle 258,42 258,28' \
       \( -size ${W}x${H} xc:none -fill black -draw 'circle 265,37 265,25' \) \
       -compose DstOut -composite \) -compose Over -composite moon.png

# Ranges fading into the mist: far, middle, then the near ridge with pines.
far='0,200 0,140 50,122 95,134 150,104 205,128 265,92 315,116 375,84 430,108 498,88 498,200'
middle='0,200 0,166 60,150 120,164 185,138 250,160 320,132 385,156 445,136 498,148 498,200'
"$im" -size ${W}x${H} xc:none \
    -fill 'rgba(120,200,195,0.20)' -draw "polygon $far" \
    -fill 'rgba(40,120,122,0.70)' -draw "polygon $middle" hills.png
"$im" -size ${W}x36 gradient:'rgba(230,250,245,0)-rgba(230,250,245,0.20)' \
    \( -size ${W}x36 gradient:'rgba(230,250,245,0.20)-rgba(230,250,245,0)' \) -append mist.png

# Pine of height h standing at x, y: trunk and three tiers.
pine() {
    local x=$1 y=$2 h=$3 w=$(($3 * 2 / 5))
    printf 'rectangle %d,%d %d,%d ' $((x - 1)) $((y - h / 6)) $((x + 1)) "$y"
    printf 'polygon %d,%d %d,%d %d,%d ' \
        $((x - w)) $((y - h / 6)) "$x" $((y - h * 3 / 5)) $((x + w)) $((y - h / 6))
    printf 'polygon %d,%d %d,%d %d,%d ' $((x - w * 4 / 5)) $((y - h * 2 / 5)) \
        "$x" $((y - h * 4 / 5)) $((x + w * 4 / 5)) $((y - h * 2 / 5))
    printf 'polygon %d,%d %d,%d %d,%d ' \
        $((x - w * 3 / 5)) $((y - h * 5 / 8)) "$x" $((y - h)) $((x + w * 3 / 5)) $((y - h * 5 / 8))
}
pines=""
for p in "14 190 34" "36 188 46" "58 191 28" "446 184 40" "468 186 52" "488 189 30"; do
    # shellcheck disable=SC2086
    pines+=$(pine $p)
done
"$im" -size ${W}x${H} xc:none -fill '#0b2e34' \
    -draw 'polygon 0,200 0,186 80,176 160,188 240,172 330,184 410,170 498,180 498,200' \
    -draw "$pines" near.png

"$im" sky.png glow.png -geometry +240-40 -composite moon.png -geometry +0+0 -composite \
    hills.png -composite mist.png -geometry +0+128 -composite near.png -geometry +0+0 -composite \
    scene.png

# Keycap with a label: soft shadow, skirt, lighter top face.
keycap() {
    local label=$1 out=$2 top=$3 skirt=$4 text=$5
    "$im" -size 56x60 xc:none \
        -fill 'rgba(0,0,0,0.35)' -draw 'roundrectangle 3,8 53,58 9,9' -blur 0x2 \
        -fill "$skirt" -draw 'roundrectangle 2,2 53,55 9,9' \
        -fill "$top" -draw 'roundrectangle 7,4 48,45 7,7' \
        -font "$font" -pointsize 22 -fill "$text" -stroke "$text" -strokewidth 0.5 \
        -gravity North -annotate +0+10 "$label" "$out"
}
# The gold digit is the hotkey; the letters are what it types.
keycap 1 key-1.png '#ffd77a' '#c9973a' '#5a3a08'
for k in 2 3 A B; do
    keycap "$k" "key-$k.png" '#f4faf8' '#b8cfcb' "$ink"
done
"$im" scene.png \
    key-1.png -geometry +300+22 -composite key-2.png -geometry +360+22 -composite \
    key-3.png -geometry +420+22 -composite \
    key-A.png -geometry +330+86 -composite key-B.png -geometry +390+86 -composite keys.png

# Word mark with a soft shadow, tagline, edition badge.
"$im" keys.png -font "$font" \
    \( -size ${W}x${H} xc:none -fill 'rgba(0,0,0,0.55)' -pointsize 48 \
       -annotate +26+86 '松岚键宝' -blur 0x3 \) -composite \
    -fill white -stroke white -strokewidth 0.6 -pointsize 48 -annotate +24+84 '松岚键宝' \
    -stroke none -fill "$gold" -draw 'rectangle 26,104 29,121' \
    -fill '#d7efe9' -pointsize 17 -annotate +36+120 '游戏秘籍 一键输入' \
    -fill none -stroke "$gold" -strokewidth 1 -draw 'roundrectangle 26.5,134.5 96.5,154.5 10,10' \
    -stroke none -fill "$gold" -pointsize 12 -annotate +37+149 '通用版 v2' \
    -alpha off -type TrueColor "${no_stamps[@]}" BMP3:"$here/main-banner.bmp"

# ---------------------------------------------------------------- icon
# A white keycap carrying a pine. Each size is drawn 8x larger with its edges snapped to
# whole pixels of the final size, then averaged down, so the small sizes stay sharp.
scale=8
# Points given in 16ths of an icon of size $1, snapped to its pixels, in master coordinates.
snap() {
    local size=$1 p out=""
    shift
    for p in "$@"; do
        out+=$(echo "$p" | awk -F, -v s="$size" -v k="$scale" \
            '{ printf "%d,%d ", int($1 * s / 16 + 0.5) * k, int($2 * s / 16 + 0.5) * k }')
    done
    echo "$out"
}
icon_size() {
    local s=$1
    local m=$((s * scale)) r=$((s * scale * 7 / 32)) rf=$((s * scale / 8))
    "$im" -size "${m}x${m}" gradient:'#ffffff-#d3ebe5' -alpha set \
        \( -size "${m}x${m}" xc:none -fill white \
           -draw "roundrectangle $(snap "$s" 2,1 14,12) $rf,$rf" \) \
        -compose DstIn -composite "face-$s.png"
    "$im" -size "${m}x${m}" xc:none \
        -fill '#0b3036' -draw "roundrectangle $(snap "$s" 0,1 16,16) $r,$r" \
        -fill '#1f6e78' -draw "roundrectangle $(snap "$s" 0,0 16,14.5) $r,$r" \
        "face-$s.png" -composite \
        -fill '#17574e' -draw "polygon $(snap "$s" \
            8,2 10.5,5 9.5,5 11.5,8 10.5,8 12.5,11 3.5,11 5.5,8 4.5,8 6.5,5 5.5,5)" \
        -filter Box -resize "${s}x${s}" "${no_stamps[@]}" "PNG32:icon-$s.png"
}
layers=()
for s in 16 24 32 48 64; do
    icon_size "$s"
    layers+=("icon-$s.png")
done
"$im" "${layers[@]}" "${no_stamps[@]}" ICO:"$here/app.ico"

# ---------------------------------------------------------------- about banner
# The main banner's night, shorter, with three keys and the word mark. Its foot is a white
# ridge that runs into the window's white, where the first row of details starts (y 67).
AW=509
AH=80
"$im" -size ${AW}x${AH} -define gradient:angle=100 gradient:'#1d6570-#0a2530' ab-sky.png
ridge='0,80 0,48 45,40 90,46 140,32 200,44 260,30 320,42 380,28 440,38 509,32 509,80'
foot='0,80 0,64 60,59 120,63 180,62 240,63 300,61 360,57 420,61 470,57 509,60 509,80'
pines=""
for p in "428 62 26" "446 60 36" "464 61 22" "494 60 30"; do
    pines+=$(pine $p)
done
"$im" -size ${AW}x${AH} xc:none \
    -fill 'rgba(120,200,195,0.22)' -draw "polygon $ridge" \
    -fill 'rgba(120,200,195,0.30)' -draw "polygon $(echo "$foot" | awk '{
        for (i = 1; i <= NF; i++) { split($i, p, ","); printf "%d,%d ", p[1], p[2] - 3 } }')" \
    -fill white -draw "polygon $foot" -fill '#0b2e34' -draw "$pines" ab-hills.png
"$im" -size ${AW}x${AH} xc:none \
    -fill 'rgba(255,240,200,0.12)' -draw 'circle 70,26 70,8' -blur 0x6 \
    \( -size ${AW}x${AH} xc:none -fill 'rgba(255,246,222,0.85)' -draw 'circle 70,26 70,16' \
       \( -size ${AW}x${AH} xc:none -fill black -draw 'circle 75,22 75,14' \) \
       -compose DstOut -composite \) -compose Over -composite ab-moon.png
small_keycap() {
    local label=$1 out=$2 top=$3 skirt=$4 text=$5
    "$im" -size 34x36 xc:none \
        -fill 'rgba(0,0,0,0.35)' -draw 'roundrectangle 2,5 32,35 6,6' -blur 0x1.5 \
        -fill "$skirt" -draw 'roundrectangle 1,1 32,33 6,6' \
        -fill "$top" -draw 'roundrectangle 4,2 29,27 5,5' \
        -font "$font" -pointsize 14 -fill "$text" -stroke "$text" -strokewidth 0.4 \
        -gravity North -annotate +0+5 "$label" "$out"
}
small_keycap 1 ab-key-1.png '#ffd77a' '#c9973a' '#5a3a08'
for k in A B; do
    small_keycap "$k" "ab-key-$k.png" '#f4faf8' '#b8cfcb' "$ink"
done
# The word mark: cream to gold letters over a soft shadow.
"$im" -size ${AW}x${AH} xc:none -font "$font" -pointsize 34 -fill white -stroke white \
    -strokewidth 0.6 -annotate +176+40 '松岚键宝' ab-letters.png
"$im" -size ${AW}x${AH} gradient:'#fff8e4-#f0b94a' -alpha set ab-letters.png \
    -compose DstIn -composite ab-mark.png
"$im" -size ${AW}x${AH} xc:none -font "$font" -pointsize 34 -fill 'rgba(0,0,0,0.6)' \
    -annotate +178+42 '松岚键宝' -blur 0x2.5 ab-shadow.png
"$im" ab-sky.png ab-moon.png -composite ab-hills.png -composite \
    ab-shadow.png -composite ab-mark.png -composite \
    ab-key-1.png -geometry +372+8 -composite ab-key-A.png -geometry +410+8 -composite \
    ab-key-B.png -geometry +448+8 -composite \
    -stroke none -fill "$gold" -draw 'rectangle 178,46 180,56' \
    -font "$font" -fill '#d7efe9' -pointsize 11 -annotate +186+55 '游戏秘籍 一键输入' \
    -alpha off -type TrueColor "${no_stamps[@]}" BMP3:"$here/about-banner.bmp"

# ---------------------------------------------------------------- portrait
# A pine on a hill under the moon, with a keyboard in front: the program's emblem in place of
# a photograph. Drawn twice as large and halved, for smooth edges.
P=300
"$im" -size ${P}x${P} -define gradient:angle=160 gradient:'#236f78-#0a2530' -alpha set \
    \( -size ${P}x${P} xc:none -fill white -draw "roundrectangle 4,4 295,295 30,30" \) \
    -compose DstIn -composite pt-sky.png
"$im" -size ${P}x${P} xc:none \
    -fill 'rgba(255,240,200,0.14)' -draw 'circle 222,62 222,20' -blur 0x10 \
    \( -size ${P}x${P} xc:none -fill 'rgba(255,246,222,0.92)' -draw 'circle 222,62 222,36' \
       \( -size ${P}x${P} xc:none -fill black -draw 'circle 234,52 234,30' \) \
       -compose DstOut -composite \) -compose Over -composite \
    -fill 'rgba(255,255,255,0.7)' -draw 'circle 40,50 42,50' -draw 'circle 70,28 72,28' \
    -draw 'circle 150,30 152,30' -draw 'circle 110,76 112,76' -draw 'circle 30,112 32,112' \
    -draw 'circle 272,122 274,122' pt-moon.png
"$im" -size ${P}x${P} xc:none \
    -fill 'rgba(120,200,195,0.22)' -draw 'polygon 4,200 60,160 120,185 190,150 296,195 296,296 4,296' \
    -fill '#0f4046' -draw 'polygon 4,228 80,206 150,196 220,206 296,226 296,296 4,296' pt-hills.png
# The pine: trunk and four tiers, each tier a shade lighter on its left half.
tier() {
    local top=$1 bottom=$2 half=$3
    printf "fill '#1b6a57' polygon 150,%d %d,%d %d,%d " "$top" $((150 - half)) "$bottom" 150 "$bottom"
    printf "fill '#14503f' polygon 150,%d %d,%d %d,%d " "$top" 150 "$bottom" $((150 + half)) "$bottom"
}
"$im" -size ${P}x${P} xc:none -fill '#4a3322' -draw 'rectangle 143,180 157,214' \
    -draw "$(tier 120 190 66)" -draw "$(tier 88 150 52)" -draw "$(tier 60 114 38)" \
    -draw "$(tier 36 80 24)" pt-pine.png
# Keyboard: a pale slab with two rows of keys; the gold key is the hotkey.
keys=""
for row in 0 1; do
    for col in 0 1 2 3 4 5 6; do
        # The space bar takes the middle of the lower row.
        if ((row == 1 && col > 0 && col < 5)); then continue; fi
        x=$((46 + col * 30 + row * 8)) y=$((226 + row * 26))
        keys+="roundrectangle $x,$y $((x + 24)),$((y + 20)) 4,4 "
    done
done
"$im" -size ${P}x${P} xc:none \
    -fill 'rgba(0,0,0,0.35)' -draw 'roundrectangle 34,222 270,290 14,14' -blur 0x4 \
    -fill '#b8cfcb' -draw 'roundrectangle 32,214 268,284 14,14' \
    -fill '#f4faf8' -draw "$keys" \
    -fill "$gold" -draw 'roundrectangle 106,226 130,246 4,4' \
    -fill '#9fb9b4' -draw 'roundrectangle 84,252 194,272 4,4' pt-keys.png
"$im" -size ${P}x${P} xc:white pt-sky.png -composite pt-moon.png -composite pt-hills.png -composite \
    pt-pine.png -composite pt-keys.png -composite -filter Box -resize 150x150 \
    -alpha off -type TrueColor "${no_stamps[@]}" BMP3:"$here/portrait.bmp"

# ---------------------------------------------------------------- question mark
# A round blue button with a white question mark, 64 px, drawn 8x larger and averaged down.
Q=512
"$im" -size ${Q}x${Q} xc:none \
    -fill 'rgba(0,0,0,0.30)' -draw 'circle 256,268 256,22' -blur 0x10 \
    \( -size ${Q}x${Q} radial-gradient:'#6fb1ff-#1a56b0' -alpha set \
       \( -size ${Q}x${Q} xc:none -fill white -draw 'circle 256,248 256,16' \) \
       -compose DstIn -composite \) -compose Over -composite \
    -fill 'rgba(255,255,255,0.22)' -draw 'ellipse 256,130 150,70 0,360' \
    -font "$font" -pointsize 330 -fill white -stroke white -strokewidth 14 \
    -gravity Center -annotate +0+4 '?' \
    -filter Box -resize 64x64 "${no_stamps[@]}" PNG32:qm-64.png
"$im" qm-64.png "${no_stamps[@]}" ICO:"$here/question-mark.ico"

# ---------------------------------------------------------------- framed landscape
# A small picture in a wooden frame: sky, sun, two hills. 48 px, drawn 8x larger.
L=384
"$im" -size ${L}x${L} xc:none \
    -fill 'rgba(0,0,0,0.30)' -draw 'roundrectangle 28,44 364,356 18,18' -blur 0x8 \
    -fill '#8a5a2b' -draw 'roundrectangle 20,32 356,348 18,18' \
    -fill '#c48a4a' -draw 'roundrectangle 36,48 340,332 10,10' \
    -fill '#f6efe0' -draw 'rectangle 52,64 324,316' \
    \( -size 256x236 gradient:'#7cc4f4-#d8f0ff' \) -geometry +60+72 -composite \
    -fill '#ffd24a' -draw 'circle 256,128 256,100' \
    -fill '#5aa85a' -draw 'polygon 60,308 60,220 140,168 230,236 316,196 316,308' \
    -fill '#2f7d45' -draw 'polygon 60,308 60,262 170,214 316,276 316,308' \
    -filter Box -resize 48x48 "${no_stamps[@]}" PNG32:ls-48.png
"$im" ls-48.png "${no_stamps[@]}" ICO:"$here/framed-landscape.ico"
