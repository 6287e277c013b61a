#!/bin/bash
# Draws the program's pictures next to this script:
#   main-banner.bmp  498 x 200, 24-bit BMP3 (bottom-up), the banner at the top of the main window
#   app.ico          application icon, 16, 24, 32, 48 and 64 px, 32-bit with alpha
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
