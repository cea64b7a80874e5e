#!/usr/bin/env python3
"""Writes the sample data files of examples/: small, made here from known
values, so each example format has something real to read."""
import math
import pathlib
import struct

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


def main() -> None:
    for name, data in (("bmp-header.bmp", bmp()), ("wav-header.wav", wav()), ("readings.bin", readings())):
        (EXAMPLES / name).write_bytes(data)


if __name__ == "__main__":
    main()
