#!/usr/bin/env python3
"""Prints what an .xlsx workbook's first sheet holds, one line per item, tab-separated:

  cell NAME KIND VALUE FORMULA NUMFMT BOLD ALIGN LEFT TOP RIGHT BOTTOM DIAGONAL
  merge RANGE
  width COLUMN WIDTH
  active CELL

KIND is n (number), s (text), f (formula) or - (blank); borders are line styles
("thin", ...) or "-". A reader of our own: the tests check what the file says, not
what the writer meant to say.
"""
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
BUILTIN_FORMATS = {0: "General", 20: "h:mm", 21: "h:mm:ss", 45: "mm:ss", 46: "[h]:mm:ss"}


def text_of(node):
    return "".join(t.text or "" for t in node.iter("{%s}t" % NS["m"]))


def main(path):
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        strings = []
        if "xl/sharedStrings.xml" in names:
            root = ET.fromstring(z.read("xl/sharedStrings.xml"))
            strings = [text_of(si) for si in root.findall("m:si", NS)]
        styles = ET.fromstring(z.read("xl/styles.xml"))
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))

    formats = dict(BUILTIN_FORMATS)
    for nf in styles.findall("m:numFmts/m:numFmt", NS):
        formats[int(nf.get("numFmtId"))] = nf.get("formatCode")
    fonts = [f.find("m:b", NS) is not None for f in styles.findall("m:fonts/m:font", NS)]
    borders = []
    for b in styles.findall("m:borders/m:border", NS):
        def style(side):
            e = b.find("m:" + side, NS)
            return (e.get("style") if e is not None else None) or "-"
        diag = style("diagonal")
        if diag != "-":
            kinds = [k for k, a in (("down", "diagonalDown"), ("up", "diagonalUp")) if b.get(a) == "1"]
            diag = diag + ":" + "+".join(kinds)
        borders.append([style("left"), style("top"), style("right"), style("bottom"), diag])
    xfs = []
    for xf in styles.findall("m:cellXfs/m:xf", NS):
        align = xf.find("m:alignment", NS)
        xfs.append({
            "numfmt": formats.get(int(xf.get("numFmtId", "0")), "?"),
            "bold": fonts[int(xf.get("fontId", "0"))],
            "align": (align.get("horizontal") if align is not None else None) or "general",
            "border": borders[int(xf.get("borderId", "0"))],
        })

    out = []
    for c in sheet.findall("m:sheetData/m:row/m:c", NS):
        xf = xfs[int(c.get("s", "0"))]
        f = c.find("m:f", NS)
        v = c.find("m:v", NS)
        kind, value, formula = "-", "", ""
        if f is not None:
            kind, formula = "f", f.text or ""
        elif c.get("t") == "s":
            kind, value = "s", strings[int(v.text)]
        elif c.get("t") == "inlineStr":
            kind, value = "s", text_of(c)
        elif v is not None:
            kind, value = "n", v.text
        out.append("\t".join(["cell", c.get("r"), kind, value, formula, xf["numfmt"],
                              "bold" if xf["bold"] else "-", xf["align"]] + xf["border"]))
    for m in sheet.findall("m:mergeCells/m:mergeCell", NS):
        out.append("merge\t" + m.get("ref"))
    for col in sheet.findall("m:cols/m:col", NS):
        for n in range(int(col.get("min")), int(col.get("max")) + 1):
            out.append("width\t%d\t%s" % (n, col.get("width")))
    sel = sheet.find("m:sheetViews/m:sheetView/m:selection", NS)
    if sel is not None:
        out.append("active\t" + sel.get("activeCell", "A1"))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
