#!/usr/bin/env python3
"""Extracts the country names of the name libraries from Debian's iso-codes.

Reads the ISO 3166-1 list and its gettext translations (domain iso_3166-1,
keyed by the English name) and writes one row per country: the two letters,
then the name in every data language. The output is committed, so that the
build does not depend on the installed iso-codes version; run this again by
hand to take up a newer release:

    tools/extract_country_names.py > data/names/countries.tsv

The common name ("Bolivia") is preferred to the formal one ("Bolivia,
Plurinational State of") wherever iso-codes has one and a translation of it.
"""

import argparse
import gettext
import json
import sys

LANGUAGES = ["EN", "DE", "FR", "ES", "CS", "PT", "RU"]


def translator(locale_dir, language):
    """A function answering the translation of a text, or None when the catalogue lacks it."""
    if language == "EN":
        return lambda text: text
    catalogue = gettext.translation("iso_3166-1", localedir=locale_dir,
                                    languages=[language.lower()])
    # gettext answers an untranslated text unchanged; the catalogue tells the
    # difference from a translation that happens to be spelt the same.
    known = {key for key in catalogue._catalog if isinstance(key, str)}
    return lambda text: catalogue.gettext(text) if text in known else None


def display_name(entry, translate):
    """The translated common name when there is one, else the translated name."""
    for key in ("common_name", "name"):
        text = entry.get(key)
        if text and translate(text) is not None:
            return translate(text)
    return entry["name"]


def clean(text):
    if "\t" in text or "\n" in text:
        raise ValueError(f"tab or line break in name {text!r}")
    return text.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iso-json", default="/usr/share/iso-codes/json/iso_3166-1.json")
    parser.add_argument("--locale-dir", default="/usr/share/locale")
    args = parser.parse_args()

    with open(args.iso_json, encoding="utf-8") as f:
        entries = json.load(f)["3166-1"]
    translators = {lang: translator(args.locale_dir, lang) for lang in LANGUAGES}

    out = sys.stdout
    out.write("code\t" + "\t".join(LANGUAGES) + "\n")
    for entry in sorted(entries, key=lambda e: e["alpha_2"]):
        names = [clean(display_name(entry, translators[lang])) for lang in LANGUAGES]
        out.write(entry["alpha_2"] + "\t" + "\t".join(names) + "\n")


if __name__ == "__main__":
    main()
