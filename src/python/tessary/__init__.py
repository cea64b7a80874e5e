"""Tessary's formats over binary files, their values as numpy arrays.

A format is a stack of panels, each a data type and a limit, read from the
file's first byte on, as the window and tessary-dump read them::

    import tessary
    with tessary.open("scan.bin", panels=[("uInt32", "1"), ("Double", "EOF")]) as f:
        header, samples = f.panels
        print(header.values()[0], samples.values().mean())

Values come back as numpy arrays:

* Int8 .. uInt64, Single, Double: their numpy dtype in the reading's byte
  order ('<i4', '>f8', ...).
* Extended (80-bit x87): np.longdouble, each value converted exactly
  (x86-64's long double is that format).
* A struct of numbers, texts and bit fields: a structured array, one field
  an entry, named as the entry is or e1, e2, ... (numpy's 'S' fields drop
  trailing NUL bytes of a Text entry; a bit field is the smallest integer
  that holds it, signed for sbits).
* Text, TextZ: an object array of bytes, one a reading that reads one (a
  Text of limit 0 reads none); a TextZ's NUL is not part of it.

A panel read once, at one offset (not inside records), of a type numpy
holds as it is in the file, comes back as a read-only view of the file
mapped into memory: no copy, and a page costs memory only once touched. A
panel inside records (Repeat ... End) comes back as the values of all its
records one after another, copied; Panel.records() says each value's record,
each in its own record's byte order. A block's panels (File.blocks) give
the values of all its elements; Panel.paths() says where each was read.

Bytes the file does not hold are never made up: a last element that the
end of the file cuts short is not returned (the array stops at the last
whole element), and a file that delivers less than its size promised
raises ReadError.
"""

import mmap as _mmap
import os as _os

import numpy as np

from . import _core

FormatError = _core.FormatError
ReadError = _core.ReadError

__all__ = ["open", "File", "Panel", "Block", "FormatError", "ReadError"]

# numpy's letters of the primitive types, by Tessary's names; Extended has none.
_NUMPY_TYPES = {
    "Int8": "i1",
    "uInt8": "u1",
    "Int16": "i2",
    "uInt16": "u2",
    "Int32": "i4",
    "uInt32": "u4",
    "Int64": "i8",
    "uInt64": "u8",
    "Single": "f4",
    "Double": "f8",
}
_EXTENDED_BYTES = 10


def _bit_field_dtype(width, signed):
    """The smallest integer dtype that holds a bit field of width bits."""
    for size in (8, 16, 32, 64):
        if width <= size:
            return np.dtype(("i" if signed else "u") + str(size // 8))
    return np.dtype("i8" if signed else "u8")


def _order_mark(big):
    return ">" if big else "<"


def _extended_values(raw, big):
    """np.longdouble of 10-byte x87 values, raw an (n, 10) uint8 array."""
    info = np.finfo(np.longdouble)
    if info.nmant != 63 or np.dtype(np.longdouble).itemsize < _EXTENDED_BYTES:
        raise NotImplementedError("Extended needs numpy's long double to be the 80-bit x87 format")
    wide = np.zeros((raw.shape[0], np.dtype(np.longdouble).itemsize), dtype=np.uint8)
    # A big-endian Extended is its ten little-endian bytes reversed.
    wide[:, :_EXTENDED_BYTES] = raw[:, ::-1] if big else raw
    return wide.view(np.longdouble).reshape(raw.shape[0])


class Panel:
    """One panel of the format, as the run read it.

    number: its place in the format (or in its block), from 1, as
    tessary-dump's headers say.
    block: the name of the block whose panel it is, None for the format's.
    type, limit: its texts as the format gives them.
    kind: "number", "struct", "text", "skip", "unknown" (a type that names
    nothing) or "none" (read nowhere: Repeat, End, At, Order, a block, or a
    panel the run did not reach).
    readings: how many times it was read (one a record inside records).
    count: the elements planned, the last one perhaps cut by the file's end;
    len(values()) is the whole ones.
    offset: where its first reading starts; element_size, nbytes: the bytes
    of an element and of all it planned.
    in_records: whether it is read inside Repeat ... End.
    dtype: the numpy dtype of values(), None for Text and panels without values.
    """

    def __init__(self, file, index, number=None, block=None):
        self._file = file
        self._index = index
        self.number = index + 1 if number is None else number
        self.block = block
        self.type, self.limit = file._core.panel_texts(index)
        self._loaded = False

    def _load(self):
        """Plans the run as far as this panel needs (a panel of the format
        read once: until the run has passed it; any other: all of it)."""
        if self._loaded:
            return
        file, index = self._file, self._index
        info = file._core.panel_info(index)
        self._kind = info["kind"]
        self._info = info
        (self._starts, self._counts, self._records, self._sizes, self._big, self._terminated) = file._core.readings(index)
        self._loaded = True
        self._readings = len(self._starts)
        self._count = int(self._counts.sum())
        self._offset = int(self._starts[0]) if self._readings else None
        self._element_size = int(self._sizes[0]) if self._readings else None
        self._nbytes = int((self._counts.astype(np.uint64) * self._sizes).sum()) if self._readings else 0
        self._in_records = bool((self._records >= 0).any())
        # Whole elements of each reading: those the file holds every byte of.
        room = np.maximum(file.size - self._starts.astype(np.int64), 0)
        if self._kind == "text":
            self._whole = ((self._counts > 0) & (self._sizes.astype(np.int64) <= room)).astype(np.int64)
        elif self._readings:
            self._whole = np.minimum(self._counts, room // np.maximum(self._sizes.astype(np.int64), 1))
        else:
            self._whole = np.zeros(0, dtype=np.int64)
        self._raw_dtype = None
        self._dtype = None
        self._computed = []
        self._mixed = False
        # What values() cannot give yet is said when they are asked for,
        # not at open: the other panels read as ever.
        self._unsupported = None
        if self._kind in ("number", "struct") and self._readings:
            try:
                self._make_dtypes()
            except NotImplementedError as why:
                self._unsupported = str(why)

    def _planned(name):
        def get(self):
            self._load()
            return getattr(self, "_" + name)

        return property(get)

    kind = _planned("kind")
    readings = _planned("readings")
    count = _planned("count")
    offset = _planned("offset")
    element_size = _planned("element_size")
    nbytes = _planned("nbytes")
    in_records = _planned("in_records")
    dtype = _planned("dtype")
    del _planned

    def __repr__(self):
        return "<tessary.Panel %d: %s %s, %s, %d elements from offset %s>" % (
            self.number,
            self.type,
            self.limit,
            self.kind,
            self.count,
            self.offset,
        )

    def __len__(self):
        self._load()
        return int(self._whole.sum())

    def _byte_order(self):
        """The first reading's order; a panel after an Order panel inside
        records may be read in both (self._mixed)."""
        big = self._big
        self._mixed = bool(len(big) and (big != big[0]).any())
        return bool(big[0]) if len(big) else False

    def _make_dtypes(self):
        big = self._byte_order()
        self._raw_dtype, self._dtype, self._computed = self._dtypes(big)
        if self._mixed:
            self._raw_other, _, self._computed_other = self._dtypes(not big)

    def _dtypes(self, big):
        """The raw dtype of one element in the byte order big, the dtype of
        values(), and the fields computed from their raw bytes: Extended
        ones with their order, bit fields with (bit, width, signed)."""
        if self.kind == "number":
            name = self._info["type_name"]
            if name == "Extended":
                return np.dtype(("u1", _EXTENDED_BYTES)), np.dtype(np.longdouble), [(None, big)]
            dtype = np.dtype(_order_mark(big) + _NUMPY_TYPES[name])
            return dtype, dtype, []
        names, raw, out, offsets, computed = [], [], [], [], []
        for i, (type_name, kind, width, own_order, name, byte, bit, nbytes) in enumerate(self._info["entries"]):
            field = name or "e%d" % (i + 1)
            names.append(field)
            offsets.append(byte)
            entry_big = own_order == "big" if own_order else big
            if kind in ("bits", "sbits"):
                # Its covering bytes, worked out by the core as the display does.
                raw.append(("u1", (nbytes,)))
                out.append(_bit_field_dtype(width, kind == "sbits"))
                computed.append((field, (bit, width, kind == "sbits")))
            elif kind == "text":
                raw.append("S%d" % width)
                out.append("S%d" % width)
            elif type_name == "Extended":
                raw.append(("u1", _EXTENDED_BYTES))
                out.append(np.longdouble)
                computed.append((field, entry_big))
            else:
                raw.append(_order_mark(entry_big) + _NUMPY_TYPES[type_name])
                out.append(raw[-1])
        raw_dtype = np.dtype({"names": names, "formats": raw, "offsets": offsets, "itemsize": self.element_size})
        return raw_dtype, raw_dtype if not computed else np.dtype({"names": names, "formats": out}), computed

    def _check_values(self):
        self._load()
        if self.kind in ("none", "skip", "unknown"):
            raise TypeError("panel %d (%s %s) holds no values" % (self.number, self.type, self.limit))
        if self._unsupported:
            raise NotImplementedError(self._unsupported)

    def _range(self, start, stop):
        return slice(start, stop).indices(len(self))[:2]

    def values(self, start=0, stop=None):
        """The panel's whole elements start to stop (as a slice takes them).

        A panel read once, of a type numpy holds as the file does, is a
        read-only memory-mapped view; any other is a copy. Raises ReadError
        when the file no longer holds the bytes its size promised.
        """
        self._check_values()
        start, stop = self._range(start, stop)
        n = max(stop - start, 0)
        if self.kind == "text":
            return self._texts(start, start + n)
        if self.readings == 1 and not self._computed:
            return self._file._view(self._raw_dtype, int(self._starts[0]) + start * self.element_size, n)
        raw = self._gather(start, start + n)
        values = self._converted(np.frombuffer(raw, dtype=self._raw_dtype, count=n), self._computed)
        if not self._mixed:
            return values
        # Each value in its own reading's order: those of the other order
        # read again from the same bytes.
        other = self._converted(np.frombuffer(raw, dtype=self._raw_other, count=n), self._computed_other)
        flipped = np.repeat(self._big != self._big[0], self._whole)[start : start + n]
        values = np.array(values, dtype=self.dtype)
        values[flipped] = other[flipped]
        return values

    def records(self, start=0, stop=None):
        """The record (from 0) of each of values(start, stop); -1 outside records."""
        self._check_values()
        start, stop = self._range(start, stop)
        return np.repeat(self._records, self._whole)[start:max(stop, start)]

    def paths(self, start=0, stop=None):
        """Where each of values(start, stop) was read, as tessary-dump's
        headers say it: "panel 2 › Chunk 0 › panel 3, record 1"."""
        self._check_values()
        start, stop = self._range(start, stop)
        places = np.array(self._file._core.places(self._index), dtype=object)
        return np.repeat(places, self._whole)[start:max(stop, start)]

    def _gather(self, start, stop):
        ends = np.cumsum(self._whole)
        begins = ends - self._whole
        first = int(np.searchsorted(ends, start, side="right"))
        last = int(np.searchsorted(ends, stop, side="left")) + 1 if stop > start else first
        sel = slice(first, min(last, self.readings))
        counts = self._whole[sel].copy()
        starts = self._starts[sel].copy()
        if len(counts):
            skip = start - int(begins[first])
            starts[0] += np.uint64(skip * self.element_size)
            counts[0] -= skip
            counts[-1] -= int(ends[sel][-1]) - stop
        return self._file._core.gather(starts, counts, self.element_size)

    def _converted(self, raw, computed):
        if not computed:
            return raw
        if self.kind == "number":
            return _extended_values(raw, computed[0][1])
        out = np.empty(len(raw), dtype=self.dtype)
        computed = dict(computed)
        for field in self.dtype.names:
            how = computed.get(field)
            if isinstance(how, tuple):
                bit, width, signed = how
                rows = np.ascontiguousarray(raw[field]).reshape(len(raw), -1)
                values = _core.CoreFile.bit_field(rows, bit, width, self._info["bits_from_least"], signed)
                out[field] = values.astype(out.dtype[field])
            elif how is not None:
                out[field] = _extended_values(raw[field], how)
            else:
                out[field] = raw[field]
        return out

    def _texts(self, start, stop):
        keep = np.nonzero(self._whole)[0][start:stop]
        out = np.empty(len(keep), dtype=object)
        for i, k in enumerate(keep):
            size = int(self._sizes[k])
            # A TextZ that found its NUL ends with it; the NUL is no part of the text.
            if self._info["text_z"] and self._terminated[k]:
                size -= 1
            out[i] = self._file._core.read(int(self._starts[k]), size) if size > 0 else b""
        return out


class Block:
    """A block of the format: its panels, read in every element of it.

    name; panels (a list of Panel, numbered from 1 in the block), each
    giving its values across all elements, paths() saying where each was.
    """

    def __init__(self, file, name, first, count):
        self.name = name
        self.panels = [Panel(file, first + k, k + 1, name) for k in range(count)]

    def __repr__(self):
        return "<tessary.Block %s: %d panels>" % (self.name, len(self.panels))

    def panel(self, number):
        """Panel number of the block (from 1)."""
        if not 1 <= number <= len(self.panels):
            raise IndexError("no panel %d in block %s: it has %d" % (number, self.name, len(self.panels)))
        return self.panels[number - 1]


class File:
    """A file read through a format: see tessary.open.

    path, size (its bytes when opened), byte_order ("little" or "big"),
    panels (a list of Panel), blocks (Block by name), limit_not_reached
    (the file ended before a limit was met, as tessary-dump warns), notes
    (what tessary-dump says of slips in the panels' texts).
    """

    def __init__(self, core, path):
        self._core = core
        self.path = path
        self.size = core.size
        self.byte_order = core.byte_order
        self.notes = list(core.notes)
        self._fd = None
        self._map = None
        self.panels = [Panel(self, k) for k in range(core.panel_count)]
        self.blocks = {name: Block(self, name, first, count) for name, first, count in core.blocks()}

    @property
    def limit_not_reached(self):
        """The file ended before a limit was met (the whole run is planned)."""
        return self._core.limit_not_reached

    def __repr__(self):
        return "<tessary.File %r: %d panels, %d bytes>" % (self.path, len(self.panels), self.size)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def panel(self, number):
        """Panel number (from 1, as tessary-dump counts)."""
        if not 1 <= number <= len(self.panels):
            raise IndexError("no panel %d: the format has %d" % (number, len(self.panels)))
        return self.panels[number - 1]

    def find(self, query, byte_order=None, jobs=1):
        """Offsets of every match of query, as tessary-dump --find prints them.

        query: TYPE:VALUE (Double:1.5, Int16:-0x80), bytes:HEX or
        text:STRING; a typed value in byte_order, by default the format's.
        Returns a uint64 array, ascending. A bad query raises FormatError.
        """
        return self._core.find(query, byte_order, jobs)

    def close(self):
        """Closes the mapping; arrays already returned stay valid."""
        if self._map is not None:
            try:
                self._map.close()
            except BufferError:
                pass  # arrays still view it; it goes with the last of them
            self._map = None
        if self._fd is not None:
            _os.close(self._fd)
            self._fd = None

    def _view(self, dtype, offset, count):
        if count == 0:
            return np.empty(0, dtype=dtype)
        end = offset + count * dtype.itemsize
        if self._map is None:
            self._fd = _os.open(self.path, _os.O_RDONLY)
            self._map = _mmap.mmap(self._fd, 0, access=_mmap.ACCESS_READ)
        # A page past the end of a file that shrank would kill the process;
        # the size now is checked first.
        now = _os.fstat(self._fd).st_size
        if now < end or len(self._map) < end:
            raise ReadError(
                "%s: the file ended at byte %d, before the %d bytes its size promised"
                % (self.path, min(now, len(self._map)), self.size)
            )
        return np.ndarray((count,), dtype=dtype, buffer=self._map, offset=offset)


def open(path, format=None, panels=None, structs=None, byte_order=None):
    """Opens path and reads it through a format.

    format: a format file (TOML, as the window and tessary-dump save them).
    panels: the panels as (TYPE, LIMIT) pairs, replacing the format file's:
    [("uInt32", 1), ("Rec", "EOF")]; a LIMIT may be an expression ("=@1").
    Without either, tessary-dump's default: uInt32 1, uInt8 EOF.
    structs: {"Rec": ["Int32 id", "Double", "uInt32be", "Text:4"]}, entries
    written as format files write them; they replace the format file's
    structs of their names.
    byte_order: "little" or "big", replacing the format's.

    Nothing is planned here: a panel plans the run as far as it needs when
    first asked (a panel of the format read once, outside records: until
    the run has passed it; any other: the whole run). Raises FormatError for
    a format that cannot run ("FILE:LINE:COLUMN: message"), here, and for a
    limit that has no value ("panel 2: limit ..."), when a panel at or past
    it is asked; ReadError for a file that cannot be opened ("PATH: no such
    file").
    Returns a File, also a context manager.
    """
    path = _os.fspath(path)
    if panels is not None:
        panels = [(str(t), str(limit)) for t, limit in panels]
    if structs is not None:
        structs = [(str(name), [str(e) for e in entries]) for name, entries in structs.items()]
    core = _core.CoreFile(path, None if format is None else _os.fspath(format), panels, structs, byte_order)
    return File(core, path)
