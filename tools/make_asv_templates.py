#!/usr/bin/env python3
"""Writes the two templates of the ASV-BW import into resources/000:
Ex_Definition.dbf (the fields of the work table) and ASV_Schueler.E2S (the
known column headings with their target field and conversion letter).

Both are plain dBASE tables without memo or index. The headings are those
our own test workbooks use; a school whose export names a column otherwise
changes the heading in ASV_Schueler.E2S (see the README).

Run from the repository root: python3 tools/make_asv_templates.py
"""
import os
import struct
import sys

# QV_NAME, E_TYP, E_LENGTH, DEZIMALE. Fields that reach the candidates file
# carry its names and types.
DEFINITION = [
    ("KLASSE", "C", 14, 0),
    ("ZUNAME_S", "C", 30, 0),
    ("VORNAME_S", "C", 30, 0),
    ("VORNAMEN_S", "C", 240, 0),
    ("GEB_DATUM", "D", 8, 0),
    ("GEBURTSTAG", "C", 10, 0),
    ("GEBURTSORT", "C", 30, 0),
    ("GESCHLECHT", "C", 1, 0),
    ("SEX", "N", 1, 0),
    ("REL_UNTER", "C", 10, 0),
    ("RELUNTER", "C", 8, 0),
    ("RELUNT_ID", "N", 8, 0),
    ("SPRACHE1", "C", 20, 0),
    ("FR_SPR1_ID", "N", 8, 0),
    ("ID_KLASSE", "N", 8, 0),
    ("EMAIL_S", "C", 100, 0),
    ("SPRACHE2", "C", 20, 0),
    ("KL_LEHRER", "C", 30, 0),
    ("BEMERKUNG", "M", 10, 0),
]

# EX_FELD (heading), ANZEIGE, QV_FELD, QV_TYP. A heading with an empty
# target is known but not taken over.
ASSIGNMENT = [
    ("Klasse", "Klasse", "KLASSE", "C"),
    ("Familienname", "Zuname", "ZUNAME_S", "C"),
    ("Rufname", "Vorname", "VORNAME_S", "C"),
    ("Vornamen", "Alle Vornamen", "VORNAMEN_S", "C"),
    ("Geburtsdatum", "Geburtsdatum", "GEB_DATUM", "D"),
    ("Geburtsort", "Geburtsort", "GEBURTSORT", "C"),
    ("Geschlecht", "Geschlecht", "GESCHLECHT", "C"),
    ("Religionsunterricht", "Religionsunterricht", "REL_UNTER", "C"),
    ("1. Fremdsprache", "1. Fremdsprache", "SPRACHE1", "C"),
    ("E-Mail", "E-Mail", "EMAIL_S", "C"),
    ("2. Fremdsprache", "2. Fremdsprache", "SPRACHE2", "C"),
    ("Klassenleitung", "Klassenlehrer", "KL_LEHRER", "C"),
    ("Bemerkungen", "Bemerkungen", "BEMERKUNG", "M"),
    ("Staatsangehörigkeit", "Staatsangehörigkeit", "", ""),
    ("Schülernummer", "Schülernummer", "", ""),
]


def write_dbf(path, fields, rows):
    """fields: (name, type, width, decimals); rows: tuples of Python values."""
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    # A fixed date keeps the files the same on every run.
    out = bytearray(struct.pack("<BBBBIHH", 0x03, 126, 1, 1, len(rows), header_length, record_length))
    out += bytes(17) + b"\x03" + bytes(2)  # language driver: Windows-1252
    for name, ftype, width, decimals in fields:
        out += name.encode("ascii").ljust(11, b"\0") + ftype.encode("ascii") + bytes(4)
        out += bytes([width, decimals]) + bytes(14)
    out += b"\x0d"
    for row in rows:
        out += b" "
        for (name, ftype, width, decimals), value in zip(fields, row):
            if ftype == "C":
                data = value.encode("cp1252")[:width].ljust(width, b" ")
            elif ftype == "N":
                data = (("%.*f" % (decimals, value)) if decimals else str(int(value))).encode("ascii").rjust(width, b" ")
            elif ftype == "L":
                data = b"T" if value else b"F"
            else:
                raise ValueError(ftype)
            assert len(data) == width
            out += data
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "000")
    write_dbf(os.path.join(root, "Ex_Definition.dbf"),
              [("QV_NAME", "C", 10, 0), ("E_TYP", "C", 1, 0), ("E_LENGTH", "N", 3, 0), ("DEZIMALE", "N", 2, 0),
               ("BENUTZT", "L", 1, 0)],
              [(n, t, w, d, False) for n, t, w, d in DEFINITION])
    write_dbf(os.path.join(root, "ASV_Schueler.E2S"),
              [("EX_FELD", "C", 50, 0), ("ANZEIGE", "C", 50, 0), ("QV_FELD", "C", 10, 0), ("QV_TYP", "C", 1, 0),
               ("DUMMY", "C", 10, 0), ("POS1", "N", 3, 0), ("POS2", "N", 3, 0)],
              [(h, a, q, t, "", 0, 0) for h, a, q, t in ASSIGNMENT])


if __name__ == "__main__":
    main()
