#!/usr/bin/env python3
"""Independent reading and writing of workbooks for the spreadsheet layer's tests.

  xl_crosscheck.py check                 exit 0 when openpyxl and xlrd are importable
  xl_crosscheck.py dump-xlsx FILE        JSON of sheets, cells and pictures, read by openpyxl
  xl_crosscheck.py dump-xls FILE         JSON of sheets and cells, read by xlrd
  xl_crosscheck.py write-xlsx FILE 1904  a workbook written by openpyxl (1904: 0 or 1)
"""
import datetime
import hashlib
import json
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

REL = "{http://schemas.openxmlformats.org/package/2006/relationships}Relationship"
RID = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def rels(z, part):
    folder, name = posixpath.split(part)
    path = posixpath.join(folder, "_rels", name + ".rels")
    out = {}
    if path in z.namelist():
        for r in ET.fromstring(z.read(path)).iter(REL):
            out[r.get("Id")] = posixpath.normpath(posixpath.join(folder, r.get("Target")))
    return out


def pictures(path):
    """Anchors of the pictures of each sheet, read from the package itself."""
    out = []
    with zipfile.ZipFile(path) as z:
        wb_rels = rels(z, "xl/workbook.xml")
        for sheet in ET.fromstring(z.read("xl/workbook.xml")).iter(MAIN + "sheet"):
            sheet_part = wb_rels[sheet.get(RID + "id")]
            for drawing in rels(z, sheet_part).values():
                if "drawings/" not in drawing:
                    continue
                media = rels(z, drawing)
                for anchor in ET.fromstring(z.read(drawing)):
                    frm = anchor.find(XDR + "from")
                    ext = anchor.find(".//" + A + "ext")
                    blip = anchor.find(".//" + A + "blip")
                    data = z.read(media[blip.get(RID + "embed")])
                    out.append({"sheet": sheet.get("name"),
                                "row": int(frm.find(XDR + "row").text),
                                "col": int(frm.find(XDR + "col").text),
                                "cx": int(ext.get("cx")), "cy": int(ext.get("cy")),
                                "md5": hashlib.md5(data).hexdigest()})
    return out


def dump_xlsx(path):
    import openpyxl
    from openpyxl.utils.datetime import to_excel
    wb = openpyxl.load_workbook(path)
    sheets = []
    for ws in wb.worksheets:
        cells = []
        for row in ws.iter_rows():
            for cell in row:
                value = cell.value
                if value is None:
                    continue
                entry = {"r": cell.row - 1, "c": cell.column - 1, "fmt": cell.number_format,
                         "bold": bool(cell.font and cell.font.b)}
                if cell.data_type == "f":
                    entry.update(t="f", v=str(value))
                elif cell.data_type == "e":
                    entry.update(t="e", v=value)
                elif isinstance(value, bool):
                    entry.update(t="b", v=value)
                elif isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
                    entry.update(t="d", v=to_excel(value, wb.epoch))
                elif isinstance(value, (int, float)):
                    entry.update(t="n", v=value)
                else:
                    entry.update(t="s", v=str(value))
                cells.append(entry)
        sheets.append({"name": ws.title, "cells": cells})
    date1904 = wb.epoch.year == 1904
    return {"date1904": date1904, "sheets": sheets, "pictures": pictures(path)}


def dump_xls(path):
    import xlrd
    wb = xlrd.open_workbook(path, formatting_info=False, ragged_rows=True)
    sheets = []
    for ws in wb.sheets():
        cells = []
        for r in range(ws.nrows):
            for c in range(ws.row_len(r)):
                cell = ws.cell(r, c)
                kind = {1: "s", 2: "n", 3: "d", 4: "b", 5: "e"}.get(cell.ctype)
                if kind is None:
                    continue
                value = cell.value
                if kind == "b":
                    value = bool(value)
                elif kind == "e":
                    value = xlrd.error_text_from_code[value]
                cells.append({"r": r, "c": c, "t": kind, "v": value})
        sheets.append({"name": ws.name, "cells": cells})
    return {"date1904": wb.datemode == 1, "sheets": sheets, "pictures": []}


def write_xlsx(path, date1904):
    import openpyxl
    from openpyxl.styles import Font
    from openpyxl.utils.datetime import CALENDAR_MAC_1904
    wb = openpyxl.Workbook()
    if date1904:
        wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "FI"
    ws["A1"] = "Acquisition Date: 21-Nov-2019, 10:35 AM"
    ws["A1"].font = Font(bold=True)
    ws["A3"] = "Type"
    ws["B3"] = "Well"
    ws["C3"] = "FI"
    for i in range(12):
        ws.cell(row=4 + i, column=1, value="S%d" % (i % 3 + 1))
        ws.cell(row=4 + i, column=2, value="A%d" % (i + 1))
        ws.cell(row=4 + i, column=3, value=1000.0 / (i + 1))
    ws["E1"] = datetime.datetime(2019, 11, 21, 10, 35)
    ws["E1"].number_format = "yyyy-mm-dd hh:mm"
    ws["E2"] = True
    ws["E3"] = "=1/0"
    ws["F1"] = "µg/mL Ω"
    ws["F2"] = 12.3456
    ws["F2"].number_format = "0.00"
    ws["Z500"] = "far"
    info = wb.create_sheet("Test Info")
    info["A1"] = "Executed By"
    info["B1"] = "someone"
    info["A2"] = "Executed On"
    info["B2"] = datetime.datetime(2021, 3, 4, 5, 6, 7)
    wb.create_sheet("IL-6 (19)")["A1"] = 0.5
    wb.save(path)


def main():
    command = sys.argv[1]
    if command == "check":
        import openpyxl  # noqa: F401
        import xlrd  # noqa: F401
        return
    if command == "dump-xlsx":
        print(json.dumps(dump_xlsx(sys.argv[2])))
    elif command == "dump-xls":
        print(json.dumps(dump_xls(sys.argv[2])))
    elif command == "write-xlsx":
        write_xlsx(sys.argv[2], sys.argv[3] == "1")


if __name__ == "__main__":
    main()
