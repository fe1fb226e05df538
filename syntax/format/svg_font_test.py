#!/usr/bin/env python3
"""Checks the font that svg images embed, as the program carries it (the
generated source given as the argument): a WOFF2 font in base64 that covers
Latin-1, box drawing and every character the svg formatter writes itself
(U+FFFD and the Control Pictures), every character one cell wide, with the
font's copyright and licence kept in it."""

import base64
import io
import re
import sys

from fontTools.ttLib import TTFont


def main():
    source = open(sys.argv[1], encoding="ascii").read()
    start = source.index("kFont[] =")
    body = source[start : source.index(";", start)]
    data = base64.b64decode("".join(re.findall(r'"([^"]*)"', body)), validate=True)
    assert data[:4] == b"wOF2", data[:4]
    font = TTFont(io.BytesIO(data))
    cmap = font.getBestCmap()

    wanted = {
        "Latin-1": list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)),
        "box drawing": list(range(0x2500, 0x2580)),
        "the replacement character": [0xFFFD],
        "Control Pictures": list(range(0x2400, 0x2420)) + [0x2421],
    }
    failures = []
    for what, codes in wanted.items():
        missing = [c for c in codes if c not in cmap]
        if missing:
            failures.append("%s lacks %s" % (what, " ".join("U+%04X" % c for c in missing)))

    hmtx = font["hmtx"]
    cell = hmtx[cmap[ord("M")]][0]
    wide = sorted(c for c, glyph in cmap.items() if hmtx[glyph][0] != cell)
    if wide:
        failures.append("not one cell wide: " + " ".join("U+%04X" % c for c in wide))

    names = font["name"]
    if "Bitstream" not in str(names.getName(0, 3, 1, 0x409)):
        failures.append("no copyright notice")
    if "Permission is hereby granted" not in str(names.getName(13, 3, 1, 0x409)):
        failures.append("no licence text")

    if failures:
        sys.exit("\n".join(failures))
    print("%d bytes of WOFF2, %d characters" % (len(data), len(cmap)))


if __name__ == "__main__":
    main()
