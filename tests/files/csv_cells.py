# Reads a CSV the program wrote with Python's csv module, as a spreadsheet splits it into cells, and
# reports on a name from outside (argv[2]) and a piece of it (argv[3]):
#   "comment: <cells> <first cell>" for each comment line ("#...") holding the piece,
#   "whole: N"     cells holding the whole name,
#   "pieces: N"    cells holding the piece but not the whole name (the name was split),
#   "formulas: N"  cells a spreadsheet would run as a formula: starting with =, +, -, @, a tab or a
#                  carriage return, numbers excepted ("-2000000.000000" is a number),
# then each formula cell on a line of its own.
import sys, csv

path, name, piece = sys.argv[1], sys.argv[2], sys.argv[3]
rows = list(csv.reader(open(path, newline="", encoding="utf-8")))
whole = pieces = 0
formulas = []


def is_number(cell):
    try:
        float(cell)
        return True
    except ValueError:
        return False


for row in rows:
    if row and row[0].startswith("#") and any(piece in cell for cell in row):
        print("comment: %d %s" % (len(row), row[0]))
    for cell in row:
        if name in cell:
            whole += 1
        elif piece in cell:
            pieces += 1
        if cell[:1] in ("=", "+", "-", "@", "\t", "\r") and not is_number(cell):
            formulas.append(cell)
print("whole: %d" % whole)
print("pieces: %d" % pieces)
print("formulas: %d" % len(formulas))
for cell in formulas:
    print(cell)
