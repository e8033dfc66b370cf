#!/usr/bin/env python3
# Independent reader of data.log: 48-byte little-endian records, one line per record.
import struct
import sys

RECORD = struct.Struct("<IIIIi10HII")

data = open(sys.argv[1], "rb").read()
if len(data) % RECORD.size:
    sys.exit("torn record: %d bytes" % len(data))
for i in range(0, len(data), RECORD.size):
    print(" ".join(str(v) for v in RECORD.unpack_from(data, i)))
