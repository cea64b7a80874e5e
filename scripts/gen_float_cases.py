#!/usr/bin/env python3
"""Writes tests/data/float_cases.txt: float bit patterns and their decimal
texts, computed here with exact rational arithmetic, independently of the
C++ code and of the C/C++ libraries' float conversions.

Each line: <type> <bytes in file order, hex> <text>. Deterministic (seeded).
"""
import random
import struct
import sys
from fractions import Fraction

sys.set_int_max_str_digits(0)

SEP = "."


def decimal_exponent(v):
    """The k with 10^k <= v < 10^(k+1), for v > 0."""
    k = len(str(v.numerator)) - len(str(v.denominator))
    while Fraction(10) ** k > v:
        k -= 1
    while Fraction(10) ** (k + 1) <= v:
        k += 1
    return k


def round18(v):
    """Nearest 18-significant-digit decimal of v > 0, ties to even:
    (18-digit string, X) with v ~ d.ddd * 10^X."""
    k = decimal_exponent(v)
    scaled = v / Fraction(10) ** (k - 17)
    q, r = divmod(scaled.numerator, scaled.denominator)
    if 2 * r > scaled.denominator or (2 * r == scaled.denominator and q % 2 == 1):
        q += 1
    if q == 10 ** 18:
        q //= 10
        k += 1
    return str(q), k


def digits15(v):
    s, x = round18(v)
    d = int(s[:15])
    e = x + 1
    if s[15] >= "5":
        d += 1
        if d == 10 ** 15:
            d = 10 ** 14
            e += 1
    return str(d).rstrip("0"), e


def text_of(negative, exponent, significand):
    """Text of an 80-bit extended value given by its fields; None = invalid."""
    if exponent == 0:
        return "0"
    if exponent == 0x7FFF:
        integer = significand >> 63
        low = significand & ((1 << 63) - 1)
        if integer == 0 or low == 0:
            return "-INF" if negative else "INF"
        return "NAN"
    if significand >> 63 == 0:
        return None
    v = Fraction(significand) * Fraction(2) ** (exponent - 16383 - 63)
    d, e = digits15(v)
    n = len(d)
    out = "-" if negative else ""
    if -3 <= e <= 15:
        if e <= 0:
            out += "0" + SEP + "0" * (-e) + d
        elif n <= e:
            out += d + "0" * (e - n)
        else:
            out += d[:e] + SEP + d[e:]
    else:
        out += d[0]
        if n > 1:
            out += SEP + d[1:]
        out += "E" + str(e - 1)
    return out


def widen(bits, frac_bits, exp_bits):
    """Single/Double bits to extended fields; None for a signalling NaN."""
    frac = bits & ((1 << frac_bits) - 1)
    exp = (bits >> frac_bits) & ((1 << exp_bits) - 1)
    neg = (bits >> (frac_bits + exp_bits)) & 1 == 1
    bias = (1 << (exp_bits - 1)) - 1
    if exp == (1 << exp_bits) - 1:
        if frac and not frac >> (frac_bits - 1):
            return None
        return neg, 0x7FFF, (1 << 63) | (frac << (63 - frac_bits))
    if exp == 0:
        if frac == 0:
            return neg, 0, 0
        sig, p2 = frac, 1 - bias - frac_bits
    else:
        sig, p2 = frac | (1 << frac_bits), exp - bias - frac_bits
    shift = 64 - sig.bit_length()
    return neg, p2 - shift + 16383 + 63, sig << shift


def case_single(bits):
    f = widen(bits, 23, 8)
    t = text_of(*f) if f else None
    return "Single", struct.pack("<I", bits), t


def case_double(bits):
    f = widen(bits, 52, 11)
    t = text_of(*f) if f else None
    return "Double", struct.pack("<Q", bits), t


def case_extended(neg, exp, sig):
    raw = struct.pack("<QH", sig, exp | (0x8000 if neg else 0))
    return "Extended", raw, text_of(neg, exp, sig)


def direct15(v):
    """v rounded straight to 15 significant digits, half up."""
    k = decimal_exponent(v)
    scaled = v / Fraction(10) ** (k - 14)
    q, r = divmod(scaled.numerator, scaled.denominator)
    return q + (2 * r >= scaled.denominator)


def double_rounding_doubles(rng, count):
    """Doubles whose 18-digit rounding changes the 15-digit result."""
    found = []
    while len(found) < count:
        d15 = rng.randrange(10 ** 14, 10 ** 15)
        x = rng.randrange(-30, 30)
        target = (Fraction(d15 * 1000 + 499) + Fraction(rng.randrange(500, 1000), 1000)) * Fraction(10) ** x
        bits = struct.unpack("<Q", struct.pack("<d", float(target)))[0]
        _, e, s = widen(bits, 52, 11)
        v = Fraction(s) * Fraction(2) ** (e - 16383 - 63)
        d, _ = digits15(v)
        if int(d.ljust(15, "0")) != direct15(v) and int(d.ljust(15, "0")) != 10 ** 14:
            found.append(bits)
    return found


def main():
    rng = random.Random(20261214)
    cases = []
    for _ in range(300):
        cases.append(case_single(rng.getrandbits(32)))
    for _ in range(200):  # values near fixed notation
        e = rng.randrange(127 - 20, 127 + 55)
        cases.append(case_single((rng.getrandbits(1) << 31) | (e << 23) | rng.getrandbits(23)))
    for _ in range(50):
        cases.append(case_single(rng.getrandbits(23)))  # denormals
    for _ in range(300):
        cases.append(case_double(rng.getrandbits(64)))
    for _ in range(200):
        e = rng.randrange(1023 - 20, 1023 + 55)
        cases.append(case_double((rng.getrandbits(1) << 63) | (e << 52) | rng.getrandbits(52)))
    for _ in range(50):
        cases.append(case_double(rng.getrandbits(52)))
    for bits in double_rounding_doubles(rng, 20):
        cases.append(case_double(bits))
    for _ in range(300):
        cases.append(case_extended(rng.getrandbits(1) == 1, rng.getrandbits(15), rng.getrandbits(64)))
    for _ in range(300):
        cases.append(case_extended(rng.getrandbits(1) == 1, rng.randrange(1, 0x7FFF), (1 << 63) | rng.getrandbits(63)))
    for _ in range(200):
        cases.append(case_extended(rng.getrandbits(1) == 1, rng.randrange(16383 - 20, 16383 + 55), (1 << 63) | rng.getrandbits(63)))

    out = sys.stdout if len(sys.argv) < 2 else open(sys.argv[1], "w")
    out.write("# type bytes(file order) text; generated by scripts/gen_float_cases.py\n")
    for name, raw, text in cases:
        out.write(f"{name} {raw.hex()} {text if text is not None else 'invalid'}\n")


if __name__ == "__main__":
    main()
