#!/usr/bin/env python3
"""Checks the report files of an experiment with readers that share nothing with the writers.

  check_reports.py MANIFEST.json

The manifest lists the files ({"kind": "xlsx"|"csv"|"pdf", "path": ..., and what to expect}).
openpyxl reads the workbooks, the csv module the text reports, pdftotext and pdftoppm the PDF.
Every problem is printed; the exit status is the number of problems (0: all good).
"""
import csv
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform"))

problems = []


def problem(path, text):
    problems.append("%s: %s" % (path, text))


ILLEGAL_SHEET_CHARACTERS = set('[]:*?/\\')
EQUATION = re.compile(
    r"y = (?P<a>-?[\d.]+) \+ \((?P<d>-?[\d.]+) - -?[\d.]+\)/\(1 \+ \((?P<c>-?[\d.]+)/x\)\^(?P<b>-?[\d.]+)\)$")


def inverse_4pl(parameters, response):
    """The concentration of a response on y = a + (d - a) / (1 + (c / x)^b)."""
    a, b, c, d = parameters
    ratio = (d - a) / (response - a) - 1.0
    if ratio <= 0.0:
        return None
    return c / ratio ** (1.0 / b)


def header_row(sheet, first_title, then):
    """The row number and column map of the first row that starts with first_title and holds then."""
    for row in sheet.iter_rows():
        values = [cell.value for cell in row]
        if values and values[0] == first_title and then in values:
            return row[0].row, {value: i for i, value in enumerate(values) if isinstance(value, str)}
    return None, {}


def check_result_cells(path, book, sheet_name):
    """Result cells of unknowns recomputed from the curve's equation and the response."""
    sheet = book[sheet_name]
    curves_row, curves = header_row(sheet, "Group", "Equation")
    if curves_row is None:
        problem(path, "%s: no curve table with an equation" % sheet_name)
        return
    equations = {}
    for row in sheet.iter_rows(min_row=curves_row + 1):
        group = row[0].value
        if not group:
            break
        match = EQUATION.match(str(row[curves["Equation"]].value or ""))
        if match:
            equations[group] = tuple(float(match.group(k)) for k in "abcd")
    if not equations:
        problem(path, "%s: no 4PL equation to recompute from" % sheet_name)
        return
    checked = 0
    for title_row in sheet.iter_rows():
        if title_row[0].value != "Unknowns":
            continue
        # The header of the Unknowns block is two rows below its title.
        columns = {cell.value: i for i, cell in enumerate(sheet[title_row[0].row + 2]) if cell.value}
        needed = ("Standard", "Response", "Unk. Dilution", "Result")
        if not all(k in columns for k in needed):
            problem(path, "%s: the Unknowns block lacks one of %s" % (sheet_name, needed))
            return
        for row in sheet.iter_rows(min_row=title_row[0].row + 3):
            values = [cell.value for cell in row]
            if not any(v is not None for v in values):
                break
            result, response = values[columns["Result"]], values[columns["Response"]]
            dilution = values[columns["Unk. Dilution"]]
            standard = values[columns["Standard"]]
            if not all(isinstance(v, (int, float)) for v in (result, response, dilution)):
                continue
            if standard not in equations:
                continue
            concentration = inverse_4pl(equations[standard], response)
            if concentration is None:
                continue
            expected = concentration * dilution
            # The equation shows rounded parameters.
            if abs(result - expected) > 0.01 * abs(expected) + 1e-6:
                problem(path, "%s row %d: Result %r, recomputed %r" % (sheet_name, row[0].row, result, expected))
            checked += 1
        break
    if checked == 0:
        problem(path, "%s: no Result cell of an unknown was recomputed" % sheet_name)


def check_xlsx(entry):
    import openpyxl
    path = entry["path"]
    book = openpyxl.load_workbook(path)
    names = book.sheetnames
    if names[: len(entry.get("sheets", []))] != entry.get("sheets", []):
        problem(path, "sheets %r, expected to start %r" % (names, entry["sheets"]))
    for name in entry.get("contains", []):
        if name not in names:
            problem(path, "no sheet %r in %r" % (name, names))
    lowered = [n.lower() for n in names]
    for name in names:
        if not name or len(name) > 31 or ILLEGAL_SHEET_CHARACTERS & set(name) or name[0] == "'" or name[-1] == "'":
            problem(path, "illegal sheet name %r" % name)
        if lowered.count(name.lower()) > 1:
            problem(path, "sheet name %r twice" % name)
    info = book[names[0]]
    if info["A1"].value != "File Name:" or info["A19"].value != "Messages:":
        problem(path, "information block: A1 %r, A19 %r" % (info["A1"].value, info["A19"].value))
    if "summary_header" in entry:
        sheet = book["Summary"]
        top, columns = header_row(sheet, entry["summary_header"][0], entry["summary_header"][-1])
        if top is None:
            problem(path, "Summary: no header %r" % entry["summary_header"])
        else:
            cells = sheet[top]
            titles = [c.value for c in cells if c.value is not None]
            if titles[: len(entry["summary_header"])] != entry["summary_header"]:
                problem(path, "Summary header %r" % titles)
            if not all(c.font.b for c in cells if c.value is not None):
                problem(path, "Summary header not bold")
    number_formats, texts, booleans, errors = set(), set(), 0, 0
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                if cell.data_type == "n" and isinstance(cell.value, float):
                    number_formats.add(cell.number_format)
                elif cell.data_type == "s":
                    # A text that looks like a formula stays a string cell.
                    texts.add(cell.value)
                elif cell.data_type == "b":
                    booleans += 1
                elif cell.data_type == "e":
                    errors += 1
                    if cell.value != "#NUM!":
                        problem(path, "%s!%s: error %r" % (sheet.title, cell.coordinate, cell.value))
                elif cell.data_type == "f":
                    problem(path, "%s!%s: a formula %r" % (sheet.title, cell.coordinate, cell.value))
    for mask in entry.get("formats", []):
        if mask not in number_formats:
            problem(path, "no number under the mask %r (masks %r)" % (mask, sorted(number_formats)))
    for text in entry.get("texts", []):
        if text not in texts:
            problem(path, "no text cell %r" % text)
    if entry.get("booleans") and booleans == 0:
        problem(path, "no TRUE cell")
    if entry.get("errors") and errors == 0:
        problem(path, "no #NUM! cell")
    pictures = entry.get("pictures")
    if pictures is not None:
        # Below the curve table (header in row 3) and a blank row: two charts per band of 13 rows,
        # the second at column H.
        sheet = book[pictures["sheet"]]
        row = 3
        while sheet.cell(row=row + 1, column=1).value not in (None, ""):
            row += 1
        top = row + 2
        expected = sorted((top + 13 * (i // 2), 7 * (i % 2)) for i in range(pictures["count"]))
        import xl_crosscheck
        anchors = sorted((p["row"], p["col"]) for p in xl_crosscheck.pictures(path) if p["sheet"] == pictures["sheet"])
        if anchors != expected:
            problem(path, "pictures of %s at %r, expected %r" % (pictures["sheet"], anchors, expected))
    for sheet_name in entry.get("recompute", []):
        check_result_cells(path, book, sheet_name)


def check_csv(entry):
    path, separator = entry["path"], entry["separator"]
    with open(path, "rb") as f:
        raw = f.read()
    if raw.startswith(b"\xef\xbb\xbf"):
        problem(path, "a byte-order mark")
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, delimiter=separator, quotechar='"'))
    titles = [row[0] for row in rows if len(row) == 1 and row[0]]
    if titles != entry["titles"]:
        problem(path, "block titles %r, expected %r" % (titles, entry["titles"]))
    messages = [row for row in rows if row and row[0] == "Messages:"]
    if len(messages) != 1 or len(messages[0]) != 2 or ";" not in messages[0][1]:
        problem(path, "the Messages: legend is not one field: %r" % messages)
    fields = [field for row in rows for field in row]
    for text in entry.get("neutralised", []):
        if text in fields:
            problem(path, "%r written as it is" % text)
        if "'" + text not in fields:
            problem(path, "%r not written as %r" % (text, "'" + text))
    if separator == ",":
        for line in raw.decode("utf-8").split("\r\n"):
            if line and not line.startswith('"'):
                problem(path, "a field left unquoted: %r" % line[:60])
                break


def check_pdf(entry):
    path = entry["path"]
    text = subprocess.run(["pdftotext", "-layout", path, "-"], check=True, capture_output=True, text=True).stdout
    for expected in entry["texts"]:
        if expected not in text:
            problem(path, "no %r in the text" % expected)
    for absent in entry.get("absent", []):
        if absent in text:
            problem(path, "%r in the text" % absent)
    pages = text.count("\f")
    if pages < entry.get("pages", 1):
        problem(path, "%d pages, expected at least %d" % (pages, entry["pages"]))
    if "page_png" in entry:
        subprocess.run(["pdftoppm", "-f", "2", "-l", "2", "-r", "60", "-png", "-singlefile", path, entry["page_png"]],
                       check=True)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        manifest = json.load(f)
    for entry in manifest:
        try:
            {"xlsx": check_xlsx, "csv": check_csv, "pdf": check_pdf}[entry["kind"]](entry)
        except Exception as error:  # a file that cannot be read at all is a problem too
            problem(entry["path"], "unreadable: %r" % error)
    for text in problems:
        print(text)
    return min(len(problems), 100)


if __name__ == "__main__":
    sys.exit(main())
