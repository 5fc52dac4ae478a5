#!/usr/bin/env python3
"""Independent expected values for the arithmetic tests.

Every MPFR step of the engine rounds to nearest (ties to even) at a fixed number of bits.
This script repeats those steps with exact fractions: transcendental values are first
computed to 700 decimal digits with the decimal module (and series written here), then
rounded to the target bits. It prints each expected float as a hex literal that
mpfr_set_str reads exactly (base 0, "0x...p..."). Run: python3 reference_floats.py
"""
from decimal import Decimal, getcontext
from fractions import Fraction as F

from exact_floats import dec, hexf, pi, rnd

getcontext().prec = 700


def frac(d):
    return F(d)


PI = pi()


def ln(x):
    return frac(dec(x).ln())


def exp(x):
    return frac(dec(x).exp())


def sqrt(x):
    return frac(dec(x).sqrt())


def sin_cos(x):
    d = dec(x)
    two_pi = 2 * PI
    d = d - two_pi * (d / two_pi).to_integral_value()
    s, c = Decimal(0), Decimal(0)
    term, k = Decimal(1), 0  # term = d^k / k!
    while True:
        if k % 4 == 0:
            c += term
        elif k % 4 == 1:
            s += term
        elif k % 4 == 2:
            c -= term
        else:
            s -= term
        k += 1
        term = term * d / k
        if abs(term) < Decimal(10) ** -690:
            break
    return frac(s), frac(c)


def atan(x):
    d = dec(x)
    if abs(d) > 1:
        return frac((PI / 2 if d > 0 else -PI / 2)) - atan(1 / F(x))
    halvings = 0
    while abs(d) > Decimal("0.01"):
        d = d / (1 + (1 + d * d).sqrt())
        halvings += 1
    total, term, k = Decimal(0), d, 1
    d2 = d * d
    while abs(term) > Decimal(10) ** -695:
        total += term / k if k % 4 == 1 else -term / k
        term *= d2
        k += 2
    return frac(total * (2 ** halvings))


def fmma(a, b, c, d, p):
    return rnd(F(a) * b + F(c) * d, p)


def complex_power(a, b, c, d, p):
    """(a + bi)^(c + di) through the polar steps, every step rounded at p bits."""
    a, b, c, d = (rnd(v, p) for v in (a, b, c, d))
    log_r = rnd(ln(rnd(sqrt(fmma(a, a, b, b, p)), p)), p)
    pi_p = rnd(frac(PI), p)
    if a == 0:
        theta = rnd(pi_p / 2, p) * (-1 if b < 0 else 1)
    else:
        theta = rnd(atan(rnd(F(b) / a, p)), p)
        if a < 0:
            theta = rnd(theta - pi_p if b < 0 else theta + pi_p, p)
    u = rnd(c * log_r - d * theta, p)
    v = rnd(d * log_r + c * theta, p)
    m = rnd(exp(u), p)
    s, co = sin_cos(v)
    return rnd(m * rnd(co, p), p), rnd(m * rnd(s, p), p)


def real_power(x, y, p):
    """exp(y * ln x) for x > 0, every step rounded at p bits."""
    return rnd(exp(rnd(rnd(y, p) * rnd(ln(rnd(x, p)), p), p)), p)


def main():
    out = []

    # Real quotient of approximate values: (a*c)/(c*c) differs from the single quotient a/c.
    p = 199
    a, c = F(1), rnd(F(1, 7), 199)
    stepwise = rnd(rnd(a * c, p) / rnd(c * c, p), p)
    assert stepwise != rnd(a / c, p)
    out.append(("1 / approx 1/7 at 199 bits", stepwise))

    out.append(("3 * (1/3 at 64 bits)", rnd(3 * rnd(F(1, 3), 64), p)))

    # Complex product and quotient with a 64-bit part: everything at 199 bits.
    x, y = rnd(F(1, 3), 64), F(2, 7)
    u, v = F(5), F(-1, 9)
    re = rnd(rnd(x * rnd(u, p), p) - rnd(rnd(y, p) * rnd(v, p), p), p)
    im = rnd(rnd(x * rnd(v, p), p) + rnd(rnd(y, p) * u, p), p)
    out.append(("(x + 2/7 i)(5 - 1/9 i) re", re))
    out.append(("(x + 2/7 i)(5 - 1/9 i) im", im))
    uu, vv = rnd(u, p), rnd(v, p)
    yy = rnd(y, p)
    den = rnd(rnd(uu * uu, p) + rnd(vv * vv, p), p)
    qre = rnd(rnd(rnd(x * uu, p) + rnd(yy * vv, p), p) / den, p)
    qim = rnd(rnd(rnd(yy * uu, p) - rnd(x * vv, p), p) / den, p)
    out.append(("(x + 2/7 i)/(5 - 1/9 i) re", qre))
    out.append(("(x + 2/7 i)/(5 - 1/9 i) im", qim))

    # Exact integer powers of an approximate base: binary exponentiation at 199 bits.
    sq = rnd(x * x, p)
    cube = rnd(x * sq, p)
    out.append(("x^3", cube))
    out.append(("x^-3", rnd(cube / rnd(cube * cube, p), p)))

    # Real powers.
    out.append(("2^(1/2) automatic (245)", real_power(2, F(1, 2), 245)))
    out.append(("2^(1/2) 100 digits (365)", real_power(2, F(1, 2), 365)))
    out.append(("2^(1/2) 16 digits (199)", real_power(2, F(1, 2), 199)))
    out.append(("2^1025 automatic (245)", real_power(2, 1025, 245)))
    base300 = rnd(F(10, 3), 300)
    out.append(("approx300(10/3)^(1/2) (300)", real_power(base300, F(1, 2), 300)))
    out.append(("2^approx300(1/2) (300)", real_power(2, rnd(F(1, 2), 300), 300)))

    # Negative bases with complex mode on.
    p = 245
    m = real_power(8, F(1, 3), p)
    s, co = sin_cos(rnd(rnd(frac(PI), p) * rnd(F(1, 3), p), p))
    out.append(("(-8)^(1/3) re", rnd(m * rnd(co, p), p)))
    out.append(("(-8)^(1/3) im", rnd(m * rnd(s, p), p)))
    out.append(("(-4)^(1/2) im", real_power(4, F(1, 2), p)))
    out.append(("(-4)^(-1/2) im", -real_power(4, F(-1, 2), p)))
    out.append(("(-2)^2000 re", real_power(2, 2000, p)))

    # Complex path.
    re, im = complex_power(0, 1, 0, 1, p)
    assert im == 0
    out.append(("i^i re", re))
    for base, expo in (((-3, -4), (F(1, 3), F(1, 5))), ((-3, 4), (F(1, 2), -2)), ((2, 1), (F(1, 2), 0))):
        re, im = complex_power(*base, *expo, p)
        out.append((f"({base[0]}+{base[1]}i)^({expo[0]}+{expo[1]}i) re", re))
        out.append((f"({base[0]}+{base[1]}i)^({expo[0]}+{expo[1]}i) im", im))

    for name, value in out:
        print(f"{name}: {hexf(value)}  ~ {dec(value):.17g}")


if __name__ == "__main__":
    main()
