#!/usr/bin/env python3
"""Independent readers of the report files for the report tests.

  report_readers.py check MODULE...      exit 0 when every module is importable
  report_readers.py xlsx FILE            JSON of sheets, cells and pictures, read by openpyxl
  report_readers.py csv FILE SEPARATOR   JSON list of rows, read by Python's csv module
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform"))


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
    if command == "csv":
        import csv
        separator = "\t" if sys.argv[3] == "tab" else sys.argv[3]
        with open(sys.argv[2], newline="", encoding="utf-8") as f:
            print(json.dumps(list(csv.reader(f, delimiter=separator, quotechar='"'))))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
