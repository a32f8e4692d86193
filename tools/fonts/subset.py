#!/usr/bin/python3
"""Subsets Debian's IPA fonts to the characters kd shows, for the window, the
data lamp, the plots, the read-me page, the web page and the homepage.

Writes assets/fonts/<name>.ttf (for the desktop) and .woff2 (for the page),
characters.txt (what they cover) and the licence. Run it on purpose after a
text changes; the results are committed. Output is deterministic.

The IPA licence forbids the original names on a modified font, so the
subsets are renamed: "kd Gothic" (fixed pitch, from IPAGothic), "kd PGothic"
(proportional, from IPAPGothic) and "kd PMincho" (from IPAPMincho).
To use the original fonts instead, install fonts-ipafont-gothic and
fonts-ipafont-mincho and map the faces to IPAGothic, IPAPGothic and
IPAPMincho (the desktop does that today).

  tools/fonts/subset.py            regenerate
  tools/fonts/subset.py --check    exit 1 if a shown character is missing
"""
import os
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "fonts"
GOTHIC_DIR = pathlib.Path("/usr/share/fonts/opentype/ipafont-gothic")
MINCHO_DIR = pathlib.Path("/usr/share/fonts/opentype/ipafont-mincho")
FONTS = [
    # (output name, family, source)
    ("kd-gothic", "kd Gothic", GOTHIC_DIR / "ipag.ttf"),
    ("kd-pgothic", "kd PGothic", GOTHIC_DIR / "ipagp.ttf"),
    ("kd-pmincho", "kd PMincho", MINCHO_DIR / "ipamp.ttf"),
]
LICENCE_SOURCE = pathlib.Path("/usr/share/doc/fonts-ipafont-gothic/copyright")

# Folders whose string literals can reach the screen, and whole texts shown.
SKIP_DIRS = {".git", "tests", "tools", "bench", "docs", "packaging", "node_modules", "assets"}
CODE_SUFFIXES = {".cpp", ".h"}
WEB_SUFFIXES = {".js", ".html", ".css", ".in"}
WHOLE_TEXTS = [ROOT / "assets" / "readme" / "お読みくださいk.txt"]
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def source_files():
    for dirpath, dirnames, filenames in os.walk(ROOT):
        rel = pathlib.Path(dirpath).relative_to(ROOT)
        dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("build"))
        for f in sorted(filenames):
            yield rel / f


def wanted_characters():
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for rel in source_files():
        path = ROOT / rel
        if path.suffix in CODE_SUFFIXES:
            for lit in LITERAL.findall(path.read_text(encoding="utf-8")):
                chars |= set(lit)
        elif path.suffix in WEB_SUFFIXES:
            chars |= set(path.read_text(encoding="utf-8"))
    for path in WHOLE_TEXTS:
        chars |= set(path.read_text(encoding="utf-8"))
    return sorted(c for c in chars if c.isprintable() or c == "\u3000")


def rename(font, family):
    postscript = family.replace(" ", "")
    for rec in font["name"].names:
        if rec.nameID in (1, 4, 16, 18, 21):
            rec.string = family
        elif rec.nameID == 3:
            rec.string = f"{family} subset of {rec.toUnicode()}"
        elif rec.nameID == 6:
            rec.string = postscript


def generate():
    from fontTools import subset
    from fontTools.ttLib import TTFont

    chars = wanted_characters()
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "characters.txt").write_text("".join(chars) + "\n", encoding="utf-8")
    for name, family, source in FONTS:
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.notdef_outline = True
        options.recalc_timestamp = False
        font = TTFont(source, recalcTimestamp=False)
        sub = subset.Subsetter(options)
        sub.populate(text="".join(chars))
        sub.subset(font)
        rename(font, family)
        for flavor, suffix in ((None, "ttf"), ("woff2", "woff2")):
            font.flavor = flavor
            font.save(OUT / f"{name}.{suffix}", reorderTables=True)
        print(f"{name}: {len(font.getGlyphOrder())} glyphs")
    licence = LICENCE_SOURCE.read_text(encoding="utf-8")
    (OUT / "LICENSE-IPA.txt").write_text(licence, encoding="utf-8")


def check():
    from fontTools.ttLib import TTFont

    chars = wanted_characters()
    ok = True
    for name, _, _ in FONTS:
        for suffix in ("ttf", "woff2"):
            cmap = TTFont(OUT / f"{name}.{suffix}").getBestCmap()
            missing = [c for c in chars if ord(c) not in cmap and c != " " and ord(c) != 0x3000]
            if missing:
                ok = False
                print(f"{name}.{suffix} lacks {''.join(missing)!r}: run tools/fonts/subset.py")
    return ok


if __name__ == "__main__":
    if sys.argv[1:] == ["--check"]:
        sys.exit(0 if check() else 1)
    generate()
