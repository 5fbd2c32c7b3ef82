#!/usr/bin/env python3
"""Independent readers of the report files for the report tests.

  report_readers.py check MODULE...      exit 0 when every module is importable
  report_readers.py xlsx FILE            JSON of sheets, cells and pictures, read by openpyxl
  report_readers.py csv FILE SEPARATOR   JSON list of rows, read by Python's csv module
  report_readers.py pictures FILE FOLDER JSON list of the workbook's pictures: where they are placed
                                         and their pixels, read from the package; each picture's
                                         bytes are written to FOLDER under the name given as "file"
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform"))


def png_size(data):
    """Width and height from a PNG's header chunk; None for anything else."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def pictures(path, folder):
    import zipfile
    import xml.etree.ElementTree as ET
    import xl_crosscheck as xl
    out = []
    with zipfile.ZipFile(path) as z:
        wb_rels = xl.rels(z, "xl/workbook.xml")
        for sheet in ET.fromstring(z.read("xl/workbook.xml")).iter(xl.MAIN + "sheet"):
            for drawing in xl.rels(z, wb_rels[sheet.get(xl.RID + "id")]).values():
                if "drawings/" not in drawing:
                    continue
                media = xl.rels(z, drawing)
                for anchor in ET.fromstring(z.read(drawing)):
                    frm = anchor.find(xl.XDR + "from")
                    ext = anchor.find(".//" + xl.A + "ext")
                    data = z.read(media[anchor.find(".//" + xl.A + "blip").get(xl.RID + "embed")])
                    size = png_size(data) or (0, 0)
                    name = "picture%d.png" % len(out)
                    with open(os.path.join(folder, name), "wb") as f:
                        f.write(data)
                    out.append({"sheet": sheet.get("name"), "row": int(frm.find(xl.XDR + "row").text),
                                "col": int(frm.find(xl.XDR + "col").text), "cx": int(ext.get("cx")),
                                "cy": int(ext.get("cy")), "width": size[0], "height": size[1],
                                "file": name})
    return out


def main():
    command = sys.argv[1]
    if command == "check":
        import importlib
        for module in sys.argv[2:]:
            importlib.import_module(module)
        return 0
    if command == "xlsx":
        import xl_crosscheck
        print(json.dumps(xl_crosscheck.dump_xlsx(sys.argv[2])))
        return 0
    if command == "pictures":
        print(json.dumps(pictures(sys.argv[2], sys.argv[3])))
        return 0
    if command == "csv":
        import csv
        separator = "\t" if sys.argv[3] == "tab" else sys.argv[3]
        with open(sys.argv[2], newline="", encoding="utf-8") as f:
            print(json.dumps(list(csv.reader(f, delimiter=separator, quotechar='"'))))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
