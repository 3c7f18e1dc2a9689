# Reads a telemetry CSV with Python's csv module and prints "body|Run N|rows" for each stretch of rows
# of one body and run with increasing times (a run starts its clock again at 0).
# With an ephemeris and a scratch folder as well, the python-oem package reads each of the ephemeris's
# segments as a message of its own (it holds a message to one object over consecutive times, which two
# runs of the same clock are not): each must read whole and hold as many states as its CSV stretch.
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
if len(sys.argv) > 3:
    from oem import OrbitEphemerisMessage
    text = open(sys.argv[2]).read()
    head, *segments = text.split("\nMETA_START\n")
    for k, segment in enumerate(segments):
        single = sys.argv[3] + "/segment%d.oem" % k
        open(single, "w").write(head + "\nMETA_START\n" + segment)
        read = OrbitEphemerisMessage.open(single)
        assert len(read.segments) == 1 and len(list(read.segments[0].states)) == groups[k][1], (k, groups[k])
