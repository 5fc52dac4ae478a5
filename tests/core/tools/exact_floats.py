"""Helpers shared by the reference scripts: exact fractions as hex float literals and as decimals."""
from decimal import Decimal
from fractions import Fraction as F


def hexf(x):
    """x, a dyadic fraction, as a hex literal that mpfr_set_str reads exactly."""
    x = F(x)
    if x == 0:
        return "0"
    sign = "-" if x < 0 else ""
    x = abs(x)
    e = 0
    while x.denominator != 1:
        x *= 2
        e -= 1
    m = x.numerator
    while m % 2 == 0:
        m //= 2
        e += 1
    return f"{sign}0x{m:x}p{e}"


def dec(x):
    """x as a Decimal at the current context's precision."""
    x = F(x)
    return Decimal(x.numerator) / Decimal(x.denominator)


def pi():
    """pi at the current context's precision, by Machin's formula."""
    def atan_inv(n):
        total, term, k, sign = Decimal(0), Decimal(1) / n, 1, 1
        while term != 0:
            total += sign * term / k
            term /= n * n
            k += 2
            sign = -sign
        return total

    return 16 * atan_inv(5) - 4 * atan_inv(239)


def rnd(x, p, eps=None):
    """x rounded to nearest, ties to even, at p significant bits. With `eps`, the relative error
    bound of x, a value too close to a rounding midpoint to decide is refused."""
    x = F(x)
    if x == 0:
        return F(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    while F(2) ** e > x:
        e -= 1
    while F(2) ** (e + 1) <= x:
        e += 1
    scale = F(2) ** (p - 1 - e)  # mantissa in [2^(p-1), 2^p)
    m = x * scale
    q, r = divmod(m.numerator, m.denominator)
    frac_part = F(r, m.denominator)
    if eps is not None and abs(frac_part - F(1, 2)) < m * eps * 4:
        raise ValueError("too close to a midpoint to round safely")
    if frac_part > F(1, 2) or (frac_part == F(1, 2) and q % 2 == 1):
        q += 1
    return sign * F(q) / scale
