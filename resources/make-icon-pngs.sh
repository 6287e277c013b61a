#!/usr/bin/env bash
# Extracts each size of the program icon (app.ico) as a PNG for the Linux desktop's icon
# theme (hicolor). Run by hand after app.ico changes; the PNGs are committed.
set -euo pipefail
cd "$(dirname "$0")"
sizes=(16 24 32 48 64)
for i in "${!sizes[@]}"; do
    size=${sizes[$i]}
    convert "app.ico[$i]" -strip "png32:icons/qingwu-$size.png"
    actual=$(identify -format '%wx%h' "icons/qingwu-$size.png")
    [ "$actual" = "${size}x$size" ] || { echo "app.ico[$i] is $actual, not $size" >&2; exit 1; }
done
# A larger one for software centres, scaled up from the largest drawing.
convert "app.ico[4]" -filter point -resize 128x128 -strip "png32:icons/qingwu-128.png"
