#!/usr/bin/python3
"""Cuts a font down to the characters the game shows, for assetgen.

    subset_font.py --font SRC [--latin SRC2] [--layout] --text-file TXT --family NAME --out OUT

The subset keeps the glyphs of every character in TXT (UTF-8). With --latin, a second font
supplies the characters the first lacks (a CJK font without Latin letters gets them from a
Latin font; both are scaled to one em size and merged). With --layout the shaping tables stay
(Thai needs them). The result is renamed to NAME, as the font licences ask of modified fonts,
and keeps the source's timestamps, so the same inputs always give the same bytes.
"""
import argparse
import io
import sys

from fontTools import subset
from fontTools.merge import Merger
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem


def cut(path, text, layout):
    font = TTFont(path, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = ["*"] if layout else []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    extra = ["vhea", "vmtx", "FFTM", "MATH", "TSI0", "TSI1", "TSI2", "TSI3", "TSI5"]
    if not layout:
        options.hinting = False
        extra += ["GSUB", "GPOS", "GDEF", "kern"]
    options.drop_tables += extra
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    return font


def saved(font):
    data = io.BytesIO()
    font.save(data)
    data.seek(0)
    return data


def rename(font, family):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (16, 17, 18, 21, 22, 25):
            names.names.remove(record)
    for record in names.names:
        if record.nameID in (1, 4):
            record.string = family
        elif record.nameID == 3:
            record.string = family + "; assetgen subset"
        elif record.nameID == 6:
            record.string = family.replace(" ", "")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--font", required=True)
    parser.add_argument("--latin")
    parser.add_argument("--layout", action="store_true")
    parser.add_argument("--text-file", required=True)
    parser.add_argument("--family", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    with open(args.text_file, encoding="utf-8") as f:
        text = f.read()

    main_font = cut(args.font, text, args.layout)
    if args.latin:
        latin = cut(args.latin, text, args.layout)
        scale_upem(main_font, latin["head"].unitsPerEm)
        created, modified = main_font["head"].created, main_font["head"].modified
        # The Latin font goes first: where both map a character, the Latin glyph wins.
        merged = Merger().merge([saved(latin), saved(main_font)])
        merged["head"].created, merged["head"].modified = created, modified
        main_font = merged
    main_font.recalcTimestamp = False
    rename(main_font, args.family)

    cmap = main_font.getBestCmap()
    missing = sorted({c for c in text if c not in "\r\n\t" and ord(c) not in cmap})
    if missing:
        print("subset_font: no glyph for " + " ".join("U+%04X" % ord(c) for c in missing), file=sys.stderr)
        return 1
    main_font.save(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
