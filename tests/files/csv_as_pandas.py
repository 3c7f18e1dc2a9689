# Reads a CSV the program wrote as pandas.read_csv(path, comment="#") does (its C tokenizer, written
# out here so that the tests need no pandas): a line that starts with "#" is skipped, a "#" outside
# quotes ends its line's record there, quoted cells (doubled quotes inside) may hold commas and line
# breaks, blank lines are skipped. It prints
#   "columns: N"       the header's cells,
#   "rows: N"          the records after it,
#   "widths: same"     when every record has the header's cells, else "widths: " and each record's,
# then the first cell of each record after the header, as JSON, one a line. (Checked against pandas
# 3.1 on the files the tests write.)
import json
import sys


def records(text, delimiter=",", quote='"', comment="#"):
    found, record, cell = [], [], []
    state = "record"
    i = 0
    while i <= len(text):
        c = text[i] if i < len(text) else "\n"  # the text ends as a line does
        i += 1
        if state == "quoted":  # a quoted cell keeps its line breaks as they are, CR LF included
            if c == quote:
                state = "quote in quoted"
            else:
                cell.append(c)
            continue
        if c == "\r":
            if i < len(text) and text[i] == "\n":
                continue  # CR LF is one line end: the LF ends it
            c = "\n"
        if state == "comment":
            if c == "\n":
                if record:
                    found.append(record)
                record, state = [], "record"
            continue
        if state in ("record", "field start"):
            if state == "record" and c == "\n":
                continue  # a blank line
            if state == "record" and c == comment:
                state = "comment"
                continue
            if c == quote:
                state = "quoted"
            elif c == delimiter:
                record.append("")
                state = "field start"
            elif c == "\n":
                record.append("")
                found.append(record)
                record, state = [], "record"
            elif c == comment:
                record.append("")
                state = "comment"
            else:
                cell, state = [c], "field"
            continue
        if state == "quote in quoted" and c == quote:
            cell.append(quote)
            state = "quoted"
            continue
        # In an unquoted cell, or just after a quoted cell's closing quote.
        if c == delimiter:
            record.append("".join(cell))
            cell, state = [], "field start"
        elif c == "\n":
            record.append("".join(cell))
            found.append(record)
            cell, record, state = [], [], "record"
        elif c == comment:
            record.append("".join(cell))
            cell, state = [], "comment"
        else:
            cell.append(c)
            state = "field"
    return found


text = open(sys.argv[1], encoding="utf-8", newline="").read()
read = records(text)
header, rows = read[0], read[1:]
print("columns: %d" % len(header))
print("rows: %d" % len(rows))
widths = [len(row) for row in rows]
print("widths: same" if all(w == len(header) for w in widths) else "widths: %s" % widths)
for row in rows:
    print(json.dumps(row[0]))
