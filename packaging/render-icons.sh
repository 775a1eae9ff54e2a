#!/bin/sh
# Renders each program's icon drawing to the PNG sizes the install ships, beside the
# drawing (name-48.png, name-128.png). Run by hand after changing a drawing; the PNGs are
# committed so the build needs no SVG library. Needs ImageMagick with its SVG reader.
#   packaging/render-icons.sh devcfg/app/desktop/devcfg.svg ...
set -eu
for svg in "$@"; do
    for size in 48 128; do
        png="${svg%.svg}-$size.png"
        convert -background none -density 384 "$svg" -resize "${size}x${size}" \
            -strip "PNG32:$png"
        echo "$png"
    done
done
