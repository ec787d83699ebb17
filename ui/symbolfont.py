#!/usr/bin/python3
"""Makes the page's symbol font: the symbols the page's sources use, taken from DejaVu Sans, plus
the few that DejaVu lacks drawn here, written as a CSS @font-face with the font inline.

usage: symbolfont.py <DejaVuSans.ttf> <out.css> <source folder>

A symbol that neither DejaVu Sans nor this script has fails the build, so a new one can't show
as an empty box on a machine without an emoji font.
"""

import base64
import io
import pathlib
import sys

from fontTools import subset
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FAMILY = "DejaVu Sans Symbols"

# The blocks of symbols: arrows, technical signs (the media keys), geometric shapes, symbols and
# dingbats, further arrows and shapes.
BLOCKS = [(0x2190, 0x21FF), (0x2300, 0x23FF), (0x25A0, 0x27BF), (0x2B00, 0x2BFF)]


def next_track(pen):
    """⏭: two play triangles and a bar, as high as DejaVu's ▶ (U+25B6), with room either side."""
    bottom, top, middle = -252, 1316, 532
    for left, right in ((120, 770), (770, 1420)):
        pen.moveTo((left, bottom))
        pen.lineTo((left, top))
        pen.lineTo((right, middle))
        pen.closePath()
    pen.moveTo((1420, bottom))
    pen.lineTo((1420, top))
    pen.lineTo((1595, top))
    pen.lineTo((1595, bottom))
    pen.closePath()


# Our own glyphs: code point → (advance, drawing).
OWN = {0x23ED: (1715, next_track)}


def used_symbols(folder):
    found = set()
    for path in pathlib.Path(folder).rglob("*"):
        if path.suffix not in (".ts", ".css", ".html") or path.name.endswith(".test.ts"):
            continue
        for ch in path.read_text(encoding="utf-8"):
            if any(lo <= ord(ch) <= hi for lo, hi in BLOCKS):
                found.add(ord(ch))
    return found


def add_glyph(font, code, advance, draw):
    name = f"uni{code:04X}"
    pen = TTGlyphPen(None)
    draw(pen)
    glyph = pen.glyph()
    order = font.getGlyphOrder() + [name]
    font.setGlyphOrder(order)
    font["glyf"].glyphOrder = order
    font["glyf"][name] = glyph
    glyph.recalcBounds(font["glyf"])
    font["hmtx"][name] = (advance, glyph.xMin)
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap[code] = name


def rename(font):
    for record in font["name"].names:
        if record.nameID in (1, 3, 4, 16):
            record.string = FAMILY
        elif record.nameID == 6:
            record.string = FAMILY.replace(" ", "")


def unicode_range(codes):
    return ", ".join(f"U+{c:04X}" for c in sorted(codes))


def main(source, out, folder):
    codes = used_symbols(folder)
    font = TTFont(source)
    have = set(font.getBestCmap())
    missing = sorted(c for c in codes if c not in have and c not in OWN)
    if missing:
        sys.exit("symbolfont.py: no glyph for " + " ".join(f"{chr(c)} U+{c:04X}" for c in missing))

    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.drop_tables += ["FFTM", "MATH", "GDEF", "GPOS", "GSUB"]
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14, 16, 17]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[c for c in codes if c in have])
    subsetter.subset(font)
    for code, (advance, draw) in OWN.items():
        if code in codes:
            add_glyph(font, code, advance, draw)
    rename(font)

    data = io.BytesIO()
    font.save(data)
    inline = base64.b64encode(data.getvalue()).decode("ascii")
    css = (f'@font-face {{ font-family: "{FAMILY}"; src: url(data:font/ttf;base64,{inline}) format("truetype"); '
           f"unicode-range: {unicode_range(codes)}; }}\n")
    pathlib.Path(out).write_text(css, encoding="ascii")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
