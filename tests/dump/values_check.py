#!/usr/bin/env python3
"""Dumps a file of random and special values with tessary-dump --csv and
--json, in both byte orders, reads the output with Python's csv and json
modules, and compares every row and object with the same bytes decoded here
by struct.unpack: the panel, type, index, offset and entry of each value, and
that each value's text stands for exactly the value of its bytes (integers
equal; a float's text rounds to its bits, checked with exact fractions; nan,
inf and -inf; nothing for a value the file ends inside of). Then compares the
little-endian output with the big-endian reading and requires the comparison
to notice, so that a check that cannot fail does not pass. Last, a list of
records (a count, then that many Doubles) with a panel after it: each value
names its record in the record column and key, and none outside records.

usage: values_check.py TESSARY_DUMP
"""
import csv
import io
import json
import random
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

# name: (struct code, size, kind); Extended has no struct code of its own.
TYPES = {
    "Int8": ("b", 1, "int"),
    "uInt8": ("B", 1, "int"),
    "Int16": ("h", 2, "int"),
    "uInt16": ("H", 2, "int"),
    "Int32": ("i", 4, "int"),
    "uInt32": ("I", 4, "int"),
    "Int64": ("q", 8, "int"),
    "uInt64": ("Q", 8, "int"),
    "Single": ("f", 4, "float"),
    "Double": ("d", 8, "float"),
    "Extended": (None, 10, "float"),
}
REC = list(TYPES)  # a struct of every type
REC_SIZE = sum(TYPES[t][1] for t in REC)

# (fraction bits, exponent bits) of the IEEE formats.
IEEE = {"Single": (23, 8, "I"), "Double": (52, 11, "Q")}


def ieee_magnitude(key: int, fraction_bits: int, exponent_bits: int) -> Fraction:
    """The value of the positive IEEE encoding key, continued past the largest
    exponent, so that the neighbour above the largest finite value is where
    rounding turns to infinity."""
    exponent, fraction = key >> fraction_bits, key & ((1 << fraction_bits) - 1)
    bias = (1 << (exponent_bits - 1)) - 1
    if exponent == 0:
        return Fraction(fraction) * Fraction(2) ** (1 - bias - fraction_bits)
    return Fraction(fraction + (1 << fraction_bits)) * Fraction(2) ** (exponent - bias - fraction_bits)


def extended_magnitude(key: int) -> Fraction:
    """The value of the canonical positive Extended numbered key in order:
    denormals 0 .. 2^63-1, then each exponent's 2^63 significands."""
    if key < 1 << 63:
        return Fraction(key) * Fraction(2) ** (1 - 16383 - 63)
    exponent = (key - (1 << 63)) // (1 << 63) + 1
    significand = key - (exponent - 1) * (1 << 63)
    return Fraction(significand) * Fraction(2) ** (exponent - 16383 - 63)


class Expected:
    """What the bytes of one value say: a number, "nan", "inf", "-inf" or
    None (missing); for a finite float, its sign and its place among the
    magnitudes (key) with the function that gives their values."""

    def __init__(self, kind, value=None, negative=False, key=0, magnitude=None):
        self.kind, self.value, self.negative, self.key, self.magnitude = kind, value, negative, key, magnitude


def decode(type_name: str, data: bytes, order: str) -> Expected:
    code, size, kind = TYPES[type_name]
    if len(data) < size:
        return Expected("missing")
    if kind == "int":
        return Expected("int", struct.unpack(order + code, data)[0])
    if type_name == "Extended":
        significand, sign_exponent = struct.unpack("<QH" if order == "<" else ">HQ", data)[:: 1 if order == "<" else -1]
        negative, exponent = sign_exponent >> 15 == 1, sign_exponent & 0x7FFF
        integer_bit = significand >> 63
        if exponent == 0x7FFF:
            if integer_bit == 0 or significand & ((1 << 63) - 1) == 0:
                return Expected("-inf" if negative else "inf")
            return Expected("nan")
        if exponent != 0 and integer_bit == 0:
            return Expected("nan")  # an unnormal has no value
        key = significand if exponent == 0 and integer_bit == 0 else (max(exponent, 1) - 1) * (1 << 63) + significand
        return Expected("float", negative=negative, key=key, magnitude=extended_magnitude)
    fraction_bits, exponent_bits, bits_code = IEEE[type_name]
    bits = struct.unpack(order + bits_code, data)[0]
    value = struct.unpack(order + code, data)[0]
    if value != value:
        return Expected("nan")
    if value in (float("inf"), float("-inf")):
        return Expected("inf" if value > 0 else "-inf")
    sign_bit = 1 << (fraction_bits + exponent_bits)
    return Expected("float", negative=bits & sign_bit != 0, key=bits & (sign_bit - 1),
                    magnitude=lambda k: ieee_magnitude(k, fraction_bits, exponent_bits))


def rounds_to(text: str, expected: Expected) -> bool:
    """Whether the decimal text reads back to exactly the expected float:
    nearer to it than to either neighbour (ties to an even encoding)."""
    if text is None or text.startswith("-") != expected.negative:
        return False
    try:
        t = abs(Fraction(text))
    except ValueError:  # "nan", "inf", ""
        return False
    v = expected.magnitude(expected.key)
    below = expected.magnitude(expected.key - 1) if expected.key > 0 else -expected.magnitude(1)
    above = expected.magnitude(expected.key + 1)
    low, high = (below + v) / 2, (v + above) / 2
    if low < t < high:
        return True
    return t in (low, high) and expected.key % 2 == 0


def matches(text, expected: Expected, json_value: bool) -> bool:
    """text: the CSV field, or for JSON the raw number text (a Number) or
    a JSON string or None."""
    if expected.kind == "missing":
        return text is None if json_value else text == ""
    if expected.kind in ("nan", "inf", "-inf"):
        return text == expected.kind and not isinstance(text, Number)
    if json_value and not isinstance(text, Number):
        return False
    if expected.kind == "int":
        return text is not None and text.lstrip("-").isdigit() and int(text) == expected.value
    return rounds_to(text, expected)


class Number(str):
    """A JSON number, kept as its text."""


def layout(size: int):
    """The panels over a file of size bytes: (type, struct or None, count,
    start) for each panel that has values; a Skip between them."""
    panels, at = [], 0
    for type_name, entries, count in (("Rec", REC, 150), ("Double", ["Double"], 400), ("Skip", None, 5),
                                      ("Extended", ["Extended"], 300), ("Single", ["Single"], None)):
        element = sum(TYPES[t][1] for t in entries) if entries else 1
        if count is None:
            count = (size - at + element - 1) // element
        if entries:
            panels.append((type_name, entries, count, at, element))
        at += count * element
    return panels


STRUCT_ARGS = ["--struct", "Rec=" + ",".join(REC)]
PANELS_ARGS = ["Rec:150", "Double:400", "Skip:5", "Extended:300", "Single:EOF"]


def make_file() -> bytes:
    rng = random.Random(20261214)
    specials = {
        "Double": [0.0, -0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.1, float("inf"),
                   float("-inf"), float("nan"), 9007199254740993.0],
        "Single": [0.0, -0.0, 1e-45, 3.4028234663852886e38, 0.1, float("inf"), float("nan")],
    }
    out = bytearray()
    out += bytes(rng.getrandbits(8) for _ in range(150 * REC_SIZE))
    doubles = [struct.pack("<d", v) for v in specials["Double"]]
    out += b"".join(doubles) + bytes(rng.getrandbits(8) for _ in range((400 - len(doubles)) * 8))
    out += bytes(5)
    # Extended: canonical values of every exponent, and random bits (unnormals among them).
    for i in range(300):
        significand = rng.getrandbits(64)
        exponent = rng.getrandbits(15)
        if i % 2 == 0:
            significand |= 1 << 63 if exponent != 0 else 0
            if exponent == 0:
                significand &= (1 << 63) - 1
        out += struct.pack("<QH", significand, exponent | (rng.getrandbits(1) << 15))
    singles = [struct.pack("<f", v) for v in specials["Single"]]
    out += b"".join(singles) + bytes(rng.getrandbits(8) for _ in range(500 * 4))
    return bytes(out) + b"\x01\x02"  # a last Single cut short


def expected_values(data: bytes, order: str):
    """(panel, type, index, offset, entry, Expected) of every value, in order."""
    rows = []
    numbers = {"Rec": 1, "Double": 2, "Extended": 4, "Single": 5}
    for type_name, entries, count, start, element in layout(len(data)):
        for index in range(count):
            offset = start + index * element
            at = offset
            for k, entry in enumerate(entries):
                size = TYPES[entry][1]
                rows.append((numbers[type_name], type_name, index, offset, k + 1 if type_name == "Rec" else None,
                             decode(entry, data[at:at + size], order)))
                at += size
    return rows


def run(program: str, path: str, *options: str) -> str:
    done = subprocess.run([program, *STRUCT_ARGS, *options, path, *PANELS_ARGS], capture_output=True)
    if done.returncode != 0 or done.stderr:
        raise SystemExit(f"tessary-dump {options}: status {done.returncode}: {done.stderr!r}")
    return done.stdout.decode("utf-8")


def check_csv(text: str, expected) -> list[str]:
    problems = []
    if "\n" in text.replace("\r\n", ""):
        problems.append("a CSV line does not end in CRLF")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    if rows[:1] != [["panel", "type", "index", "offset", "entry", "value"]]:
        problems.append(f"CSV header: {rows[:1]}")
    rows = rows[1:]
    if len(rows) != len(expected):
        problems.append(f"{len(rows)} CSV rows, {len(expected)} values")
    for row, (panel, type_name, index, offset, entry, value) in zip(rows, expected):
        key = [str(panel), type_name, str(index), str(offset), "" if entry is None else str(entry)]
        if row[:5] != key or len(row) != 6 or not matches(row[5], value, False):
            problems.append(f"CSV row {row}, expected {key} and {vars(value)}")
    return problems


def check_json(text: str, expected) -> list[str]:
    problems = []
    objects = [json.loads(line, parse_int=Number, parse_float=Number) for line in text.splitlines()]
    at = 0
    for number, obj in enumerate(objects):
        if list(obj) != ["panel", "type", "index", "offset", "value"]:
            problems.append(f"JSON object {number}: keys {list(obj)}")
            continue
        values = obj["value"] if isinstance(obj["value"], list) else [obj["value"]]
        is_struct = isinstance(obj["value"], list)
        for k, value in enumerate(values):
            if at >= len(expected):
                problems.append("more JSON values than values")
                return problems
            panel, type_name, index, offset, entry, want = expected[at]
            at += 1
            key = [str(panel), type_name, str(index), str(offset), entry]
            got = [obj["panel"], obj["type"], obj["index"], obj["offset"], k + 1 if is_struct else None]
            if got != key or not matches(value, want, True):
                problems.append(f"JSON {obj} value {k}, expected {key} and {vars(want)}")
    if at != len(expected):
        problems.append(f"{at} JSON values, {len(expected)} values")
    return problems


RECORDS = 200
RECORDS_ARGS = ["Repeat:" + str(RECORDS), "uInt32:1", "Double:=@2", "End:1", "uInt16:EOF"]


def make_records() -> bytes:
    rng = random.Random(20261215)
    out = bytearray()
    for _ in range(RECORDS):
        count = rng.randrange(5)
        out += struct.pack("<I", count) + bytes(rng.getrandbits(8) for _ in range(8 * count))
    return bytes(out) + b"\x05\x00\x07"  # the last uInt16 cut short


def expected_records(data: bytes, shift: int = 0):
    """(panel, record, type, index, offset, Expected) of every value; record
    None outside records. shift miscounts the records, for the check of the
    check."""
    rows, at = [], 0
    for record in range(RECORDS):
        count = struct.unpack_from("<I", data, at)[0]
        rows.append((2, record + shift, "uInt32", 0, at, Expected("int", count)))
        for index in range(count):
            offset = at + 4 + 8 * index
            rows.append((3, record + shift, "Double", index, offset, decode("Double", data[offset:offset + 8], "<")))
        at += 4 + 8 * count
    for index in range((len(data) - at + 1) // 2):
        offset = at + 2 * index
        rows.append((5, None, "uInt16", index, offset, decode("uInt16", data[offset:offset + 2], "<")))
    return rows


def check_records(csv_text: str, json_text: str, expected) -> list[str]:
    problems = []
    rows = list(csv.reader(io.StringIO(csv_text, newline="")))
    if rows[:1] != [["panel", "record", "type", "index", "offset", "entry", "value"]]:
        problems.append(f"CSV header of records: {rows[:1]}")
    if len(rows) - 1 != len(expected):
        problems.append(f"{len(rows) - 1} CSV rows of records, {len(expected)} values")
    for row, (panel, record, type_name, index, offset, value) in zip(rows[1:], expected):
        key = [str(panel), "" if record is None else str(record), type_name, str(index), str(offset), ""]
        if row[:6] != key or len(row) != 7 or not matches(row[6], value, False):
            problems.append(f"CSV row {row}, expected {key} and {vars(value)}")
    objects = [json.loads(line, parse_int=Number, parse_float=Number) for line in json_text.splitlines()]
    if len(objects) != len(expected):
        problems.append(f"{len(objects)} JSON objects of records, {len(expected)} values")
    for obj, (panel, record, type_name, index, offset, value) in zip(objects, expected):
        keys = ["panel", "type", "index", "offset", "value"] if record is None else \
            ["panel", "record", "type", "index", "offset", "value"]
        got = [obj.get("panel"), obj.get("record"), obj.get("type"), obj.get("index"), obj.get("offset")]
        want = [str(panel), None if record is None else str(record), type_name, str(index), str(offset)]
        if list(obj) != keys or got != want or not matches(obj["value"], value, True):
            problems.append(f"JSON {obj}, expected {want} and {vars(value)}")
    return problems


def main() -> int:
    program = sys.argv[1]
    data = make_file()
    problems = []
    with tempfile.NamedTemporaryFile(prefix="tessary-values-") as file:
        file.write(data)
        file.flush()
        outputs = {}
        for order, option in (("<", "--little-endian"), (">", "--big-endian")):
            expected = expected_values(data, order)
            if sum(1 for e in expected if e[5].kind == "missing") != 1:
                problems.append("the file does not end inside a value")
            for jobs in ("1", "3"):
                csv_text = run(program, file.name, "--csv", option, "--jobs", jobs)
                json_text = run(program, file.name, "--json", option, "--jobs", jobs)
                problems += [f"{option} --jobs {jobs}: {p}" for p in check_csv(csv_text, expected)]
                problems += [f"{option} --jobs {jobs}: {p}" for p in check_json(json_text, expected)]
            outputs[order] = (csv_text, json_text)
        # The comparison must notice values read in the other byte order.
        wrong = expected_values(data, ">")
        if not check_csv(outputs["<"][0], wrong) or not check_json(outputs["<"][1], wrong):
            problems.append("the check did not notice the other byte order")
    records = make_records()
    with tempfile.NamedTemporaryFile(prefix="tessary-records-") as file:
        file.write(records)
        file.flush()
        expected = expected_records(records)
        for jobs in ("1", "3"):
            texts = [subprocess.run([program, option, "--jobs", jobs, file.name, *RECORDS_ARGS],
                                    capture_output=True) for option in ("--csv", "--json")]
            if any(done.returncode != 0 or done.stderr for done in texts):
                problems.append(f"records --jobs {jobs}: {[(d.returncode, d.stderr) for d in texts]}")
                continue
            csv_text, json_text = (done.stdout.decode("utf-8") for done in texts)
            problems += [f"records --jobs {jobs}: {p}" for p in check_records(csv_text, json_text, expected)]
        shifted = expected_records(records, 1)
        if not problems and not check_records(csv_text, json_text, shifted):
            problems.append("the check did not notice records miscounted")
    for problem in problems[:20]:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
