# Reads a telemetry CSV with Python's csv module and prints "body|Run N|rows" for each stretch of rows
# of one body and run with increasing times (a run starts its clock again at 0).
# With an ephemeris as well, the python-oem package reads it whole, as any user of the file would, and
# the script prints "OEM body|states" for each of its segments.
import sys, csv
rows = list(csv.DictReader(l for l in open(sys.argv[1], newline="") if not l.startswith(("#", "\"#"))))
groups = []
for row in rows:
    key = (row["body_name"], row["run"])
    t = float(row["time_s"])
    if groups and groups[-1][0] == key and t > groups[-1][2]:
        groups[-1][1] += 1
        groups[-1][2] = t
    else:
        groups.append([key, 1, t])
for (body, run), count, _ in groups:
    print("%s|Run %s|%d" % (body, run, count))
if len(sys.argv) > 2:
    from oem import OrbitEphemerisMessage
    message = OrbitEphemerisMessage.open(sys.argv[2])
    for segment in message.segments:
        print("OEM %s|%d" % (segment.metadata["OBJECT_NAME"], len(list(segment.states))))
