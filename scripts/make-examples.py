#!/usr/bin/env python3
"""Writes the sample data files of examples/: small, each made from known
values, so each example format has something real to read. The header-only
samples are packed here; the others come from the programs that make such
files every day (Python's wave and zipfile modules, ImageMagick's convert,
the C compiler, ffmpeg), so their formats are checked against real writers.
ffmpeg is needed only here: its MP4 is kept in examples/ and nothing else
writes one."""
import math
import pathlib
import shutil
import struct
import subprocess
import tempfile
import wave
import zipfile

EXAMPLES = pathlib.Path(__file__).resolve().parent.parent / "examples"


def bmp() -> bytes:
    """A 2 x 2 picture, 24 bits per pixel, bottom-up rows padded to 4 bytes."""
    width, height = 2, 2
    rows = [
        bytes([0, 0, 255, 0, 255, 0]),      # red, green (blue, green, red order)
        bytes([255, 0, 0, 255, 255, 255]),  # blue, white
    ]
    stride = (width * 3 + 3) // 4 * 4
    pixels = b"".join(row.ljust(stride, b"\0") for row in rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + pixels


def wav() -> bytes:
    """16 samples of a sine wave, 8-bit unsigned mono PCM at 8000 Hz."""
    rate, bits, channels = 8000, 8, 1
    samples = bytes(round(128 + 100 * math.sin(2 * math.pi * i / 16)) for i in range(16))
    block = channels * bits // 8
    fmt = struct.pack("<4sIHHIIHH", b"fmt ", 16, 1, channels, rate, rate * block, block, bits)
    data = struct.pack("<4sI", b"data", len(samples)) + samples
    return struct.pack("<4sI4s", b"RIFF", 4 + len(fmt) + len(data), b"WAVE") + fmt + data


def readings() -> bytes:
    """A count, then (sensor id, temperature, pressure) records."""
    records = [(1, 21.5, 1013.25), (2, -3.75, 998.0), (7, 100.0, 1020.125)]
    body = b"".join(struct.pack("<Idd", *record) for record in records)
    return struct.pack("<I", len(records)) + body


def wav_pcm16(path: pathlib.Path) -> None:
    """48 samples of two mixed sines, signed 16-bit mono PCM at 8000 Hz, by
    Python's wave module."""
    samples = [round(12000 * math.sin(2 * math.pi * i / 16) - 9000 * math.cos(2 * math.pi * i / 5))
               for i in range(48)]
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(8000)
        out.writeframes(struct.pack(f"<{len(samples)}h", *samples))


def bmp_pixels(path: pathlib.Path) -> None:
    """A 5 x 3 picture of distinct colours, 24 bits per pixel, by ImageMagick.
    Its rows of 15 bytes are padded to 16, and convert writes the large
    (124-byte) info header, so the format has to find the pixels."""
    width, height = 5, 3
    ppm = [f"P3\n{width} {height}\n255\n"]
    for y in range(height):
        for x in range(width):
            ppm.append(f"{(x * 50 + y * 90) % 256} {(x * 17 + y * 121) % 256} {(255 - x * 40 - y * 30) % 256}\n")
    subprocess.run(["convert", "ppm:-", "-type", "TrueColor", f"bmp:{path}"], input="".join(ppm).encode(),
                   check=True)


ELF_SOURCE = """\
int scale(int x) { return 3 * x + 1; }
const char greeting[] = "hello";
int counter = 7;
"""


def elf_sections(path: pathlib.Path) -> None:
    """A small relocatable object of the machine's C compiler (ELF64 on
    x86-64 and the other 64-bit Linux targets)."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        raise SystemExit("make-examples: no C compiler (cc or gcc)")
    with tempfile.TemporaryDirectory() as scratch:
        source = pathlib.Path(scratch) / "sample.c"
        source.write_text(ELF_SOURCE)
        subprocess.run([compiler, "-c", "-Os", "-fno-asynchronous-unwind-tables", "-o", str(path), str(source)],
                       check=True)


def png_chunks(path: pathlib.Path) -> None:
    """A 6 x 4 gradient by ImageMagick: a palette picture of five chunks,
    IHDR, PLTE, IDAT, a tEXt comment and IEND. The chunks that carry the
    time of writing are left out, so the file is the same each time."""
    subprocess.run(["convert", "-size", "6x4", "gradient:red-blue", "-depth", "8", "-set", "comment",
                    "Tessary example", "-define", "png:exclude-chunks=date,time,bKGD,cHRM,gAMA", f"png:{path}"],
                   check=True)


XMP_PACKET = """\
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">\
<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Tessary</dc:title>\
</rdf:Description></rdf:RDF></x:xmpmeta>
"""


def riff_chunks(path: pathlib.Path) -> None:
    """A lossless WebP of a 6 x 4 gradient with an XMP packet, by ImageMagick:
    a RIFF file of a VP8X, a VP8L and an XMP chunk, the last of an odd size
    and so followed by a pad byte."""
    with tempfile.TemporaryDirectory() as scratch:
        xmp = pathlib.Path(scratch) / "title.xmp"
        xmp.write_text(XMP_PACKET)
        subprocess.run(["convert", "-size", "6x4", "gradient:red-blue", "-depth", "8", "-profile", str(xmp),
                        "-define", "webp:lossless=true", f"webp:{path}"], check=True)


def ico_images(path: pathlib.Path) -> None:
    """An icon of three pictures, 16, 32 and 48 pixels square, by ImageMagick:
    the same drawing at each size, without anti-aliasing so that each stays a
    4-bit palette bitmap of a few hundred bytes. The directory lists them in
    that order; the pictures follow it in the same order."""
    pictures = []
    for size in (16, 32, 48):
        half, eighth = size // 2, size // 8
        pictures += ["(", "-size", f"{size}x{size}", "xc:white", "+antialias", "-fill", "red", "-draw",
                     f"circle {half},{half} {half},{eighth}", "-fill", "blue", "-draw",
                     f"rectangle {eighth},{eighth} {3 * eighth},{3 * eighth}", ")"]
    subprocess.run(["convert", *pictures, "-type", "palette", f"ico:{path}"], check=True)


def zip_members(path: pathlib.Path) -> None:
    """An archive of three members by Python's zipfile: a stored one with a
    comment of its own, a deflated one with an extended timestamp in its
    extra field (as Info-ZIP writes it), and a deflated one with neither. A
    fixed date keeps the file the same each time; the archive has no
    comment, so its last 22 bytes are the end of central directory record."""
    members = [
        ("readme.txt", zipfile.ZIP_STORED, b"", b"stored as is",
         b"Three members: one stored, two deflated.\n"),
        ("data/numbers.csv", zipfile.ZIP_DEFLATED, struct.pack("<HHBI", 0x5455, 5, 1, 1704067200), b"",
         "".join(f"{i},{i * i},{i * i * i}\n" for i in range(40)).encode()),
        ("data/notes.txt", zipfile.ZIP_DEFLATED, b"", b"", b"again and " * 30 + b"done\n"),
    ]
    with zipfile.ZipFile(path, "w") as archive:
        for name, method, extra, comment, data in members:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 12, 0, 0))
            info.compress_type = method
            info.extra = extra
            info.comment = comment
            archive.writestr(info, data)


ELF_PROGRAM_SOURCE = """\
#include <stdio.h>
int main(void) { puts("hello"); return 0; }
"""


def elf_program(path: pathlib.Path) -> None:
    """A small dynamically linked executable of the machine's C compiler,
    stripped: a position-independent ELF64 file with a dozen program headers
    (PHDR, INTERP, LOADs, DYNAMIC, NOTEs, GNU_STACK...) and some 30 sections."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        raise SystemExit("make-examples: no C compiler (cc or gcc)")
    with tempfile.TemporaryDirectory() as scratch:
        source = pathlib.Path(scratch) / "hello.c"
        source.write_text(ELF_PROGRAM_SOURCE)
        subprocess.run([compiler, "-Os", "-s", "-o", str(path), str(source)], check=True)


def gif_header(path: pathlib.Path) -> None:
    """A 4 x 3 picture of six colours by ImageMagick: a GIF89a file with a
    global colour table, which GIF sizes to a power of two, so eight
    entries, the last two unused. The background colour is the table's
    fourth, so that the screen descriptor's background index is not 0."""
    colours = ["255 0 0", "0 255 0", "0 0 255", "255 255 0", "0 255 255", "255 0 255"]
    ppm = "P3\n4 3\n255\n" + "\n".join(colours[i % len(colours)] for i in range(12)) + "\n"
    subprocess.run(["convert", "ppm:-", "-background", "blue", f"gif:{path}"], input=ppm.encode(), check=True)


PCAP_PACKETS = [
    # seconds, microseconds, the bytes on the wire
    (1704067200, 125000, b"hello"),
    (1704067201, 500, bytes(range(40))),
    (1704067263, 999999, b"bye\r\n"),
]
PCAP_SNAPLEN = 16  # the second packet is cut to its first 16 bytes
PCAP_LINKTYPE = 147  # LINKTYPE_USER0: the bytes are no protocol's


def pcap(order: str) -> bytes:
    """A classic libpcap capture of PCAP_PACKETS in byte order order ("<" or
    ">"), as a machine of that order writes it: the magic 0xA1B2C3D4 in its
    own order, so a reader tells the order from the first four bytes."""
    out = struct.pack(f"{order}IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, PCAP_SNAPLEN, PCAP_LINKTYPE)
    for seconds, microseconds, data in PCAP_PACKETS:
        kept = data[:PCAP_SNAPLEN]
        out += struct.pack(f"{order}IIII", seconds, microseconds, len(kept), len(data)) + kept
    return out


# The INFO list of wav-info.wav: each text is NUL-terminated, and the
# first is 13 bytes with its NUL, so a pad byte follows it.
WAV_INFO = [
    (b"INAM", "Tessary tone"),
    (b"IART", "Tessary"),
    (b"ICMT", "a LIST chunk after the samples"),
]


def wav_info(path: pathlib.Path) -> None:
    """12 samples of a sine, signed 16-bit mono PCM at 8000 Hz, by Python's
    wave module, then a LIST chunk of form INFO with a title, an artist and
    a comment appended after the data chunk, and the RIFF size made to
    count it: RIFF(WAVE) of fmt, data and LIST(INFO) of INAM, IART, ICMT."""
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(8000)
        out.writeframes(struct.pack("<12h", *(round(9000 * math.sin(2 * math.pi * i / 12)) for i in range(12))))
    items = b""
    for name, text in WAV_INFO:
        value = text.encode("ascii") + b"\0"
        items += struct.pack("<4sI", name, len(value)) + value + b"\0" * (len(value) % 2)
    data = path.read_bytes() + struct.pack("<4sI4s", b"LIST", 4 + len(items), b"INFO") + items
    path.write_bytes(data[:4] + struct.pack("<I", len(data) - 8) + data[8:])


def mp4_boxes(path: pathlib.Path) -> None:
    """Two frames of a 16 x 16 red picture in MPEG-4 part 2, by ffmpeg: an
    MP4 of some 900 bytes, ftyp, free, mdat and a moov of one video track.
    Bit-exact and without metadata, so that the file does not carry the
    encoder's version or the time of writing."""
    ffmpeg = shutil.which("ffmpeg")
    if ffmpeg is None:
        raise SystemExit("make-examples: no ffmpeg (apt-get install ffmpeg)")
    subprocess.run([ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=red:s=16x16:d=0.2:r=10", "-c:v", "mpeg4", "-fflags", "+bitexact", "-flags:v",
                    "+bitexact", "-map_metadata", "-1", "-f", "mp4", str(path)], check=True)


def main() -> None:
    for name, data in (("bmp-header.bmp", bmp()), ("wav-header.wav", wav()), ("readings.bin", readings())):
        (EXAMPLES / name).write_bytes(data)
    wav_pcm16(EXAMPLES / "wav-pcm16.wav")
    bmp_pixels(EXAMPLES / "bmp-pixels.bmp")
    elf_sections(EXAMPLES / "elf-sections.o")
    png_chunks(EXAMPLES / "png-chunks.png")
    riff_chunks(EXAMPLES / "riff-chunks.webp")
    ico_images(EXAMPLES / "ico-images.ico")
    zip_members(EXAMPLES / "zip-members.zip")
    elf_program(EXAMPLES / "elf-program.elf")
    gif_header(EXAMPLES / "gif-header.gif")
    wav_info(EXAMPLES / "wav-info.wav")
    mp4_boxes(EXAMPLES / "mp4-boxes.mp4")
    # One format reads both: the big-endian capture's name does not share the
    # format's stem, which names the one sample of each format.
    (EXAMPLES / "pcap-packets.pcap").write_bytes(pcap("<"))
    (EXAMPLES / "pcap-packets-big.pcap").write_bytes(pcap(">"))


if __name__ == "__main__":
    main()
