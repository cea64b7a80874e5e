#!/usr/bin/python3
"""The Python module beside numpy reading the same bytes.

  PYTHONPATH=build-bench/src/python bench/python-values.py [FOLDER]

1 GiB of Doubles: tessary's values().sum() (a view of the mapped file)
beside np.fromfile(...).sum(); 10^7 elements of a struct beside
np.fromfile with the equivalent dtype; a records format on 64 MiB
(uInt8 count, that many Int32s) in records a second. The files go to FOLDER
(default: a temporary folder), and are removed after. Each time is the
best of three, the first run after the file was written (so from the page
cache, as both readers find it).
"""

import os
import sys
import tempfile
import time

import numpy as np

import tessary


def best(run, times=3):
    spent = []
    for _ in range(times):
        begin = time.perf_counter()
        result = run()
        spent.append(time.perf_counter() - begin)
    return min(spent), result


def doubles(folder):
    path = os.path.join(folder, "doubles.bin")
    count = (1 << 30) // 8
    with open(path, "wb") as out:
        chunk = np.arange(1 << 20, dtype="<f8")
        for _ in range(count // len(chunk)):
            out.write(chunk.tobytes())
    ours, total = best(lambda: tessary.open(path, panels=[("Double", "EOF")]).panel(1).values().sum())
    theirs, expected = best(lambda: np.fromfile(path, dtype="<f8").sum())
    assert total == expected
    print("1 GiB of Doubles, sum: tessary %.3f s (%.2f GiB/s), np.fromfile %.3f s (%.2f GiB/s)"
          % (ours, 1 / ours, theirs, 1 / theirs))
    os.remove(path)


def structs(folder):
    path = os.path.join(folder, "structs.bin")
    dtype = np.dtype([("id", "<i4"), ("x", "<f8"), ("flags", "<u2")])
    array = np.zeros(10**7, dtype=dtype)
    array["id"] = np.arange(10**7)
    array["x"] = np.linspace(0, 1, 10**7)
    array.tofile(path)
    structs = {"Rec": ["Int32 id", "Double x", "uInt16 flags"]}
    ours, total = best(lambda: tessary.open(path, panels=[("Rec", "EOF")], structs=structs).panel(1).values()["x"].sum())
    theirs, expected = best(lambda: np.fromfile(path, dtype=dtype)["x"].sum())
    assert total == expected
    print("10^7 structs (14 bytes), sum of one field: tessary %.3f s, np.fromfile %.3f s" % (ours, theirs))
    os.remove(path)


def records(folder):
    path = os.path.join(folder, "records.bin")
    rng = np.random.default_rng(1)
    parts, size, count = [], 0, 0
    while size < 64 << 20:
        n = int(rng.integers(0, 32))
        part = np.uint8(n).tobytes() + np.arange(n, dtype="<i4").tobytes()
        parts.append(part)
        size += len(part)
        count += 1
    with open(path, "wb") as out:
        out.write(b"".join(parts))
    panels = [("Repeat", "EOF"), ("uInt8", 1), ("Int32", "=@2"), ("End", "")]

    def run():
        f = tessary.open(path, panels=panels)
        return len(f.panel(3).values())

    spent, values = best(run)
    print("records on %.0f MiB: %d records, %d Int32s, open and values() %.3f s: %.2f M records/s"
          % (size / (1 << 20), count, values, spent, count / spent / 1e6))
    os.remove(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else None
    with tempfile.TemporaryDirectory(dir=folder) as scratch:
        doubles(scratch)
        structs(scratch)
        records(scratch)


if __name__ == "__main__":
    main()
