#!/usr/bin/env python3
"""Writes the legacy Bio-Plex export the reader tests open (needs python3-xlwt).

The layout matches the XLSX workbook that tst_bioplexexcelreader builds in memory.
Run from this folder: /usr/bin/python3 make_bioplex_xls.py
"""
import xlwt

HEADER = [
    "Acquisition Date: 21-Nov-2019, 10:35 AM",
    "Reader Serial Number: LX12345678",
    "Plate Name: Plate 1",
]
ANALYTES = ["IL-6 (19)", "TNF-a (35)", "Unlabelled"]
WELLS = [
    ("S1", "A1", [1000.5, 2000.0, 3000.0]),
    ("S1", "A2", [1010.5, 2010.0, 3010.0]),
    ("S2", "B1", [500.25, 600.0, 700.0]),
    ("B", "C1", [10.0, 20.0, 30.0]),
    ("C1", "D1", [400.0, 410.0, 420.0]),
    ("X1", "E1", [111.0, 222.0, 333.0]),
    ("X2", "F1", [11.0, 22.0, 33.0]),
    ("X1", "G1", [112.0, 223.0, 334.0]),
]

wb = xlwt.Workbook(encoding="utf-8")
wb.add_sheet("Summary").write(0, 0, "Bio-Plex Manager")
fi = wb.add_sheet("FI")
for row, line in enumerate(HEADER):
    fi.write(row, 0, line)
fi.write(4, 0, "Type")
fi.write(4, 1, "Well")
fi.write(5, 0, "S1")
fi.write(5, 1, "A1")
for column, name in enumerate(ANALYTES):
    fi.write(6, 3 + column, name)
for column, heading in enumerate(["Type", "Well", "Description", "FI", "FI", "FI", "Std Dev"]):
    fi.write(7, column, heading)
for i, (sample_type, well, values) in enumerate(WELLS):
    row = 8 + i
    fi.write(row, 0, sample_type)
    fi.write(row, 1, well)
    fi.write(row, 2, "sample %d" % i)
    for column, value in enumerate(values):
        fi.write(row, 3 + column, value)
    fi.write(row, 6, 1.5)
# Below the blank row that ends the table.
fi.write(8 + len(WELLS) + 1, 0, "X9")
fi.write(8 + len(WELLS) + 1, 1, "H1")
fi.write(8 + len(WELLS) + 1, 3, 9.0)
wb.save("bioplex.xls")
