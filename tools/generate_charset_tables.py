#!/usr/bin/env python3
"""Generates library/io/streams/YCharsetTables.cpp, the names and upper-half tables of the 28 single-byte
character sets that the text codecs read and write.

Source: the single-byte codecs of Python's standard library (the codecs module), which are
generated from the Unicode Consortium's and the vendors' published mapping files. Each set is
decoded byte by byte for 0x80 to 0xFF; a byte that the codec refuses (a position the set leaves
undefined) becomes U+FFFD. Bytes below 0x80 are ASCII in every set and are not tabled.

Which Python codec stands for each set, and why:
  KOI8-R                 koi8_r      RFC 1489.
  KOI8-U (KOI8-RU)       koi8_u      RFC 2319. KOI8-RU is only an alias here; Python has no
                                     separate KOI8-RU table, and the first name is KOI8-U.
  ISO-8859-2 ... -16     iso8859_N   ISO/IEC 8859 part N; 0x80..0x9F are the C1 controls
                                     U+0080..U+009F, undefined positions of parts 3, 6, 7 and 8
                                     give U+FFFD. ISO-8859-6-I and ISO 8859-8-I are the same
                                     byte tables as parts 6 and 8. Two parts are tabled in an
                                     edition other than Python's (see OVERRIDES):
                                     ISO-8859-7 as of 1987, without the euro sign (0xA4), the
                                     drachma sign (0xA5) and the ypogegrammeni (0xAA) that the
                                     2003 edition added; ISO-8859-8 with 0xAF as the overline
                                     U+203E of the 1988 edition and without the direction marks
                                     LRM and RLM (0xFD, 0xFE) added in 1999.
  IBM850                 cp850       IBM/Microsoft code page 850.
  IBM874                 cp874       Python's only Thai DOS/Windows table (Microsoft's CP874):
                                     the Thai letters 0xA1..0xFB agree with IBM's 874 and TIS-620;
                                     0x80 is the euro sign and 0x85, 0x91..0x97 are punctuation.
  IBM866                 cp866       IBM/Microsoft code page 866.
  windows-1250 ... 1258  cp1250..    Microsoft's published tables; undefined positions such as
                                     0x81 in windows-1252 give U+FFFD.
  Apple Roman            mac_roman   Apple's ROMAN.TXT (0xDB is the euro sign, 0xF0 the Apple
                                     logo U+F8FF of the private use area).
  roman8 (hp-roman8)     hp_roman8   HP Roman-8, except that 0x80..0x9F, which the codec passes
                                     through as the C1 controls, are tabled as U+FFFD: the set
                                     defines no characters there.

"ISO-8859-1" is an alias of windows-1252 (as web browsers treat it), so Latin-1 documents that
use the windows-1252 punctuation in 0x80..0x9F read correctly.

Usage: python3 tools/generate_charset_tables.py [output path]
"""

import codecs
import os
import sys

# (Python codec, alias names in registration order; the first is the codec's own name)
CHARSETS = [
    ("koi8_r", ["KOI8-R"]),
    ("koi8_u", ["KOI8-U", "KOI8-RU"]),
    ("iso8859_2", ["ISO-8859-2", "latin2", "iso-ir-101"]),
    ("iso8859_3", ["ISO-8859-3", "latin3", "iso-ir-109"]),
    ("iso8859_4", ["ISO-8859-4", "latin4", "iso-ir-110"]),
    ("iso8859_5", ["ISO-8859-5", "cyrillic", "iso-ir-144"]),
    ("iso8859_6", ["ISO-8859-6", "ISO-8859-6-I", "ECMA-114", "ASMO-708", "arabic", "iso-ir-127"]),
    ("iso8859_7", ["ISO-8859-7", "ECMA-118", "greek", "iso-ir-126"]),
    ("iso8859_8", ["ISO-8859-8", "ISO 8859-8-I", "iso-ir-138", "hebrew"]),
    ("iso8859_9", ["ISO-8859-9", "iso-ir-148", "latin5"]),
    ("iso8859_10", ["ISO-8859-10", "iso-ir-157", "latin6", "ISO-8859-10:1992"]),
    ("iso8859_13", ["ISO-8859-13"]),
    ("iso8859_14", ["ISO-8859-14", "iso-ir-199", "latin8", "iso-celtic"]),
    ("iso8859_16", ["ISO-8859-16", "iso-ir-226", "latin10"]),
    ("cp850", ["IBM850", "CP850"]),
    ("cp874", ["IBM874", "CP874"]),
    ("cp866", ["IBM866", "CP866"]),
    ("cp1250", ["windows-1250", "CP1250"]),
    ("cp1251", ["windows-1251", "CP1251"]),
    ("cp1252", ["windows-1252", "CP1252", "ISO-8859-1"]),
    ("cp1253", ["windows-1253", "CP1253"]),
    ("cp1254", ["windows-1254", "CP1254"]),
    ("cp1255", ["windows-1255", "CP1255"]),
    ("cp1256", ["windows-1256", "CP1256"]),
    ("cp1257", ["windows-1257", "CP1257"]),
    ("cp1258", ["windows-1258", "CP1258"]),
    ("mac_roman", ["Apple Roman"]),
    ("hp_roman8", ["roman8", "hp-roman8"]),
]

UNDEFINED = 0xFFFD
MAX_NAMES = 7

# Positions where the tabled edition of a set differs from Python's codec: {codec: {byte: code}}.
OVERRIDES = {
    "iso8859_7": {0xA4: UNDEFINED, 0xA5: UNDEFINED, 0xAA: UNDEFINED},
    "iso8859_8": {0xAF: 0x203E, 0xFD: UNDEFINED, 0xFE: UNDEFINED},
}


def upper_half(codec):
    table = []
    for byte in range(0x80, 0x100):
        try:
            text = bytes([byte]).decode(codec)
        except UnicodeDecodeError:
            table.append(UNDEFINED)
            continue
        if len(text) != 1 or ord(text) > 0xFFFF:
            raise SystemExit(f"{codec}: byte 0x{byte:02X} does not decode to one BMP character")
        table.append(ord(text))
    if codec == "hp_roman8":
        table[0x00:0x20] = [UNDEFINED] * 0x20
    for byte, code in OVERRIDES.get(codec, {}).items():
        table[byte - 0x80] = code
    return table


def check(tables):
    seen = set()
    for codec, names in CHARSETS:
        if len(names) > MAX_NAMES:
            raise SystemExit(f"{codec}: more than {MAX_NAMES} names")
        for name in names:
            key = name.lower()
            if key in seen:
                raise SystemExit(f"name {name} is used twice")
            seen.add(key)
    for (codec, _), table in zip(CHARSETS, tables):
        defined = [c for c in table if c != UNDEFINED]
        if len(defined) != len(set(defined)):
            raise SystemExit(f"{codec}: a character appears at two bytes")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_output = os.path.join(here, "..", "library", "io", "streams", "YCharsetTables.cpp")
    output = sys.argv[1] if len(sys.argv) > 1 else default_output
    tables = [upper_half(codec) for codec, _ in CHARSETS]
    check(tables)

    lines = [
        "// Generated by tools/generate_charset_tables.py from the single-byte codecs of Python's",
        "// standard library, with the editions of ISO-8859-7 and ISO-8859-8 given there. Do not",
        "// edit by hand; run the script again instead.",
        "",
        '#include "io/streams/YCharsetTables.h"',
        "",
        "namespace corvale",
        "{",
        "",
        f"static_assert(kCharsetCount == {len(CHARSETS)});",
        "",
        "const YCharsetTable kCharsetTables[kCharsetCount] = {",
    ]
    for (codec, names), table in zip(CHARSETS, tables):
        quoted = ", ".join(f'"{name}"' for name in names)
        lines.append(f"    // {names[0]} (Python codec {codecs.lookup(codec).name})")
        lines.append("    {")
        lines.append(f"        {{{quoted}, nullptr}},")
        lines.append("        {")
        for row in range(0, 128, 8):
            cells = ", ".join(f"0x{c:04X}" for c in table[row : row + 8])
            lines.append(f"            {cells},")
        lines.append("        },")
        lines.append("    },")
    lines += ["};", "", "} // namespace corvale", ""]

    with open(output, "w", encoding="ascii", newline="\n") as handle:
        handle.write("\n".join(lines))


if __name__ == "__main__":
    main()
