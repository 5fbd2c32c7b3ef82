#!/usr/bin/env python3
"""Writes the legacy workbooks the spreadsheet tests read (needs python3-xlwt).

Run from this folder: python3 make_xls.py
"""
import datetime
import xlwt


def values(dates_1904):
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = dates_1904
    summary = wb.add_sheet("Summary")
    summary.write(0, 0, "Type")
    summary.write(0, 1, "IL-6 (19)")
    summary.write(0, 2, "µg/mL Ω")
    summary.write(1, 0, "S1")
    summary.write(1, 1, 1234.5)
    summary.write(1, 2, 42)
    summary.write(2, 0, "two\nlines")
    summary.write(2, 1, -0.125)
    summary.write(2, 2, 1e-300)
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    clock = xlwt.easyxf(num_format_str="hh:mm:ss")
    summary.write(3, 0, datetime.date(2019, 11, 21), date)
    summary.write(3, 1, datetime.datetime(2019, 11, 21, 10, 35, 0), stamp)
    summary.write(3, 2, datetime.time(18, 30, 15), clock)
    fi = wb.add_sheet("FI")
    fi.write(5, 3, "far")
    if not dates_1904:
        fi.write(65535, 255, 7.0)
    wb.add_sheet("Empty")
    return wb


values(False).save("values.xls")
values(True).save("values1904.xls")

# Six sheets that each declare the whole legacy grid with one far cell.
wide = xlwt.Workbook()
for i in range(6):
    wide.add_sheet("S%d" % i).write(65535, 255, 1.0)
wide.save("griddims.xls")
