"""The tessary module against independent readers: struct.unpack and
np.frombuffer over random files and formats, a decoder of its own for
Extended, tessary-dump for the messages and the find."""

import os
import random
import re
import struct
import subprocess
from fractions import Fraction

import numpy as np
import pytest

import tessary

DUMP = os.environ.get("TESSARY_DUMP")

# Tessary's types: struct.unpack's letter and size.
TYPES = {
    "Int8": "b",
    "uInt8": "B",
    "Int16": "h",
    "uInt16": "H",
    "Int32": "i",
    "uInt32": "I",
    "Int64": "q",
    "uInt64": "Q",
    "Single": "f",
    "Double": "d",
}
ORDERS = {"little": "<", "big": ">"}


def same(a, b):
    """Equal values, NaNs of either side alike."""
    if isinstance(a, float) and isinstance(b, float) and a != a and b != b:
        return True
    return a == b


def write(tmp_path, data, name="data.bin"):
    path = tmp_path / name
    path.write_bytes(data)
    return str(path)


@pytest.mark.parametrize("seed", range(12))
def test_primitive_panels_match_struct_unpack(tmp_path, seed):
    rng = random.Random(seed)
    order = rng.choice(list(ORDERS))
    mark = ORDERS[order]
    names = [rng.choice(list(TYPES)) for _ in range(rng.randint(1, 5))]
    counts = [rng.randint(0, 40) for _ in names]
    # The last panel reads to the end, which may cut its last element.
    tail = rng.randint(0, 100)
    data = bytes(rng.getrandbits(8) for _ in range(sum(struct.calcsize(TYPES[t]) * c for t, c in zip(names, counts)) + tail))
    path = write(tmp_path, data)
    panels = list(zip(names, counts))
    panels.append((rng.choice(list(TYPES)), "EOF"))
    with tessary.open(path, panels=panels, byte_order=order) as f:
        offset = 0
        for panel, (name, limit) in zip(f.panels, panels):
            letter = TYPES[name]
            size = struct.calcsize(letter)
            count = (len(data) - offset) // size if limit == "EOF" else limit
            count = min(count, (len(data) - offset) // size)
            expected = [struct.unpack_from(mark + letter, data, offset + i * size)[0] for i in range(count)]
            values = panel.values()
            assert values.dtype == np.dtype(mark + letter)
            assert len(values) == count
            assert all(same(float(v) if letter in "fd" else int(v), e) for v, e in zip(values.tolist(), expected))
            assert panel.offset == offset
            np.testing.assert_array_equal(
                values, np.frombuffer(data, dtype=mark + letter, count=count, offset=offset)
            )
            if count:
                k = rng.randrange(count)
                np.testing.assert_array_equal(panel.values(k, k + 3), values[k : k + 3])
            offset += panel.count * size


def random_entries(rng):
    entries, letters, names = [], [], []
    for i in range(rng.randint(1, 6)):
        name = rng.choice(list(TYPES))
        suffix = rng.choice(["", "", "be", "le"])
        label = rng.choice(["", "v%d" % i])
        entries.append(name + suffix + (" " + label if label else ""))
        letters.append((TYPES[name], {"be": ">", "le": "<"}.get(suffix)))
        names.append(label or "e%d" % (i + 1))
    return entries, letters, names


@pytest.mark.parametrize("seed", range(12))
def test_struct_panels_match_struct_unpack(tmp_path, seed):
    rng = random.Random(100 + seed)
    order = rng.choice(list(ORDERS))
    entries, letters, names = random_entries(rng)
    size = sum(struct.calcsize(letter) for letter, _ in letters)
    count = rng.randint(0, 50)
    data = bytes(rng.getrandbits(8) for _ in range(4 + size * count + rng.randint(0, size - 1)))
    path = write(tmp_path, data)
    with tessary.open(path, panels=[("uInt32", 1), ("Rec", "EOF")], structs={"Rec": entries}, byte_order=order) as f:
        values = f.panel(2).values()
        assert values.dtype.names == tuple(names)
        assert len(values) == count
        for i in range(count):
            at = 4 + i * size
            for (letter, own), name in zip(letters, names):
                expected = struct.unpack_from((own or ORDERS[order]) + letter, data, at)[0]
                assert same(values[name][i].item(), expected)
                at += struct.calcsize(letter)


@pytest.mark.parametrize("seed", range(8))
def test_records_concatenate_their_values(tmp_path, seed):
    rng = random.Random(200 + seed)
    order = rng.choice(list(ORDERS))
    mark = ORDERS[order]
    name = rng.choice(["Int16", "uInt32", "Double", "Single", "Int64"])
    letter = TYPES[name]
    records, data = [], b""
    for _ in range(rng.randint(1, 30)):
        values = [rng.getrandbits(8 * struct.calcsize(letter)) for _ in range(rng.randint(0, 6))]
        raw = b"".join(v.to_bytes(struct.calcsize(letter), "little") for v in values)
        records.append(raw)
        data += struct.pack(mark + "B", len(values)) + raw
    path = write(tmp_path, data)
    panels = [("Repeat", "EOF"), ("uInt8", 1), (name, "=@2"), ("End", "")]
    with tessary.open(path, panels=panels, byte_order=order) as f:
        panel = f.panel(3)
        assert panel.in_records and panel.readings == len(records)
        expected, owners = [], []
        for r, raw in enumerate(records):
            expected += [v[0] for v in struct.iter_unpack(mark + letter, raw)]
            owners += [r] * (len(raw) // struct.calcsize(letter))
        values = panel.values()
        assert len(values) == len(expected)
        assert all(same(v, e) for v, e in zip(values.tolist(), expected))
        np.testing.assert_array_equal(panel.records(), owners)
        counts = f.panel(2).values()
        np.testing.assert_array_equal(counts, [len(raw) // struct.calcsize(letter) for raw in records])
        if expected:
            a = rng.randrange(len(expected))
            b = rng.randrange(a, len(expected) + 1)
            part = panel.values(a, b)
            assert all(same(v, e) for v, e in zip(part.tolist(), expected[a:b])) and len(part) == b - a
            np.testing.assert_array_equal(panel.records(a, b), owners[a:b])


def extended_bytes(rng):
    """A normal x87 value: its 10 little-endian bytes and its exact value."""
    sign = rng.getrandbits(1)
    exponent = rng.randint(1, 0x7FFE)
    mantissa = (1 << 63) | rng.getrandbits(63)
    raw = mantissa.to_bytes(8, "little") + ((sign << 15) | exponent).to_bytes(2, "little")
    value = Fraction(mantissa, 1 << 63) * Fraction(2) ** (exponent - 16383)
    return raw, -value if sign else value


@pytest.mark.parametrize("order", ["little", "big"])
def test_extended_is_exact(tmp_path, order):
    if np.finfo(np.longdouble).nmant != 63:
        pytest.skip("long double is not x87's here")
    rng = random.Random(order)
    pairs = [extended_bytes(rng) for _ in range(200)]
    data = b"".join(raw if order == "little" else raw[::-1] for raw, _ in pairs)
    path = write(tmp_path, data + b"\x01\x02\x03")
    with tessary.open(path, panels=[("Extended", "EOF")], byte_order=order) as f:
        values = f.panel(1).values()
        assert values.dtype == np.longdouble and len(values) == len(pairs)
        for v, (_, exact) in zip(values, pairs):
            assert Fraction(*v.as_integer_ratio()) == exact
    # Inside a struct too, beside a number.
    data = b"".join(struct.pack("<i", i) + raw for i, (raw, _) in enumerate(pairs))
    path = write(tmp_path, data, "rec.bin")
    with tessary.open(path, panels=[("Rec", "EOF")], structs={"Rec": ["Int32 n", "Extendedle x"]}) as f:
        values = f.panel(1).values()
        np.testing.assert_array_equal(values["n"], np.arange(len(pairs)))
        assert all(Fraction(*v.as_integer_ratio()) == exact for v, (_, exact) in zip(values["x"], pairs))


def test_texts_are_their_bytes(tmp_path):
    rng = random.Random(7)
    records, data = [], b""
    for _ in range(20):
        text = bytes(rng.choice(b"abc\x00\xff\n") for _ in range(rng.randint(0, 9)))
        plain = text.replace(b"\x00", b"")
        records.append((text, plain))
        data += struct.pack("<B", len(text)) + text + plain + b"\x00"
    path = write(tmp_path, data)
    panels = [("Repeat", "EOF"), ("uInt8", 1), ("Text", "=@2"), ("TextZ", 64), ("End", "")]
    with tessary.open(path, panels=panels) as f:
        texts = f.panel(3).values()
        zs = f.panel(4).values()
        assert texts.dtype == object
        # A Text of no bytes reads no element.
        assert list(texts) == [t for t, _ in records if t]
        np.testing.assert_array_equal(f.panel(3).records(), [r for r, (t, _) in enumerate(records) if t])
        assert list(zs) == [p for _, p in records]
    # A Text entry of a struct: numpy's S field.
    path = write(tmp_path, b"ABCD" + struct.pack("<H", 513) + b"xy\x00\x00" + struct.pack("<H", 7), "s.bin")
    with tessary.open(path, panels=[("S", "EOF")], structs={"S": ["Text:4 tag", "uInt16 n"]}) as f:
        values = f.panel(1).values()
        assert values["tag"].tolist() == [b"ABCD", b"xy"] and values["n"].tolist() == [513, 7]


def test_text_cut_by_the_end_is_not_returned(tmp_path):
    path = write(tmp_path, b"abcdef")
    with tessary.open(path, panels=[("Text", 4), ("Text", 4)]) as f:
        assert list(f.panel(1).values()) == [b"abcd"]
        assert len(f.panel(2).values()) == 0


def test_short_last_element_is_left_out(tmp_path):
    data = np.arange(10, dtype="<f8").tobytes() + b"\x01\x02\x03"
    path = write(tmp_path, data)
    with tessary.open(path, panels=[("Double", "EOF")]) as f:
        panel = f.panel(1)
        assert panel.count == 11
        np.testing.assert_array_equal(panel.values(), np.frombuffer(data[:80], dtype="<f8"))


def vm_rss_kib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


def test_sparse_terabyte_is_mapped_not_read(tmp_path):
    path = tmp_path / "sparse.bin"
    size = 1 << 40
    with open(path, "wb") as out:
        out.truncate(size)
        out.seek(size - 8)
        out.write(struct.pack("<d", 2.5))
    with tessary.open(str(path), panels=[("Double", "EOF")]) as f:
        before = vm_rss_kib()
        values = f.panel(1).values()
        assert len(values) == size // 8 and not values.flags.writeable and not values.flags.owndata
        touched = sum(float(values[i * (size // 8 // 16)]) for i in range(16)) + float(values[-1])
        after = vm_rss_kib()
        assert touched == 2.5
        assert after - before < 64 * 1024


def test_struct_panel_is_a_view_with_the_equivalent_dtype(tmp_path):
    rng = np.random.default_rng(3)
    dtype = np.dtype([("a", ">i4"), ("b", ">f8"), ("c", ">u2")])
    array = np.zeros(1000, dtype=dtype)
    array["a"] = rng.integers(-(2**31), 2**31, 1000)
    array["b"] = rng.normal(size=1000)
    array["c"] = rng.integers(0, 2**16, 1000)
    path = write(tmp_path, array.tobytes())
    with tessary.open(path, panels=[("R", "EOF")], structs={"R": ["Int32 a", "Double b", "uInt16 c"]}, byte_order="big") as f:
        values = f.panel(1).values()
        assert not values.flags.owndata
        for name in dtype.names:
            np.testing.assert_array_equal(values[name], np.fromfile(path, dtype=dtype)[name])


def dump_error(*args):
    run = subprocess.run([DUMP, *args], capture_output=True, text=True)
    assert run.returncode != 0
    return run.stderr.strip().splitlines()[-1].removeprefix("tessary-dump: ")


needs_dump = pytest.mark.skipif(not DUMP, reason="TESSARY_DUMP names no tessary-dump")


@needs_dump
def test_open_errors_say_what_tessary_dump_says(tmp_path):
    for path in [str(tmp_path / "missing"), str(tmp_path)]:
        with pytest.raises(tessary.ReadError) as raised:
            tessary.open(path)
        assert str(raised.value) == dump_error(path)
        assert isinstance(raised.value, OSError)


@needs_dump
def test_format_errors_say_what_tessary_dump_says(tmp_path):
    data = write(tmp_path, bytes(16))
    bad = tmp_path / "bad.toml"
    bad.write_text('[[panel]]\ntype = "Double"\nlimit = EOF\n')
    with pytest.raises(tessary.FormatError) as raised:
        tessary.open(data, format=str(bad))
    assert re.match(re.escape(str(bad)) + r":3:\d+: ", str(raised.value))
    assert str(raised.value) == dump_error("--format", str(bad), data)
    assert isinstance(raised.value, ValueError)
    # A limit that names a panel after it, at once.
    with pytest.raises(tessary.FormatError) as raised:
        tessary.open(data, panels=[("Int8", "=@2")])
    assert str(raised.value) == dump_error(data, "Int8:=@2")
    # A limit without a value when a panel at or past it is asked.
    for panels in [[("uInt8", 2), ("Int8", "=@1.4")], [("Repeat", 2), ("Int8", 1)]]:
        f = tessary.open(data, panels=panels)
        with pytest.raises(tessary.FormatError) as raised:
            f.panel(len(panels)).values()
        assert str(raised.value) == dump_error(data, *("%s:%s" % p for p in panels))
        with pytest.raises(tessary.FormatError):
            f.limit_not_reached


def test_panels_plan_only_as_far_as_they_need(tmp_path):
    # The header is read before the run reaches the records' fault; the
    # records' panels raise it, and the panel read before them stands.
    data = write(tmp_path, struct.pack("<I", 7) + bytes(40))
    panels = [("uInt32", 1), ("uInt8", 2), ("Repeat", "EOF"), ("uInt8", "=@1.9"), ("End", "")]
    f = tessary.open(data, panels=panels)
    np.testing.assert_array_equal(f.panel(1).values(), [7])
    assert f.panel(2).offset == 4 and len(f.panel(2)) == 2
    with pytest.raises(tessary.FormatError) as raised:
        f.panel(4).values()
    assert "panel 4" in str(raised.value)
    np.testing.assert_array_equal(f.panel(2).values(), [0, 0])


def test_format_file_is_read(tmp_path):
    data = struct.pack(">H", 3) + struct.pack(">3d", 1.5, -2.0, 8.25)
    path = write(tmp_path, data)
    fmt = tmp_path / "f.toml"
    fmt.write_text('byte-order = "big"\n[[panel]]\ntype = "uInt16"\nlimit = 1\n[[panel]]\ntype = "Double"\nlimit = "=@1"\n')
    with tessary.open(path, format=str(fmt)) as f:
        assert f.byte_order == "big"
        assert f.panel(2).values().tolist() == [1.5, -2.0, 8.25]
        assert f.panel(2).dtype == np.dtype(">f8")


def test_file_shorter_than_promised_raises(tmp_path):
    path = write(tmp_path, bytes(4096 * 4))
    f = tessary.open(path, panels=[("Repeat", "EOF"), ("Int32", 1), ("End", "")])
    g = tessary.open(path, panels=[("Int32", "EOF")])
    os.truncate(path, 100)
    with pytest.raises(tessary.ReadError, match="the file ended at byte 100, before the 16384 bytes"):
        f.panel(2).values()
    with pytest.raises(tessary.ReadError, match="the file ended at byte 100"):
        g.panel(1).values()
    f.close()
    g.close()


@needs_dump
@pytest.mark.parametrize("seed", range(4))
def test_find_matches_tessary_dump_and_a_plain_search(tmp_path, seed):
    rng = random.Random(300 + seed)
    data = bytearray(rng.choice(b"\x00\x01\x02") for _ in range(5000))
    path = write(tmp_path, bytes(data))
    for query, pattern in [("bytes:01 02 00", b"\x01\x02\x00"), ("uInt16:513", struct.pack("<H", 513))]:
        plain = [i for i in range(len(data)) if data.startswith(pattern, i)]
        with tessary.open(path) as f:
            found = f.find(query)
            assert found.tolist() == plain
            assert f.find(query, jobs=3).tolist() == plain
        run = subprocess.run([DUMP, "--find", query, path], capture_output=True, text=True)
        assert [int(line) for line in run.stdout.split()] == plain
    with tessary.open(path) as f:
        assert f.find("uInt16:513", byte_order="big").tolist() == [
            i for i in range(len(data)) if data.startswith(b"\x02\x01", i)
        ]
        with pytest.raises(tessary.FormatError):
            f.find("Int8:300")


def test_panels_without_values_say_so(tmp_path):
    path = write(tmp_path, bytes(10))
    with tessary.open(path, panels=[("Skip", 2), ("Nothing", 1), ("uInt8", "EOF")]) as f:
        assert [p.kind for p in f.panels] == ["skip", "unknown", "number"]
        with pytest.raises(TypeError):
            f.panel(1).values()
        assert f.panel(3).offset == 3 and len(f.panel(3).values()) == 7
        assert f.notes
        with pytest.raises(IndexError):
            f.panel(4)


def unpack_bits(raw, widths, least):
    """Bit fields packed one after another into raw, from the most (or the
    least) significant bit of each byte, as unsigned numbers."""
    stream = []
    for byte in raw:
        stream += [(byte >> k) & 1 for k in (range(8) if least else range(7, -1, -1))]
    values, at = [], 0
    for width in widths:
        bits = stream[at : at + width]
        at += width
        if least:
            values.append(sum(bit << k for k, bit in enumerate(bits)))
        else:
            values.append(int("".join(map(str, bits)), 2))
    return values


def signed(value, width):
    return value - (1 << width) if value >> (width - 1) else value


@pytest.mark.parametrize("seed", range(8))
def test_bit_fields_match_an_unpacking_of_the_bit_stream(tmp_path, seed):
    # Fields of 1 to 64 bits that cross bytes, signed and not, then a whole
    # byte; packed from either end of the bytes.
    rng = random.Random(900 + seed)
    least = bool(seed % 2)
    widths = [rng.choice([1, 3, 5, 7, 8, 9, 13, 31, 33, 64]) for _ in range(rng.randint(1, 5))]
    kinds = [rng.choice(["bits", "sbits"]) for _ in widths]
    entries = ["%s:%d f%d" % (k, w, i) for i, (k, w) in enumerate(zip(kinds, widths))] + ["uInt8 tail"]
    size = (sum(widths) + 7) // 8 + 1
    count = rng.randint(1, 40)
    data = rng.randbytes(size * count + rng.randrange(size))
    path = write(tmp_path, data)
    fmt = write(
        tmp_path,
        (
            "# Tessary format\n[[struct]]\nname = \"B\"\n%sentries = [%s]\n\n"
            "[[panel]]\ntype = \"B\"\nlimit = \"EOF\"\n"
            % ('bit-order = "least"\n' if least else "", ", ".join('"%s"' % e for e in entries))
        ).encode(),
        "bits.toml",
    )
    with tessary.open(path, format=fmt) as f:
        got = f.panel(1).values()
        assert len(got) == count
        for r in range(count):
            raw = data[r * size : (r + 1) * size]
            want = unpack_bits(raw[: size - 1], widths, least)
            for i, (kind, width) in enumerate(zip(kinds, widths)):
                value = signed(want[i], width) if kind == "sbits" else want[i]
                assert int(got[r]["f%d" % i]) == value, (r, i, kind, width)
                assert got.dtype["f%d" % i].kind == ("i" if kind == "sbits" else "u")
            assert int(got[r]["tail"]) == raw[-1]


@pytest.mark.parametrize("seed", range(6))
def test_records_read_in_both_byte_orders(tmp_path, seed):
    # Each record says its order: a flag byte, then an Order panel, then
    # values in that order; an entry of its own order keeps it.
    rng = random.Random(500 + seed)
    name = rng.choice(["Int16", "uInt32", "Double", "Int64"])
    letter = TYPES[name]
    size = struct.calcsize(letter)
    data, numbers, pairs = b"", [], []
    for _ in range(rng.randint(1, 25)):
        big = rng.getrandbits(1)
        mark = ">" if big else "<"
        raw = rng.randbytes(2 * size + 6)
        data += bytes([big]) + raw
        numbers += [v[0] for v in struct.iter_unpack(mark + letter, raw[: 2 * size])]
        pairs.append((struct.unpack(mark + "i", raw[2 * size : 2 * size + 4])[0], struct.unpack(">H", raw[-2:])[0]))
    path = write(tmp_path, data)
    panels = [("Repeat", "EOF"), ("uInt8", 1), ("Order", "=@2 == 1"), (name, 2), ("Pair", 1), ("End", "")]
    with tessary.open(path, panels=panels, structs={"Pair": ["Int32 a", "uInt16be b"]}) as f:
        values = f.panel(4).values()
        assert all(same(v, e) for v, e in zip(values.tolist(), numbers)) and len(values) == len(numbers)
        got = f.panel(5).values()
        assert [(int(r["a"]), int(r["b"])) for r in got] == pairs


BLOCKS = """# Tessary format
[[block]]
name = "Chunk"

[[block.panel]]
type = "uInt8"
limit = 1

[[block.panel]]
type = "Int16"
limit = "=@1"

[[panel]]
type = "uInt8"
limit = 1

[[panel]]
type = "Chunk"
limit = "EOF"
"""


def test_block_panels_give_their_values_across_the_elements(tmp_path):
    rng = random.Random(38)
    data, counts, values, paths = b"\x07", [], [], []
    for element in range(40):
        n = rng.randrange(5)
        raw = rng.randbytes(2 * n)
        data += bytes([n]) + raw
        counts.append(n)
        values += [v[0] for v in struct.iter_unpack("<h", raw)]
        paths += ["panel 2 \u203a Chunk %d \u203a panel 2" % element] * n
    path = write(tmp_path, data)
    fmt = write(tmp_path, BLOCKS.encode(), "blocks.toml")
    with tessary.open(path, format=fmt) as f:
        assert [p.type for p in f.panels] == ["uInt8", "Chunk"]
        chunk = f.blocks["Chunk"]
        assert chunk.name == "Chunk" and [p.number for p in chunk.panels] == [1, 2]
        assert chunk.panel(1).block == "Chunk" and f.panel(1).block is None
        np.testing.assert_array_equal(chunk.panel(1).values(), counts)
        np.testing.assert_array_equal(chunk.panel(2).values(), values)
        assert list(chunk.panel(2).paths()) == paths
        assert list(chunk.panel(2).paths(3, 5)) == paths[3:5]
        assert chunk.panel(1).readings == 40
        np.testing.assert_array_equal(f.panel(1).values(), [7])
        with pytest.raises(IndexError):
            chunk.panel(3)
