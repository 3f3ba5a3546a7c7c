#!/usr/bin/env python3
"""Writes the C name tables of one data language from the tables in data/names.

Each table file is tab-separated UTF-8 with a header line "code EN DE FR ES CS
PT RU"; an empty cell falls back to the English name. The codes:

  countries.tsv, countries_own.tsv   two ISO letters ("DE"); the second file
                                     (our own names: world, unknown, historic
                                     codes) adds to and overrides the first
  regions.tsv                        a world-region id (0..255)
  nace.tsv                           division[.group[class]] ("15", "15.1",
                                     "15.11", "2.01" for a class directly
                                     below its division)
  snap.tsv                           level ids joined by "." ("4", "4.5",
                                     "4.5.25")

Usage: gen_name_library.py --language DE --data-dir data/names --output out.c
"""

import argparse
import csv
import re
import sys

COUNTRY_TABLES = ("countries.tsv", "countries_own.tsv")


class TableError(Exception):
    pass


def read_table(path, language, parse_code):
    """Maps each parsed code to its name in `language` (English when the cell is empty)."""
    names = {}
    with open(path, encoding="utf-8", newline="") as f:
        rows = csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE)
        header = next(rows, None)
        if not header or header[0] != "code" or "EN" not in header:
            raise TableError(f"{path}: header must start with 'code' and name the column EN")
        if language not in header:
            raise TableError(f"{path}: no column for language {language}")
        en, col = header.index("EN"), header.index(language)
        for line, row in enumerate(rows, start=2):
            if not row or not row[0].strip():
                continue
            if len(row) != len(header):
                raise TableError(f"{path}, line {line}: {len(row)} columns, expected {len(header)}")
            try:
                code = parse_code(row[0].strip())
            except ValueError as e:
                raise TableError(f"{path}, line {line}: {e}") from None
            if code in names:
                raise TableError(f"{path}, line {line}: code {row[0]} appears twice")
            text = row[col].strip() or row[en].strip()
            if not text:
                raise TableError(f"{path}, line {line}: code {row[0]} has no English name")
            names[code] = text
    return names


def country_code(text):
    if not re.fullmatch(r"[A-Z]{2}", text):
        raise ValueError(f"country code {text!r} is not two capital letters")
    return (ord(text[0]) - 64) * 30 + 1070 + (ord(text[1]) - 64)


def region_code(text):
    value = int(text)
    if not 0 <= value <= 255:
        raise ValueError(f"region id {text} outside 0..255")
    return value


def nace_code(text):
    m = re.fullmatch(r"(\d{1,3})(?:\.(\d)(\d)?)?", text)
    if not m:
        raise ValueError(f"NACE code {text!r} is not of the form 15, 15.1 or 15.11")
    division, group, klass = int(m.group(1)), int(m.group(2) or 0), int(m.group(3) or 0)
    if division > 255:
        raise ValueError(f"NACE division {division} above 255")
    return division << 16 | group << 8 | klass


def snap_code(text):
    parts = text.split(".")
    if not 1 <= len(parts) <= 3 or not all(re.fullmatch(r"\d{1,3}", p) for p in parts):
        raise ValueError(f"SNAP code {text!r} is not of the form 4, 4.5 or 4.5.25")
    ids = [int(p) for p in parts] + [0] * (3 - len(parts))
    if any(i > 255 for i in ids):
        raise ValueError(f"SNAP id above 255 in {text}")
    return ids[0] << 16 | ids[1] << 8 | ids[2]


def c_literal(text):
    """A C11 UTF-16 string literal; everything outside printable ASCII as universal character names."""
    out = ['u"']
    for ch in text:
        cp = ord(ch)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= cp < 0x7F:
            out.append(ch)
        elif cp < 0xA0:
            raise TableError(f"control character U+{cp:04X} in name {text!r}")
        elif cp <= 0xFFFF:
            out.append(f"\\u{cp:04X}")
        else:
            out.append(f"\\U{cp:08X}")
    out.append('"')
    return "".join(out)


def c_table(name, names):
    lines = [f"const struct TNameEntry {name}[] = {{"]
    for code in sorted(names):
        lines.append(f"  {{{code}, {c_literal(names[code])}}},")
    lines.append("};")
    lines.append(f"const size_t {name}Count = sizeof({name}) / sizeof({name}[0]);")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description="Writes the C name tables of one data language.")
    parser.add_argument("--language", required=True)
    parser.add_argument("--data-dir", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    lang = args.language.upper()
    try:
        countries = {}
        for table in COUNTRY_TABLES:
            countries.update(read_table(f"{args.data_dir}/{table}", lang, country_code))
        tables = [
            ("kCountryNames", countries),
            ("kRegionNames", read_table(f"{args.data_dir}/regions.tsv", lang, region_code)),
            ("kNaceNames", read_table(f"{args.data_dir}/nace.tsv", lang, nace_code)),
            ("kSnapNames", read_table(f"{args.data_dir}/snap.tsv", lang, snap_code)),
        ]
        body = "\n\n".join(c_table(name, names) for name, names in tables)
    except (OSError, TableError) as e:
        sys.exit(f"gen_name_library: {e}")
    with open(args.output, "w", encoding="ascii") as f:
        f.write(f"/* Name tables of the data language {lang}, generated by tools/gen_name_library.py\n"
                " * from data/names; do not edit. Each table is sorted by its key. */\n"
                '#include "name_tables.h"\n\n' + body + "\n")


if __name__ == "__main__":
    main()
