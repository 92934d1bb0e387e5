#!/usr/bin/env python3
"""Writes network/formats/system_formats.json from a markdown text holding the
item tables of the system message formats.

Usage: extract_formats.py <markdown text> [<output .json>] --sections <a>-<b>,<c>,...

The text is divided into sections by headings "# <word> <number>: <title>";
only the sections named by --sections (numbers and ranges of numbers) are read.
Inside them, a paragraph that starts with "Type <n> `Name`" or "Types <n>
`Name`, <m> `Name` and <k> `Name`" names the types that the tables after it
describe: the names listed at the start of the paragraph, before any other
text. When the paragraph names several types and exactly as many tables
follow it (before the next such paragraph), the tables belong to the types
one by one, in order; otherwise every table after it belongs to all of
them. A table whose first header cell is "Item (<n>)" belongs to type n
alone. Table rows look like

    | "name" | `DataType` | `Compression` | default[; error kind k, error coefficient c] |

or, in a table with "Error kind" and "Error coefficient" columns, carry the
error settings in those columns.

A paragraph saying that a format begins with the object reference items puts
the two object reference items (read from the table whose header has a
"Record field" column) before the type's own.

The output holds, per type number, the type's name, its diff count and its
items in order, each with name, data type, compression, default, error kind,
error coefficient and diff flag. The test of the message registry compares
its own dump with this file; the script is an independent reading of the
tables, run by hand, never by the build or the tests. Standard library only.
"""

import json
import re
import struct
import sys

DATA_TYPES = {
    "Bool", "Byte", "Integer", "Int64", "Float", "String", "StringB", "RawData", "Time",
    "Vector", "Matrix", "Quaternion", "BoolArray", "IntArray", "FloatArray", "StringArray",
    "StringBArray", "Sentence", "Message", "MessageArray", "OptionalMessage", "Ref",
    "RefArray", "IntRefArray", "StringList", "RawMatrix", "Block16Array", "LocalizedString",
    "LocalizedStringArray", "Variables", "SynchronizedVariables", "TransferAmmoInfoArray",
    "NetworkInputMessageData",
}
COMPRESSIONS = {
    "None", "VarUInt", "Compact", "ActionNames", "UnitByte", "DoubleUnitByte",
    "SignedUnitByte", "AngleByte", "UnitVarInt", "AngleVarInt", "Fixed8", "WorldPosition",
    "Orientation",
}
ARRAY_TYPES = {
    "RawData", "BoolArray", "IntArray", "FloatArray", "StringArray", "StringBArray",
    "RefArray", "IntRefArray", "StringList", "Block16Array", "LocalizedStringArray",
    "SynchronizedVariables", "TransferAmmoInfoArray",
}
NESTED_TYPES = {"Message", "MessageArray", "OptionalMessage"}

HEADING = re.compile(r"^# \S+ (\d+\.\d+):")
LEAD = re.compile(r"^Types? \d+ `")
NAMED_TYPE = re.compile(r"(\d+) `([A-Za-z0-9_]+)`")
# Between two names of a lead: "Type 13 `A` and type 82 `B`", "Types 1 `A`, 2 `B` and 3 `C`".
LEAD_SEPARATOR = re.compile(r",? and (?:type )?|, (?:type )?")
TABLE_HEAD = re.compile(r"^\|\s*Item(?:\s*\((\d+)\))?\s*\|")
ROW = re.compile(r'^\|\s*"([^"]+)"\s*\|\s*`(\w+)`\s*\|\s*`(\w+)`\s*\|\s*(.*?)\s*\|')
ERROR = re.compile(r"error kind (-?\d+), error coefficient (-?[\d.]+)")
OBJECT_ITEMS = "object reference items"


def fail(line, message):
    sys.stderr.write("extract_formats: line %d: %s\n" % (line, message))
    sys.exit(1)


def float32(text):
    return struct.unpack("<f", struct.pack("<f", float(text)))[0]


def parse_default(line, data_type, text):
    """The default as a JSON value: numbers, true/false, a string, [x, y, z]
    for a vector, nine numbers (aside, up, direction) for a matrix, [creator,
    id] for a reference, [] for an empty array, the nested type number for a
    nested message."""
    text = text.split(";")[0].strip()
    if data_type == "Bool":
        if text not in ("true", "false"):
            fail(line, "bad Bool default %r" % text)
        return text == "true"
    if data_type in ("Integer", "Int64", "Byte", "Time"):
        if not re.fullmatch(r"-?\d+", text):
            fail(line, "bad %s default %r" % (data_type, text))
        return int(text)
    if data_type == "Float":
        return float32(text)
    if data_type == "String":
        match = re.fullmatch(r'"(.*)"', text)
        if match is None:
            fail(line, "bad String default %r" % text)
        return match.group(1)
    if data_type == "Vector":
        match = re.fullmatch(r"\((-?[\d.e]+), (-?[\d.e]+), (-?[\d.e]+)\)", text)
        if match is not None:
            return [float32(v) for v in match.groups()]
        match = re.match(r"each coordinate (-?[\d.e]+)", text)
        if match is not None:
            return [float32(match.group(1))] * 3
        fail(line, "bad Vector default %r" % text)
    if data_type == "Matrix":
        if text != "identity":
            fail(line, "bad Matrix default %r" % text)
        return [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]
    if data_type == "Ref":
        if text != "no object":
            fail(line, "bad Ref default %r" % text)
        return [0, 0]
    if data_type in ARRAY_TYPES or data_type in ("LocalizedString", "Sentence"):
        if text != "empty":
            fail(line, "bad %s default %r" % (data_type, text))
        return []
    if data_type in NESTED_TYPES:
        match = re.match(r"(?:type )?(\d+)(?: `|$)", text)
        if match is None:
            fail(line, "bad %s default %r" % (data_type, text))
        return int(match.group(1))
    fail(line, "no default form for %s" % data_type)


def diff_flag(data_type, error_kind):
    if error_kind == 0:
        return False
    return not (error_kind == 3 and data_type in ("Message", "OptionalMessage"))


def parse_item(line_number, match, error_cells=None):
    """error_cells: the (kind, coefficient) cells of a table that has
    columns for them."""
    name, data_type, compression, default = match.groups()
    if data_type not in DATA_TYPES:
        fail(line_number, "unknown data type %s" % data_type)
    if compression not in COMPRESSIONS:
        fail(line_number, "unknown compression %s" % compression)
    if error_cells is not None:
        kind_text, coefficient_text = error_cells
        if not re.fullmatch(r"-?\d+", kind_text) or not re.fullmatch(r"-?[\d.]+",
                                                                      coefficient_text):
            fail(line_number, "bad error settings %r, %r" % error_cells)
        kind, coefficient = int(kind_text), float32(coefficient_text)
    else:
        error = ERROR.search(default)
        kind = int(error.group(1)) if error else 0
        coefficient = float32(error.group(2)) if error else 0.0
    return {
        "name": name,
        "type": data_type,
        "compression": compression,
        "default": parse_default(line_number, data_type, default),
        "errorKind": kind,
        "errorCoefficient": coefficient,
        "diff": diff_flag(data_type, kind),
    }


def selected(wanted):
    """'6.121-6.127,6.140' -> predicate over section numbers."""
    ranges = []
    for part in wanted.split(","):
        low, _, high = part.strip().partition("-")
        key = lambda s: tuple(int(x) for x in s.split("."))
        ranges.append((key(low), key(high or low)))
    return lambda number: any(low <= tuple(int(x) for x in number.split(".")) <= high
                              for low, high in ranges)


def object_reference_items(lines):
    """The rows of the table whose header has a "Record field" column."""
    for index, line in enumerate(lines):
        if line.startswith("|") and "Record field" in line and TABLE_HEAD.match(line):
            items = []
            for number in range(index + 2, len(lines)):
                match = ROW.match(lines[number])
                if match is None:
                    break
                items.append(parse_item(number + 1, match))
            return items
    return []


def lead_types(line):
    """The (number, name) pairs listed at the start of a lead paragraph."""
    listed = []
    position = line.index(" ") + 1
    while True:
        named = NAMED_TYPE.match(line, position)
        if named is None:
            return listed
        listed.append((int(named.group(1)), named.group(2)))
        separator = LEAD_SEPARATOR.match(line, named.end())
        if separator is None:
            return listed
        position = separator.end()


def tables_after(lines, index):
    """The tables between the lead paragraph at index and the next lead or
    heading."""
    count = 0
    for line in lines[index + 1:]:
        if HEADING.match(line) or LEAD.match(line):
            break
        if TABLE_HEAD.match(line):
            count += 1
    return count


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def extract(lines, wanted):
    formats = {}
    names = {}
    section = None
    current = []   # types the latest lead paragraph named
    with_object_items = set()
    table = None   # types the table being read belongs to
    one_by_one = False  # the lead's tables belong to its types in turn
    error_columns = None  # the error columns of the table being read
    object_items = object_reference_items(lines)
    for index, line in enumerate(lines):
        number = index + 1
        heading = HEADING.match(line)
        if heading is not None:
            section = heading.group(1)
            current, table = [], None
            continue
        if section is None or not wanted(section):
            continue
        if LEAD.match(line):
            listed = lead_types(line)
            current = [n for n, _ in listed]
            for n, name in listed:
                names[n] = name
            one_by_one = len(current) > 1 and tables_after(lines, index) == len(current)
            for n, name in NAMED_TYPE.findall(line):
                names.setdefault(int(n), name)
            if OBJECT_ITEMS in line:
                with_object_items.update(current[:1])
            table = None
            continue
        head = TABLE_HEAD.match(line)
        if head is not None:
            if head.group(1):
                table = [int(head.group(1))]
            elif one_by_one:
                table = current[:1]
                current = current[1:]
            else:
                table = list(current)
            if not table:
                fail(number, "a table that belongs to no type")
            columns = cells(line)
            error_columns = (columns.index("Error kind"), columns.index("Error coefficient")) \
                if "Error kind" in columns else None
            for type_number in table:
                if type_number in formats:
                    fail(number, "type %d has a second table" % type_number)
                formats[type_number] = list(object_items) if type_number in with_object_items \
                    else []
            continue
        if table is None:
            continue
        if line.startswith("|---"):
            continue
        match = ROW.match(line)
        if match is None:
            table = None
            continue
        row = cells(line)
        error_cells = (row[error_columns[0]], row[error_columns[1]]) \
            if error_columns is not None else None
        item = parse_item(number, match, error_cells)
        for type_number in table:
            formats[type_number].append(dict(item))
    result = {}
    for type_number in sorted(formats):
        items = formats[type_number]
        if type_number not in names:
            fail(0, "type %d has no name" % type_number)
        seen = set()
        for item in items:
            if item["name"].lower() in seen:
                fail(0, "type %d: item %s twice" % (type_number, item["name"]))
            seen.add(item["name"].lower())
        result[str(type_number)] = {
            "name": names[type_number],
            "diffCount": sum(1 for item in items if item["diff"]),
            "items": items,
        }
    return result


def layout(formats):
    """One type per block and one item per line, so a change reads as a
    one-line difference."""
    blocks = []
    for number, entry in formats.items():
        items = ",\n".join("   " + json.dumps(item, ensure_ascii=False)
                           for item in entry["items"])
        blocks.append(' %s: {"name": %s, "diffCount": %d, "items": [\n%s\n  ]}' % (
            json.dumps(number), json.dumps(entry["name"]), entry["diffCount"], items))
    return "{\n" + ",\n".join(blocks) + "\n}\n"


def main(argv):
    args = list(argv[1:])
    wanted = None
    if "--sections" in args:
        at = args.index("--sections")
        if at + 1 >= len(args):
            fail(0, "--sections needs a list")
        wanted = args[at + 1]
        del args[at:at + 2]
    if wanted is None or len(args) not in (1, 2):
        sys.stderr.write(__doc__)
        sys.exit(2)
    with open(args[0], encoding="utf-8") as source:
        lines = source.read().splitlines()
    formats = extract(lines, selected(wanted))
    text = layout(formats)
    if len(args) == 2:
        with open(args[1], "w", encoding="utf-8") as out:
            out.write(text)
    else:
        sys.stdout.write(text)
    sys.stderr.write("extract_formats: %d types\n" % len(formats))


if __name__ == "__main__":
    main(sys.argv)
