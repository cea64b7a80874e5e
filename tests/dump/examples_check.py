#!/usr/bin/env python3
"""Dumps an example of examples/ with tessary-dump and compares every value
that matters with an independent reader of the same file: Python's wave
module for the WAV, ImageMagick's identify for the BMP, readelf for the ELF,
pngcheck for the PNG chunk list and Python's chunk module for the RIFF one.
Then breaks the example's format in small ways (a limit off by one, a skip
off by some bytes, a wrong type or byte order) and requires the comparison
to notice each, so that a check that cannot fail does not pass.

usage: examples_check.py TESSARY_DUMP EXAMPLES_DIR {wav|bmp|elf|png|riff}
"""
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import warnings
import wave
import zlib

with warnings.catch_warnings():
    # Deprecated, still in the standard library of the Pythons we run on, and
    # the one RIFF reader at hand that is not ours.
    warnings.simplefilter("ignore", DeprecationWarning)
    import chunk

HEADER = re.compile(r"^# panel (\d+)(?:, record (\d+))?: (.*), (\d+) (elements|bytes skipped) from offset (\d+)$")


class Panel:
    def __init__(self, number: int, record: int, kind: str, count: int, offset: int) -> None:
        self.number = number
        self.record = record  # -1 outside any record
        self.kind = kind
        self.count = count
        self.offset = offset
        self.values: list[list[int]] = []


def number(text: str):
    """A value as the dump writes it: None for one the file ends inside ("??")."""
    return None if text == "??" else int(text)


def dump(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> tuple[list[Panel], list[str]]:
    """The dump's panels, and what went wrong running it."""
    run = subprocess.run([program, "--format", str(format_path), str(sample)], capture_output=True, text=True)
    problems = [] if run.returncode == 0 else [f"tessary-dump ended with status {run.returncode}: {run.stderr}"]
    panels: list[Panel] = []
    for line in run.stdout.splitlines():
        header = HEADER.match(line)
        if header:
            record = -1 if header[2] is None else int(header[2])
            panels.append(Panel(int(header[1]), record, header[3], int(header[4]), int(header[6])))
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


PNG_CHUNK = re.compile(r"^\s*chunk (\S{4}) at offset 0x([0-9a-f]+), length (\d+)")


def check_png(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    checked = subprocess.run(["pngcheck", "-v", str(sample)], capture_output=True, text=True)
    if checked.returncode != 0:
        return [f"pngcheck finds the sample broken: {checked.stdout}"]
    # pngcheck gives the offset of a chunk's type, 4 bytes into the chunk.
    wanted = [(m[1], int(m[2], 16) - 4, int(m[3])) for m in map(PNG_CHUNK.match, checked.stdout.splitlines()) if m]
    problems: list[str] = []
    with tempfile.TemporaryDirectory() as scratch:
        # Bytes after IEND are no chunk: the End's condition stops there.
        trailing = pathlib.Path(scratch) / sample.name
        trailing.write_bytes(sample.read_bytes() + bytes(12))
        for path in (sample, trailing):
            panels, found = dump(program, format_path, path)
            problems += found
            signature = panel_values(panels, 1, problems)
            if signature:
                expect(problems, "signature", signature[0], [137, 80, 78, 71, 13, 10, 26, 10])
            dumped = []
            for index, record in enumerate(records(panels, 3, 5, problems)):
                if len(record) != 3:
                    continue
                head, data, crc = record[3], record[4], record[5]
                length, kind = head.values[0] if head.values else (-1, 0)
                name = kind.to_bytes(4, "big").decode("latin-1")
                dumped.append((name, head.offset, length))
                body = bytes(v[0] for v in data.values)
                expect(problems, f"record {index} ({name}): data bytes", len(body), length)
                expect(problems, f"record {index} ({name}): data offset", data.offset, head.offset + 8)
                expect(problems, f"record {index} ({name}): CRC of type and data",
                       crc.values[0][0] if crc.values else None, zlib.crc32(kind.to_bytes(4, "big") + body))
            expect(problems, f"{path.name}: chunks (type, offset, length)", dumped, wanted)
    return problems


def check_riff(program: str, format_path: pathlib.Path, sample: pathlib.Path) -> list[str]:
    panels, problems = dump(program, format_path, sample)
    wanted = []
    with open(sample, "rb") as file:
        riff = chunk.Chunk(file, bigendian=False)
        header = [*riff.getname(), riff.getsize(), *riff.read(4)]
        while True:
            try:
                part = chunk.Chunk(riff, bigendian=False)
            except EOFError:
                break
            # offset: where the chunk's data starts, after its 8-byte head,
            # counted within the RIFF chunk's data, which starts at byte 8.
            wanted.append((part.getname().decode("latin-1"), part.getsize(), 8 + part.offset - 8))
            part.skip()
    dumped_header = panel_values(panels, 1, problems)
    if dumped_header:
        expect(problems, "RIFF header (id, size, form type)", dumped_header[0], header)
    dumped = []
    for index, record in enumerate(records(panels, 3, 4, problems)):
        if len(record) != 2 or not record[3].values:
            continue
        head, skip = record[3], record[4]
        *name, size = head.values[0]
        dumped.append((bytes(name).decode("latin-1"), size, head.offset))
        expect(problems, f"record {index}: data and pad bytes skipped", skip.count, size + size % 2)
    expect(problems, "chunks (id, size, offset)", dumped, wanted)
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
        ('limit = "=@1.22 - @pos"', 'limit = "=@1.22 - @pos + 64"'),
        ('limit = "=@1.28"', 'limit = "=@1.28 - 1"'),
        ('entries = ["uInt32", "uInt32", "uInt64"', 'entries = ["uInt32", "uInt64", "uInt32"'),
    ]),
    "png": ("png-chunks", check_png, [
        ('limit = "=@3.2 == 0x49454E44"', 'limit = "=@3.2 == 0x49454E45"'),
        ('limit = "=@3.1"', 'limit = "=@3.1 + 1"'),
        ('byte-order = "big"', 'byte-order = "little"'),
        ('type = "uInt32"\nlimit = 1', 'type = "uInt16"\nlimit = 1'),
    ]),
    "riff": ("riff-chunks", check_riff, [
        ('limit = "=@3.5 + @3.5 % 2"', 'limit = "=@3.5"'),
        ('entries = ["uInt8", "uInt8", "uInt8", "uInt8", "uInt32"]', 'entries = ["uInt8", "uInt8", "uInt8", "uInt32"]'),
        ('display = "base10"', 'display = "base10"\nbyte-order = "big"'),
        ('type = "Repeat"\nlimit = "EOF"', 'type = "Repeat"\nlimit = 2'),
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
