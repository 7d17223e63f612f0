#!/usr/bin/python3
"""Independent readers and writers of spreadsheet files for the exchange
tests: openpyxl for .xlsx, odfpy for .ods, Python's csv module for CSV.
Run by Debian's own /usr/bin/python3, where python3-openpyxl and
python3-odf install.

  read-xlsx FILE             the active sheet as JSON: title, and rows of cells
                             [kind, value] (kind "int", "float", "str", "none";
                             floats as repr, which reads back exactly)
  read-csv FILE ENCODING SEP the records as JSON lists of strings
  make-xlsx OUT | make-ods OUT | make-csv OUT ENCODING
                             the foreign sheet the import tests expect
  zip OUT SPEC               a zip file of the members SPEC (a JSON file)
                             gives as {name: text}, for hand-made packages
"""

import csv
import json
import sys

# The foreign sheet: columns in another order than the table's
# (Idx, Name, Price, Note), one column the table lacks ("Colour"), a name
# in other letter case, 100.0 for an INTEGER column, a quoted line break,
# the separator and quotes inside a text, an integer past 2^53, an empty
# cell.
HEADER = ["Price", "Colour", "NAME", "idx", "Note"]
ROWS = [
    [100.0, "红", "屠龙刀", 1, "第一行\n第二行"],
    [7, "蓝", '木剑,"旧"', 9007199254740993, None],
]


def excel_text(text):
    """Texts as a spreadsheet program shows them: "_xHHHH_" is the character
    of that code (openpyxl leaves the escapes as they are)."""
    import re
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def cell_json(value):
    if value is None:
        return ["none", None]
    if isinstance(value, bool):
        return ["int", int(value)]
    if isinstance(value, int):
        return ["int", value]
    if isinstance(value, float):
        return ["float", repr(value)]
    return ["str", excel_text(str(value))]


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.active
    rows = [[cell_json(v) for v in row] for row in sheet.iter_rows(values_only=True)]
    print(json.dumps({"title": sheet.title, "rows": rows}, ensure_ascii=False))


def read_csv(path, encoding, separator):
    python_encoding = "utf-8-sig" if encoding == "utf-8" else "gbk"
    with open(path, newline="", encoding=python_encoding) as f:
        print(json.dumps(list(csv.reader(f, delimiter=separator)), ensure_ascii=False))


def make_xlsx(path):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "物品"
    sheet.append(HEADER)
    for row in ROWS:
        # A workbook's numbers are doubles: an integer past 2^53 goes in as
        # its text, which is how the exporter writes one too.
        sheet.append([str(v) if isinstance(v, int) and abs(v) > 2**53 else v for v in row])
    book.save(path)


def make_ods(path):
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.table import Table, TableRow, TableCell
    from odf.text import P
    doc = OpenDocumentSpreadsheet()
    table = Table(name="物品")
    for row in [HEADER] + ROWS:
        tr = TableRow()
        for value in row:
            if value is None:
                tc = TableCell()
            elif isinstance(value, (int, float)):
                tc = TableCell(valuetype="float", value=repr(value) if isinstance(value, float) else str(value))
                tc.addElement(P(text=str(value)))
            else:
                tc = TableCell(valuetype="string")
                # A line break becomes a second paragraph, as office programs write it.
                for paragraph in value.split("\n"):
                    tc.addElement(P(text=paragraph))
            tr.addElement(tc)
        table.addElement(tr)
    # The empty rows an office program writes after the data, as one repeated row.
    table.addElement(TableRow(numberrowsrepeated=1048570))
    doc.spreadsheet.addElement(table)
    doc.save(path)


def make_csv(path, encoding):
    python_encoding = "utf-8-sig" if encoding == "utf-8" else "gbk"
    with open(path, "w", newline="", encoding=python_encoding) as f:
        writer = csv.writer(f)
        writer.writerow(HEADER)
        for row in ROWS:
            writer.writerow(["" if v is None else v for v in row])


def make_zip(path, spec):
    import zipfile
    with open(spec, encoding="utf-8") as f:
        members = json.load(f)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in members.items():
            z.writestr(name, text.encode("utf-8"))


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "read-xlsx":
        read_xlsx(*args)
    elif command == "read-csv":
        read_csv(*args)
    elif command == "make-xlsx":
        make_xlsx(*args)
    elif command == "make-ods":
        make_ods(*args)
    elif command == "make-csv":
        make_csv(*args)
    elif command == "zip":
        make_zip(*args)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
