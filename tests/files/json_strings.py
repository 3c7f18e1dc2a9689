"""Python's own JSON reader on texts given as hexadecimal arguments: one line each, "read" when it takes
the text and its strings can be written as UTF-8, else "refused <line> <column>" (its place, 0 0 where
it names none). An independent reference for the strict reader's refusals inside strings."""
import json
import re
import sys

for argument in sys.argv[1:]:
    data = bytes.fromhex(argument)
    try:
        value = json.loads(data.decode("utf-8"))
        # A lone surrogate is taken by json.loads, but no UTF-8 text can hold it.
        json.dumps(value, ensure_ascii=False).encode("utf-8")
        print("read")
    except json.JSONDecodeError as error:
        print("refused %d %d" % (error.lineno, error.colno))
    except UnicodeError:
        print("refused 0 0")
