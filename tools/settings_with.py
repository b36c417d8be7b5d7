#!/usr/bin/env python3
"""Writes a settings file: the built-in default record with some fields replaced.

    tools/settings_with.py OUT FIELD=VALUE ...

FIELD is the field's number (1 to 52); VALUE is text for text and number fields, a decimal byte
for byte fields. Example: tools/settings_with.py VuntScreenSaver.ini 42=/photos 43=1
"""
import os
import sys

# The encoding of fields 1 to 52: T text, N number (as text), B byte.
KINDS = "TTTNNNNBBTTTTTTBBBBNNNNBBBBBBBBBBBBBBBBNBTNBBBBBBBBB"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    record = open(os.path.join(here, "..", "resources", "text-124.bin"), "rb").read()
    fields, p = [], 0
    for kind in KINDS:
        n = 1 if kind == "B" else 1 + record[p]
        fields.append(record[p:p + n])
        p += n
    for arg in sys.argv[2:]:
        number, value = arg.split("=", 1)
        i = int(number) - 1
        if KINDS[i] == "B":
            fields[i] = bytes([int(value) & 0xFF])
        else:
            text = value.encode()
            if len(text) > 255:
                sys.exit("field %s: longer than 255 bytes" % number)
            fields[i] = bytes([len(text)]) + text
    with open(sys.argv[1], "wb") as out:
        out.write(b"".join(fields))


if __name__ == "__main__":
    main()
