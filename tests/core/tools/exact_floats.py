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
