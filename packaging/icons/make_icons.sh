#!/usr/bin/env bash
# Draws the PNG icons (48 and 128 pixels) from the same shapes as
# tesmarin.svg with ImageMagick's own drawing (no SVG delegate needed).
# Run by hand after changing the picture; the PNG files are kept in git.
set -euo pipefail
cd "$(dirname "$0")"
draw='scale 4,4 translate 0,3.5
fill #a1887f stroke #5d4037 stroke-width 2 roundrectangle 15.36,8.9 80.64,85.44 6,6
fill #ffffff stroke #909090 stroke-width 1 rectangle 21.36,18.9 74.64,79.44
fill none stroke #607d8b stroke-width 2
line 29.36,30.9 66.64,30.9 line 29.36,41.9 66.64,41.9 line 29.36,52.9 66.64,52.9 line 29.36,63.9 66.64,63.9
fill #bdbdbd stroke #6d4c41 stroke-width 1 roundrectangle 34.56,3.56 61.44,15.56 3,3
fill none stroke #2e7d32 stroke-width 5 stroke-linecap round stroke-linejoin round
polyline 43.74,59.44 50.66,70.44 68.64,45.44'
for size in 48 128; do
  convert -size 384x384 xc:none -draw "$draw" -resize "${size}x${size}" -strip "PNG32:tesmarin-$size.png"
done
