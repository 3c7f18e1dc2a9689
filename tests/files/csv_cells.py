# Reads a CSV the program wrote with Python's csv module, as a spreadsheet splits it into cells, and
# reports on a name from outside (argv[2]) and a piece of it (argv[3]). argv[4], when given, is the
# separator the spreadsheet splits at: "comma" (the default), "semicolon" or "tab", as spreadsheets set
# up for many locales read a CSV. A comment line (its first cell starting with "#") holds the name
# made plain, its control bytes blanks, and is counted whole, as its cells put back together: a
# spreadsheet may split it, a reader of comments skips it. It prints
#   "comment: <line>" for each comment line holding the piece, its cells put back together,
#   "whole: N"     cells holding the whole name (comment lines: times the line holds it),
#   "pieces: N"    cells holding the piece but not the whole name (the name was split),
#   "joined: N"    times the name appears in the lines put back together from their cells with the
#                  separator: the text is all there, even where a reading split it over cells,
#   "formulas: N"  cells a spreadsheet would run as a formula: starting with =, +, -, @, a tab or a
#                  carriage return, numbers excepted ("-2000000.000000" is a number),
# then each formula cell on a line of its own. Before counting, the marks the writer puts in a text
# so that no reading starts a formula are taken out: a "'" at the start of a cell, or after a ";", a
# tab, CR or LF (in a comment line, after a "," or ";"), that a formula character or a double quote
# follows.
import sys, csv

path, name, piece = sys.argv[1], sys.argv[2], sys.argv[3]
separator = {"comma": ",", "semicolon": ";", "tab": "\t"}[sys.argv[4] if len(sys.argv) > 4 else "comma"]
rows = list(csv.reader(open(path, newline="", encoding="utf-8"), delimiter=separator))
FORMULA_START = ("=", "+", "-", "@", "\t", "\r")


def is_number(cell):
    try:
        float(cell)
        return True
    except ValueError:
        return False


def unmarked(text, ends=";\t\r\n"):
    kept = []
    for i, c in enumerate(text):
        follows_end = i == 0 or text[i - 1] in ends
        before_formula = i + 1 < len(text) and (text[i + 1] in FORMULA_START or text[i + 1] == '"')
        if c == "'" and follows_end and before_formula:
            continue
        kept.append(c)
    return "".join(kept)


def plain(text):
    return "".join(" " if ord(c) < 32 or ord(c) == 127 else c for c in text)


whole = pieces = joined = 0
formulas = []
for row in rows:
    if row and row[0].startswith("#"):
        line = separator.join(unmarked(cell, ",;") for cell in row)
        if piece in line:
            print("comment: %s" % line)
        whole += line.count(plain(name))
        joined += line.count(plain(name))
        formulas += [raw for raw in row if raw[:1] in FORMULA_START and not is_number(raw)]
        continue
    cells = [unmarked(cell) for cell in row]
    for raw, cell in zip(row, cells):
        if name in cell:
            whole += 1
        elif piece in cell:
            pieces += 1
        if raw[:1] in FORMULA_START and not is_number(raw):
            formulas.append(raw)
    line = separator.join(cells)
    if separator != ",":
        # Quotes that are not a cell's first character mean nothing to these readings: the doubled
        # quotes of a quoted cell that is not first on its line stay doubled.
        line = line.replace('""', '"')
    joined += line.count(name)
print("whole: %d" % whole)
print("pieces: %d" % pieces)
print("joined: %d" % joined)
print("formulas: %d" % len(formulas))
for cell in formulas:
    print(cell)
