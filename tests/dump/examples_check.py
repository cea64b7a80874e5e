#!/usr/bin/env python3
"""Dumps an example of examples/ with tessary-dump and compares every value
that matters with an independent reader of the same file: Python's wave
module for the WAV, ImageMagick's identify for the BMP, readelf for the ELF
files, pngcheck for the PNG chunk list, Python's chunk module for the RIFF
one and for the tree of chunks of the WAV with a LIST chunk, AtomicParsley
for the MP4's tree of boxes, Pillow and identify for the icon, Python's
zipfile for the ZIP archive, Python's struct for the pcap captures, one of
each byte order read by the one format, and Pillow for the GIF's screen
descriptor (read by its entries' names) and colour table. Then breaks
the example's format in small ways (a limit off by one, a skip or an At
off by some bytes, a wrong type or byte order, a name on the wrong entry,
a block's size or condition wrong, a reference to the wrong level) and
requires the comparison to notice each, so that a check that cannot fail
does not pass.

usage: examples_check.py TESSARY_DUMP EXAMPLES_DIR {wav|bmp|elf|png|riff|ico|zip|elfexe|pcap|gif|wavinfo|mp4}
"""
import io
import json
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import warnings
import wave
import zipfile
import zlib

with warnings.catch_warnings():
    # Deprecated, still in the standard library of the Pythons we run on, and
    # the one RIFF reader at hand that is not ours.
    warnings.simplefilter("ignore", DeprecationWarning)
    import chunk

# A panel of values or a Skip; an At, which reads nothing and says where
# the next panel starts; or an Order, which reads nothing and says the byte
# order of the panels after it. A later header of a panel whose limit is an
# expression says "(limit as above)" in place of the limit. A panel read in
# an element of a block is named by its whole path, outer to inner:
# "panel 2 › Chunk 0 › panel 5 › Chunk 3 › panel 1"; the bytes an element
# of a given size leaves unread are one line named by the element's path:
# "panel 2 › Chunk 0: 6 bytes left from offset 100", perhaps with "; " and
# why it ended early.
HEADER_TAIL = re.compile(r"^(.*), (?:(\d+) (elements|bytes skipped) from offset (\d+)|continues at offset (\d+)"
                         r"|(big|little)-endian from offset (\d+))$")
LEFT_TAIL = re.compile(r"^(\d+) bytes left from offset (\d+)(?:; (.+))?$")
PANEL_STEP = re.compile(r"^panel (\d+)(?:, record (\d+))?$")
ELEMENT_STEP = re.compile(r"^(\S+) (\d+)$")
STEP_MARK = " \u203a "
# A Text or TextZ panel's one element is a line of text, not a number.
TEXT_TYPES = ("text", "textz")
ESCAPES = {"0": 0, "t": 9, "n": 10, "r": 13, "\\": 92}


class Panel:
    def __init__(self, number: int, record: int, kind: str, count: int, offset: int) -> None:
        self.number = number
        self.record = record  # -1 outside any record
        self.kind = kind  # "left" for the bytes an element left unread
        self.count = count  # 0 for an At or an Order; the bytes of a "left"
        self.offset = offset  # for an At: where the next panel starts
        self.order = ""  # for an Order: "big" or "little"
        self.values: list[list[int]] = []  # a text panel's: [[its text as dumped]]
        # The elements of blocks it is read in, outer to inner, each as
        # (panel, record, block, element): () for a panel of the format's
        # own stack; for a "left", the element's own path.
        self.path: tuple = ()
        self.message = ""  # a "left"'s reason, when a reading passed the element's end

    def is_text(self) -> bool:
        return self.kind.split(" ", 1)[0].lower() in TEXT_TYPES


def header_line(line: str) -> Panel | None:
    """The panel a header line names, or the bytes left that a line of an
    element says; None for a line that is neither."""
    if not line.startswith("# panel "):
        return None
    named, _, tail = line[2:].partition(": ")
    steps = named.split(STEP_MARK)
    path = []
    for index in range(0, len(steps), 2):
        panel = PANEL_STEP.match(steps[index])
        element = ELEMENT_STEP.match(steps[index + 1]) if index + 1 < len(steps) else None
        if panel is None or (index + 1 < len(steps) and element is None):
            return None
        record = -1 if panel[2] is None else int(panel[2])
        if element is None:
            match = HEADER_TAIL.match(tail)
            if match is None:
                return None
            if match[2] is not None:
                found = Panel(int(panel[1]), record, match[1], int(match[2]), int(match[4]))
            elif match[5] is not None:
                found = Panel(int(panel[1]), record, match[1], 0, int(match[5]))
            else:
                found = Panel(int(panel[1]), record, match[1], 0, int(match[7]))
                found.order = match[6]
            found.path = tuple(path)
            return found
        path.append((int(panel[1]), record, element[1], int(element[2])))
    match = LEFT_TAIL.match(tail)
    if match is None:
        return None
    found = Panel(0, -1, "left", int(match[1]), int(match[2]))
    found.path = tuple(path)
    found.message = match[3] or ""
    return found


def number(text: str):
    """A value as the dump writes it: None for one the file ends inside ("??")."""
    return None if text == "??" else int(text)


def text_bytes(text) -> bytes | None:
    """The bytes a text panel read, from its text as dumped: characters as
    UTF-8, escapes as their bytes. None for no text, or one the file ends
    inside ("??" at its end), or one a TextZ found no NUL in."""
    if not isinstance(text, str) or text.endswith("??") or text.endswith(" (no NUL)"):
        return None
    out = bytearray()
    at = 0
    while at < len(text):
        if text[at] != "\\":
            out += text[at].encode("utf-8")
            at += 1
        elif text[at + 1:at + 2] == "x":
            out.append(int(text[at + 2:at + 4], 16))
            at += 4
        else:
            out.append(ESCAPES[text[at + 1]])
            at += 2
    return bytes(out)


def text_of(panel) -> bytes | None:
    """A text panel's bytes; None for a missing panel, one of another type or
    a text cut short."""
    if panel is None or not panel.is_text() or len(panel.values) != 1:
        return None
    return text_bytes(panel.values[0][0])


def dump(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> tuple[list[Panel], list[str]]:
    """The dump's panels, and what went wrong running it."""
    run = subprocess.run([program, "--format", str(format_path), str(sample)], capture_output=True, text=True)
    problems = [] if run.returncode == 0 else [f"tessary-dump ended with status {run.returncode}: {run.stderr}"]
    panels: list[Panel] = []
    for line in run.stdout.splitlines():
        if panels and panels[-1].is_text() and len(panels[-1].values) < panels[-1].count:
            # A text may look like anything, a header or "[" too.
            panels[-1].values.append([line])
            continue
        header = header_line(line)
        if header:
            panels.append(header)
        elif not panels:
            problems.append(f"a value before any header: {line!r}")
        elif line.startswith("["):
            panels[-1].values.append([number(v) for v in line.strip("[] ").split(" | ")])
        else:
            panels[-1].values.append([number(line)])
    return panels, problems


def expect(problems: list[str], what: str, dumped, wanted) -> None:
    if dumped != wanted:
        problems.append(f"{what}: tessary-dump {dumped!r}, independent reader {wanted!r}")


def panel_values(panels: list[Panel], number: int, problems: list[str]) -> list[list[int]]:
    if len(panels) < number:
        problems.append(f"panel {number} was not dumped")
        return []
    panel = panels[number - 1]
    if len(panel.values) != panel.count:
        problems.append(f"panel {number}: {len(panel.values)} values printed, {panel.count} in its header")
    return panel.values


def check_wav(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    panels, problems = dump(program, format_path, sample)
    with wave.open(str(sample), "rb") as wav:
        channels, width, rate, frames = wav.getnchannels(), wav.getsampwidth(), wav.getframerate(), wav.getnframes()
        samples = list(struct.unpack(f"<{frames * channels}h", wav.readframes(frames)))
    fmt = panel_values(panels, 2, problems)
    if fmt:
        expect(problems, "channels", fmt[0][6], channels)
        expect(problems, "sample rate", fmt[0][7], rate)
        expect(problems, "bits per sample", fmt[0][10], width * 8)
    data = panel_values(panels, 3, problems)
    if data:
        expect(problems, "frames (data bytes / block align)", data[0][4] // (channels * width), frames)
    dumped = [v[0] for v in panel_values(panels, 4, problems)]
    expect(problems, "sample count", len(dumped), frames * channels)
    expect(problems, "samples", dumped, samples)
    return problems


def identify(sample: pathlib.Path, spec: str) -> str:
    return subprocess.run(["identify", "-format", spec, str(sample)], capture_output=True, text=True,
                          check=True).stdout


def check_bmp(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    panels, problems = dump(program, format_path, sample)
    width, height = (int(v) for v in identify(sample, "%w %h").split())
    # Every pixel's red, green and blue, row by row from the top, as identify reads them.
    spec = ";".join(f"%[fx:int(255*p{{{x},{y}}}.{c}+0.5)]" for y in range(height) for x in range(width)
                    for c in "rgb")
    wanted = [int(v) for v in identify(sample, spec).split(";")]
    info = panel_values(panels, 2, problems)
    if info:
        expect(problems, "width", info[0][1], width)
        expect(problems, "height", info[0][2], height)
        expect(problems, "bits per pixel", info[0][4], 24)
    pixels = [v[0] for v in panel_values(panels, 4, problems)]
    stride = (width * 3 + 3) // 4 * 4
    expect(problems, "pixel bytes", len(pixels), stride * height)
    if len(pixels) >= stride * height:
        # Rows are stored bottom row first, each pixel blue, green, red.
        dumped = [pixels[(height - 1 - y) * stride + 3 * x + 2 - c] for y in range(height) for x in range(width)
                  for c in range(3)]
        expect(problems, "pixels (r, g, b from the top left)", dumped, wanted)
    return problems


SECTION = re.compile(r"^\s*\[\s*(\d+)\]\s(.*)$")
TYPES = {"NULL": 0, "PROGBITS": 1, "SYMTAB": 2, "STRTAB": 3, "RELA": 4, "HASH": 5, "DYNAMIC": 6, "NOTE": 7,
         "NOBITS": 8, "REL": 9, "DYNSYM": 11, "INIT_ARRAY": 14, "FINI_ARRAY": 15, "PREINIT_ARRAY": 16,
         "GROUP": 17, "SYMTAB SECTION INDICES": 18, "GNU_HASH": 0x6FFFFFF6, "VERDEF": 0x6FFFFFFD,
         "VERNEED": 0x6FFFFFFE, "VERSYM": 0x6FFFFFFF, "X86_64_UNWIND": 0x70000001}
FLAGS = {"W": 0x1, "A": 0x2, "X": 0x4, "M": 0x10, "S": 0x20, "I": 0x40, "L": 0x80, "G": 0x200, "T": 0x400,
         "C": 0x800}


def readelf_sections(sample: pathlib.Path) -> list[list[int]]:
    """Each section's type, flags, address, offset, size, link, info,
    alignment and entry size, as readelf -S -W prints them."""
    text = subprocess.run(["readelf", "-S", "-W", str(sample)], capture_output=True, text=True, check=True).stdout
    sections = []
    for line in text.splitlines():
        match = SECTION.match(line)
        if not match:
            continue
        tokens = match[2].split()
        # The name may be empty; the address is the first 16-digit field.
        at = next(i for i, t in enumerate(tokens) if re.fullmatch(r"[0-9a-f]{16}", t))
        kind = tokens[at - 1]
        address, offset, size, entsize = (int(t, 16) for t in tokens[at:at + 4])
        rest = tokens[at + 4:]
        letters = rest[0] if len(rest) == 4 else ""
        link, info, align = (int(t) for t in rest[-3:])
        flags = 0
        for letter in letters:
            flags |= FLAGS.get(letter, -1 << 40)
        sections.append([TYPES.get(kind, -1), flags, address, offset, size, link, info, align, entsize])
    return sections


def check_elf(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    panels, problems = dump(program, format_path, sample)
    header_text = subprocess.run(["readelf", "-h", "-W", str(sample)], capture_output=True, text=True,
                                 check=True).stdout
    fields = dict(line.strip().split(":", 1) for line in header_text.splitlines()[1:] if ":" in line)
    wanted = readelf_sections(sample)
    header = panel_values(panels, 1, problems)
    if header:
        expect(problems, "e_shoff", header[0][21], int(fields["Start of section headers"].split()[0]))
        expect(problems, "e_shnum", header[0][27], int(fields["Number of section headers"]))
    if len(panels) >= 3:
        expect(problems, "where the section headers are dumped from", panels[2].offset,
               int(fields["Start of section headers"].split()[0]))
    # sh_type, sh_flags, sh_addr, sh_offset, sh_size, sh_link, sh_info, sh_addralign, sh_entsize
    dumped = [[s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9]] for s in panel_values(panels, 3, problems)]
    expect(problems, "section count", len(dumped), len(wanted))
    for index, (mine, theirs) in enumerate(zip(dumped, wanted)):
        expect(problems, f"section {index} (type, flags, addr, offset, size, link, info, align, entsize)", mine,
               theirs)
    return problems


def records(panels: list[Panel], first: int, last: int, problems: list[str]) -> list[dict[int, Panel]]:
    """The readings of panels first to last, one dict per record, in order;
    records numbered 0, 1, 2... and each panel once per record."""
    found: list[dict[int, Panel]] = []
    for panel in panels:
        if not first <= panel.number <= last:
            continue
        if panel.record < 0:
            problems.append(f"panel {panel.number} read outside a record")
            continue
        if panel.record == len(found):
            found.append({})
        if panel.record != len(found) - 1 or panel.number in found[-1]:
            problems.append(f"panel {panel.number}, record {panel.record} out of order")
            continue
        found[-1][panel.number] = panel
    for index, record in enumerate(found):
        if sorted(record) != list(range(first, last + 1)):
            problems.append(f"record {index} read panels {sorted(record)}")
    return found


def path_text(path: tuple) -> str:
    """A path as the dump writes it."""
    return STEP_MARK.join(f"panel {panel}" + ("" if record < 0 else f", record {record}")
                          + f"{STEP_MARK}{block} {index}" for panel, record, block, index in path)


class Element:
    """One element of a block as the dump read it: its panels by number, the
    elements read inside it, in order, and any lines of bytes it left."""

    def __init__(self, path: tuple) -> None:
        self.path = path
        self.panels: dict[int, Panel] = {}
        self.children: list[Element] = []
        self.lefts: list[Panel] = []

    def depth(self) -> int:
        return len(self.path)

    def name(self) -> str:
        return path_text(self.path)


def block_elements(panels: list[Panel], problems: list[str]) -> list["Element"]:
    """The elements of the format's own block panels, each with those read
    inside it, in the order the dump wrote them. Elements of one block panel
    count from 0 without a gap, each panel once in an element, and an
    element's elements only after a panel of it."""
    found: dict[tuple, Element] = {}
    top: list[Element] = []
    for panel in panels:
        if not panel.path:
            continue
        element = found.get(panel.path)
        if element is None:
            element = found[panel.path] = Element(panel.path)
            outer = found.get(panel.path[:-1])
            if len(panel.path) > 1 and outer is None:
                problems.append(f"{element.name()}: read inside an element that has no panel dumped before")
            siblings = top if outer is None else outer.children
            before = sum(1 for e in siblings if e.path[-1][:3] == panel.path[-1][:3])
            if panel.path[-1][3] != before:
                problems.append(f"{element.name()}: element {panel.path[-1][3]} after {before} of its panel")
            siblings.append(element)
        if panel.kind == "left":
            element.lefts.append(panel)
        elif panel.record >= 0 or panel.number in element.panels:
            problems.append(f"{element.name()}: panel {panel.number} read twice or in a record")
        else:
            element.panels[panel.number] = panel
    # A header of a block panel itself, where the dump writes one, counts its elements.
    for panel in panels:
        block = panel.kind.split(" ", 1)[0]
        inside = top if not panel.path else found[panel.path].children if panel.path in found else []
        mine = [e for e in inside if e.path[-1][:3] == (panel.number, panel.record, block)]
        if mine and panel.kind != "left" and panel.count != len(mine):
            where = path_text(panel.path) + (STEP_MARK if panel.path else "") + f"panel {panel.number}"
            problems.append(f"{where}: {panel.count} elements in its header, {len(mine)} dumped")
    return top


def every_element(elements: list[Element]):
    """Elements and those inside them, depth first, in the file's order."""
    for element in elements:
        yield element
        yield from every_element(element.children)


def one_value(panel: Panel | None):
    """A panel's one value of one entry; None for a missing panel or another shape."""
    if panel is None or len(panel.values) != 1 or len(panel.values[0]) != 1:
        return None
    return panel.values[0][0]


def count_of(panel: Panel | None) -> int:
    """Elements or bytes skipped; 0 for a panel the dump did not show."""
    return 0 if panel is None else panel.count


def no_bytes_left(elements: list[Element], problems: list[str]) -> None:
    """Elements whose panels read exactly their size: no bytes left, no reading past the end."""
    for element in every_element(elements):
        for left in element.lefts:
            problems.append(f"{element.name()}: {left.count} bytes left from offset {left.offset}"
                            + (f"; {left.message}" if left.message else ""))


PNG_CHUNK = re.compile(r"^\s*chunk (\S{4}) at offset 0x([0-9a-f]+), length (\d+)")


def check_png(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    checked = subprocess.run(["pngcheck", "-v", str(sample)], capture_output=True, text=True)
    if checked.returncode != 0:
        return [f"pngcheck finds the sample broken: {checked.stdout}"]
    # pngcheck gives the offset of a chunk's type, 4 bytes into the chunk.
    wanted = [(m[1], int(m[2], 16) - 4, int(m[3])) for m in map(PNG_CHUNK.match, checked.stdout.splitlines()) if m]
    panels, problems = dump(program, format_path, sample)
    signature = panel_values(panels, 1, problems)
    if signature:
        expect(problems, "signature", signature[0], [137, 80, 78, 71, 13, 10, 26, 10])
    chunks = block_elements(panels, problems)
    dumped = []
    for element in chunks:
        head, kind, data, crc = (element.panels.get(n) for n in (1, 2, 3, 4))
        if None in (head, kind, data, crc) or len(element.panels) != 4 or element.children:
            problems.append(f"{element.name()}: read panels {sorted(element.panels)} and "
                            f"{len(element.children)} elements, the chunk's 4 panels in the format")
            continue
        length = one_value(head)
        # The type as dumped, compared with pngcheck's name as it is.
        name = kind.values[0][0] if kind.is_text() and len(kind.values) == 1 else None
        what = f"{element.name()} ({name})"
        dumped.append((name, head.offset, length))
        expect(problems, f"{what}: element of panel", element.path[-1][:3], (2, -1, "Chunk"))
        expect(problems, f"{what}: type dumped from", kind.offset, head.offset + 4)
        expect(problems, f"{what}: type bytes", len(text_of(kind) or b""), 4)
        body = byte_values(data) or b""
        expect(problems, f"{what}: data bytes", len(data.values), length)
        expect(problems, f"{what}: data offset", data.offset, head.offset + 8)
        expect(problems, f"{what}: CRC of type and data", one_value(crc), zlib.crc32((text_of(kind) or b"") + body))
    expect(problems, "chunks (type, offset, length)", dumped, wanted)
    no_bytes_left(chunks, problems)
    return problems


def riff_tree(sample: pathlib.Path) -> list[tuple]:
    """Every chunk of a RIFF file as Python's chunk module reads it, depth
    first, those of RIFF and LIST chunks opened: (depth, id, offset, size,
    form type or None)."""
    tree = []

    def walk(outer, start: int, depth: int) -> None:
        # outer: the file, or a chunk whose data starts at byte start.
        while True:
            try:
                part = chunk.Chunk(outer, bigendian=False)
            except EOFError:
                return
            # The chunk's offset counts within outer's data, after the 8-byte head.
            at = start + part.offset - 8
            form = part.read(4) if part.getname() in (b"RIFF", b"LIST") else None
            tree.append((depth, part.getname(), at, part.getsize(), form))
            if form is not None:
                walk(part, at + 8, depth + 1)
            part.skip()

    with open(sample, "rb") as file:
        walk(file, 0, 1)
    return tree


def check_wav_info(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    panels, problems = dump(program, format_path, sample)
    wanted = riff_tree(sample)
    if not any(form == b"INFO" for _, _, _, _, form in wanted):
        problems.append(f"the sample has no LIST chunk of form INFO: {wanted}")
    chunks = block_elements(panels, problems)
    dumped = []
    for element in every_element(chunks):
        name, head, form, skip = (element.panels.get(n) for n in (1, 2, 3, 4))
        if name is None or head is None:
            problems.append(f"{element.name()}: no id or size dumped")
            continue
        size = one_value(head)
        opened = count_of(form) > 0
        dumped.append((element.depth(), text_of(name), name.offset, size, text_of(form) if opened else None))
        expect(problems, f"{element.name()}: size dumped from", head.offset, name.offset + 4)
        if opened:
            expect(problems, f"{element.name()}: form type dumped from", form.offset, name.offset + 8)
            expect(problems, f"{element.name()}: bytes skipped", count_of(skip), 0)
        else:
            expect(problems, f"{element.name()}: data and pad bytes skipped", count_of(skip),
                   None if size is None else size + size % 2)
            expect(problems, f"{element.name()}: data skipped from", None if skip is None else skip.offset,
                   name.offset + 8)
            expect(problems, f"{element.name()}: chunks inside", len(element.children), 0)
    expect(problems, "chunks (depth, id, offset, size, form type)", dumped, wanted)
    no_bytes_left(chunks, problems)
    return problems


MP4_ATOM = re.compile(r"^( *)Atom (.{4}) @ (\d+) of size: (\d+), ends @ (\d+)")
# The boxes the format opens; after a version and flags for the full
# boxes, and a count of the boxes inside for the counted ones.
MP4_CONTAINERS = {"moov", "trak", "edts", "mdia", "minf", "dinf", "stbl", "udta", "ilst", "meta", "stsd", "dref"}
MP4_FULL = {"meta", "stsd", "dref"}
MP4_COUNTED = {"stsd", "dref"}


def atomicparsley_tree(sample: pathlib.Path) -> list[list]:
    """The boxes AtomicParsley -T lists, depth first, those inside
    MP4_CONTAINERS only (it opens others, such as a sample entry): [depth,
    type, offset, size, the count of boxes it lists inside]."""
    text = subprocess.run(["AtomicParsley", str(sample), "-T"], capture_output=True, text=True, check=True).stdout
    tree: list[list] = []
    opened: list[list] = []  # the boxes enclosing the current one, outer first
    for match in map(MP4_ATOM.match, text.lstrip("\ufeff").splitlines()):
        if not match:
            continue
        # Five spaces before a box inside a top-level one, four more a level.
        depth = (len(match[1]) + 2) // 4 + 1
        del opened[depth - 1:]
        box = [depth, match[2], int(match[3]), int(match[4]), 0]
        if len(opened) == depth - 1 and all(outer[1] in MP4_CONTAINERS for outer in opened):
            tree.append(box)
            if opened:
                opened[-1][4] += 1
        opened.append(box)
    return tree


def check_mp4(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    panels, problems = dump(program, format_path, sample)
    wanted = atomicparsley_tree(sample)
    boxes = block_elements(panels, problems)
    dumped = []
    for element in every_element(boxes):
        head, kind, flags, count, skip = (element.panels.get(n) for n in (1, 2, 3, 4, 5))
        if head is None or kind is None:
            problems.append(f"{element.name()}: no size or type dumped")
            continue
        size, name = one_value(head), (text_of(kind) or b"").decode("latin-1")
        dumped.append([element.depth(), name, head.offset, size, len(element.children)])
        what = f"{element.name()} ({name})"
        expect(problems, f"{what}: type dumped from", kind.offset, head.offset + 4)
        expect(problems, f"{what}: version and flags read", count_of(flags), int(name in MP4_FULL))
        expect(problems, f"{what}: count of boxes read", count_of(count), int(name in MP4_COUNTED))
        if name in MP4_FULL:
            expect(problems, f"{what}: version and flags dumped from", flags.offset, head.offset + 8)
        if name in MP4_COUNTED:
            expect(problems, f"{what}: its count of boxes", one_value(count), len(element.children))
        if name not in MP4_CONTAINERS:
            expect(problems, f"{what}: bytes skipped", count_of(skip), None if size is None else size - 8)
            expect(problems, f"{what}: skipped from", None if skip is None else skip.offset, head.offset + 8)
    expect(problems, "boxes (depth, type, offset, size, boxes inside)", dumped, wanted)
    no_bytes_left(boxes, problems)
    return problems


def single(panels: list[Panel], number: int, problems: list[str]):
    """Panel number's one value, of one entry; None without it."""
    values = panel_values(panels, number, problems)
    return values[0][0] if len(values) == 1 and len(values[0]) == 1 else None


def check_riff(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    panels, problems = dump(program, format_path, sample)
    wanted = []
    with open(sample, "rb") as file:
        riff = chunk.Chunk(file, bigendian=False)
        header = [riff.getname(), riff.getsize(), riff.read(4)]
        while True:
            try:
                part = chunk.Chunk(riff, bigendian=False)
            except EOFError:
                break
            # offset: where the chunk's data starts, after its 8-byte head,
            # counted within the RIFF chunk's data, which starts at byte 8.
            wanted.append((part.getname(), part.getsize(), 8 + part.offset - 8))
            part.skip()
    if len(panels) >= 3:
        expect(problems, "RIFF header (id, size, form type)",
               [text_of(panels[0]), single(panels, 2, problems), text_of(panels[2])], header)
    else:
        problems.append(f"{len(panels)} panels dumped before the chunks, 3 in the format")
    dumped = []
    for index, record in enumerate(records(panels, 5, 7, problems)):
        if len(record) != 3:
            continue
        name, head, skip = record[5], record[6], record[7]
        size = head.values[0][0] if len(head.values) == 1 and len(head.values[0]) == 1 else None
        dumped.append((text_of(name), size, name.offset))
        expect(problems, f"record {index}: size dumped from", head.offset, name.offset + 4)
        expect(problems, f"record {index}: data skipped from", skip.offset, name.offset + 8)
        expect(problems, f"record {index}: data and pad bytes skipped", skip.count,
               size + size % 2 if size is not None else None)
    expect(problems, "chunks (id, size, offset)", dumped, wanted)
    return problems


def byte_values(panel: Panel):
    """A panel of uInt8 as the bytes it read; None when a value is no byte
    (a struct, "??", a number out of range)."""
    values = [v[0] if len(v) == 1 else None for v in panel.values]
    return bytes(values) if all(v is not None and 0 <= v < 256 for v in values) else None


def ico_entry(entry, name: str) -> int:
    # Pillow's directory entries are dicts in Debian 12's 9.4, named tuples later.
    return entry[name] if isinstance(entry, dict) else getattr(entry, name)


def check_ico(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    from PIL import BmpImagePlugin, IcoImagePlugin  # only this check needs Pillow
    panels, problems = dump(program, format_path, sample)
    data = sample.read_bytes()
    # identify lists the pictures in the directory's order.
    frames = [tuple(int(v) for v in size.split("x")) for size in identify(sample, "%wx%h\n").split()]
    with open(sample, "rb") as file:
        # Pillow orders its entries largest first.
        wanted_entries = sorted((ico_entry(e, "width"), ico_entry(e, "height"), ico_entry(e, "bpp"),
                                 ico_entry(e, "size"), ico_entry(e, "offset"))
                                for e in IcoImagePlugin.IcoFile(file).entry)
    header = panel_values(panels, 1, problems)
    if header:
        expect(problems, "header (reserved, type, pictures)", header[0], [0, 1, len(frames)])
    directory = panel_values(panels, 2, problems)
    # 0 stands for 256 pixels.
    expect(problems, "picture sizes in the directory", [((e[0] or 256), (e[1] or 256)) for e in directory],
           frames)
    expect(problems, "directory entries (width, height, bits per pixel, size, offset)",
           sorted(((e[0] or 256), (e[1] or 256), e[5], e[6], e[7]) for e in directory), wanted_entries)
    # Where each picture is, in the directory's order: read here only to
    # find the sample's own bytes; the entries themselves are Pillow's above.
    count = struct.unpack_from("<H", data, 4)[0]
    places = [struct.unpack_from("<II", data, 6 + 16 * i + 8) for i in range(count)]
    pictures = records(panels, 4, 5, problems)
    expect(problems, "pictures read", len(pictures), len(frames))
    for index, (record, (size, offset), frame) in enumerate(zip(pictures, places, frames)):
        if len(record) != 2:
            continue
        at, picture = record[4], record[5]
        expect(problems, f"picture {index}: the At goes to", at.offset, offset)
        expect(problems, f"picture {index}: dumped from offset", picture.offset, offset)
        body = byte_values(picture) or b""
        expect(problems, f"picture {index}: size", len(picture.values), size)
        expect(problems, f"picture {index}: bytes equal the file's", body == data[offset:offset + size], True)
        # The picture decoded from the bytes dumped, by identify for a PNG, by
        # Pillow's reader of headerless bitmaps otherwise (whose height counts
        # the AND mask's rows as well as the picture's).
        try:
            if body.startswith(b"\x89PNG\r\n\x1a\n"):
                with tempfile.NamedTemporaryFile(suffix=".png") as png:
                    png.write(body)
                    png.flush()
                    decoded = tuple(int(v) for v in identify(pathlib.Path(png.name), "%w %h").split())
            else:
                width, height = BmpImagePlugin.DibImageFile(io.BytesIO(body)).size
                decoded = (width, height // 2)
        except Exception as error:  # a broken format hands the readers anything
            decoded = f"not a picture: {error}"
        expect(problems, f"picture {index}: size decoded from the dumped bytes", decoded, frame)
    return problems


def dos_time(date_time: tuple) -> tuple[int, int]:
    """MS-DOS time and date of a ZipInfo's date_time."""
    year, month, day, hour, minute, second = date_time
    return hour << 11 | minute << 5 | second // 2, (year - 1980) << 9 | month << 5 | day


def check_zip(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    panels, problems = dump(program, format_path, sample)
    with zipfile.ZipFile(sample) as archive:
        infos = archive.infolist()
        contents = [archive.read(info) for info in infos]
        central_at, comment = archive.start_dir, archive.comment
    end_at = sample.stat().st_size - 22 - len(comment)
    if len(panels) >= 3:
        expect(problems, "the At to the end of central directory record goes to", panels[0].offset, end_at)
        expect(problems, "the end record dumped from", panels[1].offset, end_at)
        expect(problems, "the At to the central directory goes to", panels[2].offset, central_at)
    end = panel_values(panels, 2, problems)
    if end:
        # signature, disk, disk of the central directory, entries here, entries, size, offset, comment
        expect(problems, "end of central directory record", end[0],
               [0x06054B50, 0, 0, len(infos), len(infos), end_at - central_at, central_at, len(comment)])
    members = records(panels, 5, 14, problems)
    expect(problems, "members read", len(members), len(infos))
    for index, (record, info, content) in enumerate(zip(members, infos, contents)):
        if len(record) != 10 or not record[5].values or not record[10].values:
            problems.append(f"member {index}: its headers were not read")
            continue
        name = info.orig_filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
        time, date = dos_time(info.date_time)
        if index == 0:
            expect(problems, "first central header dumped from", record[5].offset, central_at)
        expect(problems, f"member {index}: central header", record[5].values[0],
               [0x02014B50, info.create_system << 8 | info.create_version, info.reserved << 8 | info.extract_version,
                info.flag_bits,
                info.compress_type, time, date, info.CRC, info.compress_size, info.file_size, len(name),
                len(info.extra), len(info.comment), info.volume, info.internal_attr, info.external_attr,
                info.header_offset])
        expect(problems, f"member {index}: name", byte_values(record[6]), name)
        expect(problems, f"member {index}: extra field", byte_values(record[7]), info.extra)
        expect(problems, f"member {index}: comment", byte_values(record[8]), info.comment)
        expect(problems, f"member {index}: the At to the local header goes to", record[9].offset, info.header_offset)
        expect(problems, f"member {index}: local header dumped from", record[10].offset, info.header_offset)
        local = record[10].values[0]
        # Sizes and CRC are 0 in a local header whose data descriptor holds them.
        sizes = [0, 0, 0] if info.flag_bits & 0x8 else [info.CRC, info.compress_size, info.file_size]
        expect(problems, f"member {index}: local header (all but the extra field's length)",
               local[:10], [0x04034B50, info.reserved << 8 | info.extract_version, info.flag_bits,
                            info.compress_type, time, date,
                            *sizes, len(name)])
        expect(problems, f"member {index}: local name", byte_values(record[11]), name)
        # zipfile writes the same extra field into both headers.
        expect(problems, f"member {index}: local extra field", byte_values(record[12]), info.extra)
        raw = byte_values(record[13]) or b""
        expect(problems, f"member {index}: compressed size", len(record[13].values), info.compress_size)
        try:
            unpacked = raw if info.compress_type == zipfile.ZIP_STORED else zlib.decompress(raw, -15)
        except zlib.error as error:
            unpacked = f"not deflated data: {error}"
        expect(problems, f"member {index} ({info.filename}): data unpacked", unpacked, content)
        # Back past the central header: where the next one starts, or after
        # the last, the end record.
        following = members[index + 1][5].offset if index + 1 < len(members) and 5 in members[index + 1] else end_at
        expect(problems, f"member {index}: the At back to the central directory goes to", record[14].offset,
               following)
    return problems


PROGRAM_HEADER = re.compile(r"^\s+([A-Z_]+|LOOS\+0x[0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)"
                            r"\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+([RWE ]*?)\s+0x([0-9a-f]+)$")
SEGMENT_TYPES = {"NULL": 0, "LOAD": 1, "DYNAMIC": 2, "INTERP": 3, "NOTE": 4, "SHLIB": 5, "PHDR": 6, "TLS": 7,
                 "GNU_EH_FRAME": 0x6474E550, "GNU_STACK": 0x6474E551, "GNU_RELRO": 0x6474E552,
                 "GNU_PROPERTY": 0x6474E553}
SEGMENT_FLAGS = {"R": 4, "W": 2, "E": 1}


def readelf_program_headers(sample: pathlib.Path) -> list[list[int]]:
    """Each program header's type, flags, offset, virtual and physical
    address, size in the file and in memory, and alignment, as readelf -l -W
    prints them."""
    text = subprocess.run(["readelf", "-l", "-W", str(sample)], capture_output=True, text=True, check=True).stdout
    headers = []
    for match in map(PROGRAM_HEADER.match, text.splitlines()):
        if not match:
            continue
        flags = sum(SEGMENT_FLAGS[letter] for letter in match[7].replace(" ", ""))
        kind = SEGMENT_TYPES.get(match[1], int(match[1][5:], 16) + 0x60000000 if match[1].startswith("LOOS") else -1)
        offset, vaddr, paddr, filesz, memsz, align = (int(match[i], 16) for i in (2, 3, 4, 5, 6, 8))
        headers.append([kind, flags, offset, vaddr, paddr, filesz, memsz, align])
    return headers


def readelf_section_names(sample: pathlib.Path) -> list[str]:
    text = subprocess.run(["readelf", "-S", "-W", str(sample)], capture_output=True, text=True, check=True).stdout
    names = []
    for match in map(SECTION.match, text.splitlines()):
        if match:
            tokens = match[2].split()
            at = next(i for i, t in enumerate(tokens) if re.fullmatch(r"[0-9a-f]{16}", t))
            names.append(" ".join(tokens[:at - 1]))
    return names


def check_elf_program(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    panels, problems = dump(program, format_path, sample)
    header_text = subprocess.run(["readelf", "-h", "-W", str(sample)], capture_output=True, text=True,
                                 check=True).stdout
    fields = {key.strip(): value.split()[0] for key, value in
              (line.split(":", 1) for line in header_text.splitlines()[1:] if ":" in line)}
    phoff, phnum = int(fields["Start of program headers"]), int(fields["Number of program headers"])
    shoff, shnum = int(fields["Start of section headers"]), int(fields["Number of section headers"])
    shstrndx = int(fields["Section header string table index"])
    segments, sections, names = readelf_program_headers(sample), readelf_sections(sample), readelf_section_names(sample)
    expect(problems, "program headers listed by readelf", len(segments), phnum)
    header = panel_values(panels, 1, problems)
    if header:
        expect(problems, "e_phoff, e_shoff", [header[0][20], header[0][21]], [phoff, shoff])
        expect(problems, "e_phnum, e_shnum, e_shstrndx", [header[0][25], header[0][27], header[0][28]],
               [phnum, shnum, shstrndx])
    if len(panels) >= 7:
        expect(problems, "the At to the program headers goes to", panels[1].offset, phoff)
        expect(problems, "program headers dumped from", panels[2].offset, phoff)
        expect(problems, "the At to the section headers goes to", panels[3].offset, shoff)
        expect(problems, "section headers dumped from", panels[4].offset, shoff)
        if shstrndx < len(sections):
            expect(problems, "the At to the section names goes to", panels[5].offset, sections[shstrndx][3])
            expect(problems, "section name bytes dumped from", panels[6].offset, sections[shstrndx][3])
    else:
        problems.append(f"{len(panels)} panels dumped, 7 in the format")
    dumped = panel_values(panels, 3, problems)
    expect(problems, "program header count", len(dumped), len(segments))
    for index, (mine, theirs) in enumerate(zip(dumped, segments)):
        expect(problems, f"program header {index} (type, flags, offset, vaddr, paddr, filesz, memsz, align)", mine,
               theirs)
    headers = panel_values(panels, 5, problems)
    expect(problems, "section count", len(headers), len(sections))
    for index, (mine, theirs) in enumerate(zip(headers, sections)):
        expect(problems, f"section {index} (type, flags, addr, offset, size, link, info, align, entsize)", mine[1:],
               theirs)
    table = (byte_values(panels[6]) if len(panels) >= 7 else None) or b""
    expect(problems, "section name table size", len(panels[6].values) if len(panels) >= 7 else None,
           sections[shstrndx][4])
    # Each name runs from its sh_name to the next NUL of the table.
    dumped_names = [table[h[0]:table.find(b"\0", h[0])].decode("latin-1") if h[0] is not None and
                    h[0] < len(table) else None for h in headers]
    expect(problems, "section names", dumped_names, names)
    return problems


# The capture's first four bytes as its writer's machine put 0xA1B2C3D4 there.
PCAP_ORDERS = {b"\xd4\xc3\xb2\xa1": "<", b"\xa1\xb2\xc3\xd4": ">"}


def read_pcap(data: bytes):
    """A classic pcap file's byte order ("<" or ">"), its global header after
    the magic and its packets (header fields and captured bytes), by
    struct."""
    order = PCAP_ORDERS[data[:4]]
    header = list(struct.unpack(f"{order}HHiIII", data[4:24]))
    packets = []
    at = 24
    while at < len(data):
        seconds, microseconds, captured, length = struct.unpack(f"{order}IIII", data[at:at + 16])
        packets.append((at, [seconds, microseconds, captured, length], data[at + 16:at + 16 + captured]))
        at += 16 + captured
    return order, header, packets


def check_pcap(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    # One format for the capture of either byte order: the big-endian one is
    # named apart, so that it is not taken for the format's own sample.
    problems: list[str] = []
    orders = []
    for path in (sample, sample.with_name(f"{sample.stem}-big{sample.suffix}")):
        data = path.read_bytes()
        order, header, packets = read_pcap(data)
        orders.append(order)
        panels, found = dump(program, format_path, path)
        problems += [f"{path.name}: {problem}" for problem in found]
        expect(problems, f"{path.name}: the magic, read little-endian", single(panels, 1, problems),
               struct.unpack("<I", data[:4])[0])
        if len(panels) >= 3:
            expect(problems, f"{path.name}: the byte order after the magic (from offset)",
                   (panels[1].order, panels[1].offset), ("big" if order == ">" else "little", 4))
            expect(problems, f"{path.name}: global header dumped from", panels[2].offset, 4)
        header_values = panel_values(panels, 3, problems)
        expect(problems, f"{path.name}: global header (version, thiszone, sigfigs, snaplen, network)",
               header_values[0] if header_values else None, header)
        dumped = records(panels, 5, 6, problems)
        expect(problems, f"{path.name}: packets", len(dumped), len(packets))
        for index, (record, (at, fields, body)) in enumerate(zip(dumped, packets)):
            if len(record) != 2:
                continue
            head, data_panel = record[5], record[6]
            expect(problems, f"{path.name}: packet {index}: header dumped from", head.offset, at)
            expect(problems, f"{path.name}: packet {index}: header (ts_sec, ts_usec, incl_len, orig_len)",
                   head.values[0] if head.values else None, fields)
            expect(problems, f"{path.name}: packet {index}: data dumped from", data_panel.offset, at + 16)
            expect(problems, f"{path.name}: packet {index}: data", byte_values(data_panel), body)
    # Both orders, or the Order panel has nothing to tell apart.
    expect(problems, "the samples' byte orders", orders, ["<", ">"])
    return problems


def json_elements(program: str, format_path: pathlib.Path, sample: pathlib.Path, problems: list[str]) -> list[dict]:
    """The dump's elements as --json writes them, a struct's values keyed by
    its entries' names."""
    run = subprocess.run([program, "--json", "--format", str(format_path), str(sample)], capture_output=True,
                         text=True)
    if run.returncode != 0:
        problems.append(f"tessary-dump --json ended with status {run.returncode}: {run.stderr}")
    return [json.loads(line) for line in run.stdout.splitlines()]


def check_gif(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    from PIL import Image  # only this check and the icon's need Pillow
    panels, problems = dump(program, format_path, sample)
    data = sample.read_bytes()
    with Image.open(sample) as image:
        version, (width, height) = image.info["version"], image.size
        background = image.info["background"]
        # Pillow keeps the global colour table apart from a frame's own.
        table = getattr(image, "global_palette", None)
        colours = table.palette if table is not None else b""
    # Pillow reads the packed byte and the aspect ratio without telling
    # them: those few fields from the bytes.
    packed, aspect = struct.unpack_from("<BxB", data, 10)
    expect(problems, "version", text_of(panels[0]) if panels else None, version)
    # The descriptor by its entries' names, so a name on the wrong entry shows.
    descriptors = [e["value"] for e in json_elements(program, format_path, sample, problems) if e["panel"] == 2]
    descriptor = descriptors[0] if len(descriptors) == 1 and isinstance(descriptors[0], dict) else {}
    expect(problems, "screen descriptor (width, height, global, resolution, sorted, size, background, aspect)",
           [descriptor.get(name) for name in
            ("width", "height", "global", "resolution", "sorted", "size", "background", "aspect")],
           [width, height, int(table is not None), packed >> 4 & 7, packed >> 3 & 1, packed & 7, background, aspect])
    # The same values in the text dump, in the struct's order.
    expect(problems, "screen descriptor as dumped", panel_values(panels, 2, problems),
           [[descriptor.get(name) for name in descriptor]] if descriptor else [])
    dumped = byte_values(panels[2]) if len(panels) >= 3 else None
    expect(problems, "colour table dumped from", panels[2].offset if len(panels) >= 3 else None, 13)
    expect(problems, "colours in the table", None if dumped is None else len(dumped) // 3, len(colours) // 3)
    expect(problems, "the table's colours (red, green, blue)", dumped, colours)
    rest = byte_values(panels[3]) if len(panels) >= 4 else None
    expect(problems, "the rest dumped from", panels[3].offset if len(panels) >= 4 else None, 13 + len(colours))
    expect(problems, "the rest's bytes equal the file's", rest, data[13 + len(colours):])
    return problems


# Each example: its files, its check, and formats broken in ways the check must notice.
EXAMPLES = {
    "wav": ("wav-pcm16", check_wav, [
        ('limit = "=@3.5 / 2"', 'limit = "=@3.5 / 2 - 1"'),
        ('type = "Int16"', 'type = "uInt16"'),
        ('limit = 1\n\n[[panel]]\ntype = "Int16"', 'limit = 1\n\n[[panel]]\ntype = "Skip"\nlimit = 2\n\n'
                                                     '[[panel]]\ntype = "Int16"'),
    ]),
    "bmp": ("bmp-pixels", check_bmp, [
        ('limit = "=@1.6 - @pos"', 'limit = "=@1.6 - @pos - 3"'),
        ('+ 3) / 4 * 4)', ') / 4 * 4)'),
        ('display = "base10"', 'display = "base10"\nbyte-order = "big"'),
    ]),
    "elf": ("elf-sections", check_elf, [
        ('limit = "=@1.e_shoff - @pos"', 'limit = "=@1.e_shoff - @pos + 64"'),
        ('limit = "=@1.e_shnum"', 'limit = "=@1.e_shnum - 1"'),
        ('entries = ["uInt32 sh_name", "uInt32 sh_type", "uInt64 sh_flags"',
         'entries = ["uInt32 sh_name", "uInt64 sh_type", "uInt32 sh_flags"'),
        ('=@1.e_shnum"', '=@1.e_phnum"'),
        ('"uInt16 e_shnum", "uInt16 e_shstrndx"', '"uInt16 e_shstrndx", "uInt16 e_shnum"'),
    ]),
    "png": ("png-chunks", check_png, [
        ('limit = "=@1"', 'limit = "=@1 + 1"'),
        # The length one level up is the signature's first byte.
        ('limit = "=@1"', 'limit = "=@^1"'),
        ('byte-order = "big"', 'byte-order = "little"'),
        ('type = "Text"\nlimit = 4', 'type = "Text"\nlimit = 3'),
        ('# the length of the data\n[[block.panel]]\ntype = "uInt32"',
         '# the length of the data\n[[block.panel]]\ntype = "uInt16"'),
        ('# the chunks, one element each\n[[panel]]\ntype = "Chunk"\nlimit = "EOF"',
         '# the chunks, one element each\n[[panel]]\ntype = "Chunk"\nlimit = 4'),
    ]),
    "wavinfo": ("wav-info", check_wav_info, [
        ("? 0 : @2 + @2 % 2'", "? 0 : @2'"),
        # One level up: the size of the chunk around.
        ("? 0 : @2 + @2 % 2'", "? 0 : @^2 + @^2 % 2'"),
        ('# whose skip reached its end\n[[block.panel]]\ntype = "Chunk"\nlimit = "EOF"\nsize = "=8 + @2 + @2 % 2"',
         '# whose skip reached its end\n[[block.panel]]\ntype = "Chunk"\nlimit = "EOF"\nsize = "=8 + @2"'),
        ('the whole file\n[[panel]]\ntype = "Chunk"\nlimit = "EOF"\nsize = "=8 + @2 + @2 % 2"',
         'the whole file\n[[panel]]\ntype = "Chunk"\nlimit = "EOF"\nsize = "=@2"'),
        ("limit = '=@1 == \"RIFF\" || @1 == \"LIST\" ? 4 : 0'", "limit = '=@1 == \"RIFF\" ? 4 : 0'"),
        ('type = "Text"\nlimit = 4', 'type = "Text"\nlimit = 3'),
        ('# the size of its data\n[[block.panel]]\ntype = "uInt32"',
         '# the size of its data\n[[block.panel]]\ntype = "uInt16"'),
        ('display = "base10"', 'display = "base10"\nbyte-order = "big"'),
    ]),
    "mp4": ("mp4-boxes", check_mp4, [
        ('@2 == "stbl" || ', ''),
        ("? 0 : @1 - 8'", "? 0 : @1 - 4'"),
        ('none after a skip\n[[block.panel]]\ntype = "Box"\nlimit = "EOF"\nsize = "=@1"',
         'none after a skip\n[[block.panel]]\ntype = "Box"\nlimit = "EOF"\nsize = "=@1 + 8"'),
        ('# the top-level boxes\n[[panel]]\ntype = "Box"\nlimit = "EOF"',
         '# the top-level boxes\n[[panel]]\ntype = "Box"\nlimit = 3'),
        ("limit = '=@2 == \"meta\" || @2 == \"stsd\"", "limit = '=@2 == \"stsd\""),
        ("limit = '=@2 == \"stsd\" || @2 == \"dref\" ? 1 : 0'", "limit = '=@2 == \"stsd\" ? 1 : 0'"),
        ('type = "Text"\nlimit = 4', 'type = "Text"\nlimit = 3'),
        ('byte-order = "big"', 'byte-order = "little"'),
    ]),
    "riff": ("riff-chunks", check_riff, [
        ('limit = "=@6 + @6 % 2"', 'limit = "=@6"'),
        ("# the chunk's id\n[[panel]]\ntype = \"Text\"\nlimit = 4",
         "# the chunk's id\n[[panel]]\ntype = \"Text\"\nlimit = 3"),
        ('# "RIFF"\n[[panel]]\ntype = "Text"\nlimit = 4', '# "RIFF"\n[[panel]]\ntype = "TextZ"\nlimit = 4'),
        ('display = "base10"', 'display = "base10"\nbyte-order = "big"'),
        ('type = "Repeat"\nlimit = "EOF"', 'type = "Repeat"\nlimit = 2'),
    ]),
    "ico": ("ico-images", check_ico, [
        ('limit = "=@2[@rec].8"', 'limit = "=@2[@rec].8 + 1"'),
        ('limit = "=@2[@rec].8"', 'limit = "=@2[0].8"'),
        ('limit = "=@2[@rec].7"', 'limit = "=@2[@rec].7 - 1"'),
        ('type = "Repeat"\nlimit = "=@1.3"', 'type = "Repeat"\nlimit = "=@1.3 - 1"'),
        ('"uInt16", "uInt16", "uInt32", "uInt32"]', '"uInt16", "uInt16", "uInt16", "uInt32", "uInt32"]'),
    ]),
    "zip": ("zip-members", check_zip, [
        ('limit = "=@size - 22"', 'limit = "=@size - 21"'),
        ('limit = "=@2.5"', 'limit = "=@2.5 - 1"'),
        ('limit = "=@5.17"', 'limit = "=@5.17 + 4"'),
        ('limit = "=@5.9"', 'limit = "=@5.10"'),
        ('limit = "=@10.10"', 'limit = "=@10.11"'),
        ('limit = "=end(@8)"', 'limit = "=end(@7)"'),
        ('display = "base10"', 'display = "base10"\nbyte-order = "big"'),
    ]),
    "elfexe": ("elf-program", check_elf_program, [
        ('limit = "=@1.e_phoff"', 'limit = "=@1.e_phoff + 56"'),
        ('limit = "=@1.e_phnum"', 'limit = "=@1.e_phnum - 1"'),
        ('limit = "=@1.e_shoff"', 'limit = "=@1.e_shoff - 64"'),
        ('limit = "=@5[@1.e_shstrndx].sh_offset"', 'limit = "=@5[@1.e_shstrndx - 1].sh_offset"'),
        ('entries = ["uInt32 p_type", "uInt32 p_flags",\n', 'entries = ["uInt32 p_type", "uInt64 p_flags",\n'),
        ('"uInt64 e_phoff", "uInt64 e_shoff"', '"uInt64 e_shoff", "uInt64 e_phoff"'),
        ('=@5[@1.e_shstrndx].sh_size"', '=@5[@1.e_shstrndx].sh_addr"'),
    ]),
    "pcap": ("pcap-packets", check_pcap, [
        ('limit = "=@1 == 0xD4C3B2A1"', 'limit = "=@1 == 0xA1B2C3D4"'),
        ('limit = "=@1 == 0xD4C3B2A1"', 'limit = "little"'),
        ('limit = "=@5.3"', 'limit = "=@5.4"'),
        ('"Int32", "uInt32", "uInt32", "uInt32"]', '"Int32", "uInt32", "uInt32"]'),
        ('entries = ["uInt32", "uInt32", "uInt32", "uInt32"]', 'entries = ["uInt32", "uInt32", "uInt32"]'),
        ('type = "Order"', 'type = "Skip"'),
    ]),
    "gif": ("gif-header", check_gif, [
        ('"bits:3 resolution", "bits:1 sorted", "bits:3 size"', '"bits:3 size", "bits:1 sorted", "bits:3 resolution"'),
        ('2 << @2.size', '1 << @2.size'),
        ('"uInt16 width"', '"uInt16be width"'),
        ('"uInt16 width", "uInt16 height"', '"uInt16 height", "uInt16 width"'),
        ('"uInt8 background", "uInt8 aspect"', '"uInt8 aspect", "uInt8 background"'),
        ('name = "ScreenDescriptor"\n', 'name = "ScreenDescriptor"\nbit-order = "least"\n'),
        ('=@2.global ?', '=@2.sorted ?'),
        ('type = "Text"               # "GIF87a" or "GIF89a"\nlimit = 6',
         'type = "Text"               # "GIF87a" or "GIF89a"\nlimit = 5'),
    ]),
}


def main() -> int:
    program, examples, which = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    stem, check, breaks = EXAMPLES[which]
    format_path = examples / f"{stem}.toml"
    sample = next(p for p in examples.glob(f"{stem}.*") if p.suffix != ".toml")
    failed = False
    problems = check(program, format_path, sample)
    for problem in problems:
        print(f"{format_path.name}: {problem}")
        failed = True
    text = format_path.read_text()
    with tempfile.TemporaryDirectory() as scratch:
        for old, new in breaks:
            if text.count(old) != 1:
                print(f"{format_path.name}: cannot break the format: {old!r} is not in it once")
                failed = True
                continue
            broken = pathlib.Path(scratch) / format_path.name
            broken.write_text(text.replace(old, new))
            if not check(program, broken, sample):
                print(f"{format_path.name}: the check did not notice {old!r} -> {new!r}")
                failed = True
    if not failed:
        print(f"{format_path.name}: {sample.name} reads as the independent reader reads it")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
