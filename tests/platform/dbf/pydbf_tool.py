#!/usr/bin/python3
"""Debian's python3-dbf as an independent implementation for the table engine tests.

    pydbf_tool.py write PATH     writes the sample FoxPro table (with memo file) to PATH
    pydbf_tool.py dump PATH      prints PATH as JSON in the layout of tests/fixtures/dbf/*.expected.json
"""
import datetime
import json
import sys

import dbf

SAMPLE_STRUCTURE = ('NAME C(20); LANG C(254); GANZ N(5,0); BETRAG N(8,2); WERT F(10,3); '
                    'DATUM D; OK L; NOTIZ M')

SAMPLE_RECORDS = [
    ('Müller ß €', 'Länge ' * 42 + 'L!', -1234, -3.5, 1.25, datetime.date(2001, 2, 3), True,
     'Notenübersicht „Zitat“ Straße\r\nzweite Zeile é'),
    ('', '', None, None, None, None, None, ''),
    ('Zähler', 'kurz', 0, 0.0, 0.0, datetime.date(1999, 12, 31), False, 'x' * 700),
    ('gelöscht', 'weg', 5, 1.11, 2.5, datetime.date(2024, 2, 29), True, 'gelöschte Notiz'),
    ('Ölmühle', 'ÄÖÜäöüß', 99999, 99999.99, -0.125, datetime.date(1900, 1, 1), False, 'kurz €'),
]
DELETED = {3}


def write(path):
    table = dbf.Table(path, SAMPLE_STRUCTURE, dbf_type='fp', codepage='cp1252')
    table.open(dbf.READ_WRITE)
    for i, values in enumerate(SAMPLE_RECORDS):
        table.append(values)
        if i in DELETED:
            dbf.delete(table[-1])
    table.close()


def plain(value, field_type):
    if value is None:
        return None
    if isinstance(value, str):
        return value if field_type == 'M' else value.rstrip(' ')
    if isinstance(value, bool):
        return value
    if isinstance(value, datetime.datetime):
        return value.strftime('%Y-%m-%dT%H:%M:%S')
    if isinstance(value, datetime.date):
        return value.strftime('%Y-%m-%d')
    if isinstance(value, (int, float)):
        return value
    return str(value)


def dump(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    fields = []
    types = {}
    for name in table.field_names:
        info = table.field_info(name)
        field_type = chr(info[0]) if isinstance(info[0], int) else str(info[0])
        fields.append([name.upper(), field_type, info[1], info[2]])
        types[name] = field_type
    records = []
    for record in table:
        values = {name.upper(): plain(record[name], types[name]) for name in table.field_names}
        records.append({'deleted': bool(dbf.is_deleted(record)), 'values': values})
    table.close()
    json.dump({'fields': fields, 'records': records}, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    {'write': write, 'dump': dump}[sys.argv[1]](sys.argv[2])
