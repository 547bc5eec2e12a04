#!/usr/bin/env bash
# Makes the pictures the tests read, with Python and ImageMagick: one small
# picture, of colours, greys, black, white and every kind of transparency,
# written in each format and kind the readers take, and, beside each,
# NAME.pam: the pixels ImageMagick reads from it, which the tests hold the
# program's to. Run it here, from tests/pictures, to make them anew.
set -euo pipefail
cd "$(dirname "$0")"

# 45 by 31 pixels, RGBA: red across, green down, blue a product of both;
# opaque but for a transparent band and a band whose alpha falls across.
python3 - <<'PYTHON'
width, height = 45, 31
pixels = bytearray()
for y in range(height):
    for x in range(width):
        r, g, b = x * 255 // (width - 1), y * 255 // (height - 1), (x * y * 7) % 256
        if x < 6 and y < 6:
            r = g = b = 0
        elif x >= width - 6 and y < 6:
            r = g = b = 255
        a = 255
        if 10 <= y < 13:
            a = 0
        elif 20 <= y < 26:
            a = x * 255 // (width - 1)
        pixels += bytes((r, g, b, a))
with open("source.pam", "wb") as out:
    out.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (width, height))
    out.write(pixels)
# Black and white: letters of a scan, as 1-bit formats hold them.
bilevel = bytearray()
for y in range(height):
    for x in range(width):
        bilevel += b"\0" if (x // 3 + y // 4) % 3 == 0 or x == y else b"\xff"
with open("bilevel-source.pam", "wb") as out:
    out.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n" % (width, height))
    out.write(bilevel)
PYTHON

make() {  # make NAME SOURCE [CONVERT OPTIONS...] OUTPUT-SPEC
  local name=$1 source=$2
  shift 2
  convert "$source" "$@"
  # What ImageMagick reads from it: the first frame or page.
  convert "${name}[0]" "$name.pam"
}

make rgba.png source.pam PNG32:rgba.png
make rgb16.png source.pam -alpha off -depth 16 PNG48:rgb16.png
make rgba16.png source.pam -depth 16 PNG64:rgba16.png
make grey-alpha.png source.pam -colorspace gray -define png:color-type=4 grey-alpha.png
make palette.png source.pam PNG8:palette.png
make grey2.png source.pam -alpha off -colorspace gray -depth 2 -define png:bit-depth=2 \
  -define png:color-type=0 grey2.png
make bilevel.png bilevel-source.pam -monochrome -define png:bit-depth=1 -define png:color-type=0 \
  bilevel.png
make interlaced.png source.pam -interlace PNG PNG32:interlaced.png
# A GIF's first frame, on its whole screen.
make picture.gif source.pam picture.gif
make interlaced.gif source.pam -interlace GIF interlaced.gif
make bilevel.gif bilevel-source.pam -monochrome bilevel.gif
convert -size 20x10 xc:red -page 40x30+5+7 framed.gif
convert 'framed.gif[0]' -background none -flatten framed.gif.pam
convert -delay 10 source.pam bilevel-source.pam source.pam -loop 0 animated.gif
convert 'animated.gif[0]' -background none -flatten animated.gif.pam
make rgb24.bmp source.pam -alpha off BMP3:rgb24.bmp
make palette8.bmp source.pam -alpha off -type palette -compress none BMP3:palette8.bmp
make bilevel.bmp bilevel-source.pam -monochrome BMP3:bilevel.bmp
make rgb.tiff source.pam -alpha off -compress lzw rgb.tiff
make rgba.tiff source.pam -compress zip rgba.tiff
make grey16.tiff source.pam -alpha off -colorspace gray -depth 16 grey16.tiff
make palette.tiff source.pam -alpha off -type palette palette.tiff
make g4.tiff bilevel-source.pam -monochrome -compress group4 g4.tiff
make tiled.tiff source.pam -define tiff:tile-geometry=16x16 tiled.tiff
make planes.tiff source.pam -alpha off -interlace plane planes.tiff
convert source.pam bilevel-source.pam two-pages.tiff
convert 'two-pages.tiff[0]' two-pages.tiff.pam
make lossless.webp source.pam -define webp:lossless=true lossless.webp
make photo.jpg source.pam -background white -flatten -quality 90 photo.jpg
make progressive.jpg source.pam -background white -flatten -interlace JPEG progressive.jpg
convert source.pam -background white -flatten -colorspace cmyk cmyk.jpg
convert cmyk.jpg -colorspace sRGB cmyk.jpg.pam
rm source.pam bilevel-source.pam
