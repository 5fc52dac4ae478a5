#!/usr/bin/env python3
"""Independent expected floats for the evaluator tests.

Each case repeats the evaluator's steps with exact fractions: a value is converted to the
working precision W, multiplied or divided by the angle factor, and passed through the
function, every step rounded to nearest (ties to even) at W bits. Transcendental values are
computed to 600 decimal digits with the decimal module (ln, exp, log10 and sqrt are its own,
correctly rounded; pi, sin, cos, tan and atan are series written here). A result that lies
too close to a rounding midpoint for 600 digits to decide is reported instead of printed.

Output: one C++ table row per case with the expected value as a hex literal that
mpfr_set_str reads exactly. Run: python3 tests/core/tools/evaluator_reference.py
"""
import math
from decimal import Decimal, getcontext
from fractions import Fraction as F

import exact_floats
from exact_floats import dec, hexf, pi

DIGITS = 600
getcontext().prec = DIGITS + 20
EPS = F(1, 10 ** (DIGITS - 10))  # relative error bound of the series below


def working_bits(digits):
    d = 64 if digits == 0 else digits
    return math.ceil(d * 3.321928094887362) + 32


def rnd(x, p, check=True):
    """x rounded to nearest, ties to even, at p significant bits; refuses undecidable cases."""
    return exact_floats.rnd(x, p, EPS if check else None)


def exact(x, p):
    """x, which must already have at most p bits."""
    r = rnd(x, p, check=False)
    assert r == F(x), "not representable"
    return r


PI = pi()


def sin_cos(x):
    d = dec(x)
    two_pi = 2 * PI
    d -= two_pi * (d / two_pi).to_integral_value()
    s, c, term, k = Decimal(0), Decimal(0), Decimal(1), 0
    while abs(term) > Decimal(10) ** -(DIGITS + 15):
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
    return F(s), F(c)


def atan(x):
    d = dec(x)
    halvings = 0
    while abs(d) > Decimal("0.01"):  # atan(x) = 2 atan(x / (1 + sqrt(1 + x^2)))
        d = d / (1 + (1 + d * d).sqrt())
        halvings += 1
    total, term, k = Decimal(0), d, 1
    while abs(term) > Decimal(10) ** -(DIGITS + 15):
        total += term / k
        term = -term * d * d
        k += 2
    return F(total * (2 ** halvings))


def asin(x):
    x = F(x)
    if abs(x) == 1:
        return F(PI) / 2 * (1 if x > 0 else -1)
    return atan(x / F(dec(1 - x * x).sqrt()))


def acos(x):
    return F(PI) / 2 - asin(x)


FUNCTIONS = {
    "sqrt": lambda x: F(dec(x).sqrt()),
    "ln": lambda x: F(dec(x).ln()),
    "log": lambda x: F(dec(x).log10()),
    "exp": lambda x: F(dec(x).exp()),
    "sin": lambda x: sin_cos(x)[0],
    "cos": lambda x: sin_cos(x)[1],
    "tan": lambda x: sin_cos(x)[0] / sin_cos(x)[1],
    "atan": atan,
    "asin": asin,
    "acos": acos,
}


def angle_factor(unit, w):
    if unit == "radians":
        return F(1)
    return rnd(rnd(F(PI), w) / (180 if unit == "degrees" else 200), w)


def call(name, argument, unit="radians", digits=0):
    """name(argument) as the evaluator computes it."""
    w = working_bits(digits)
    x = rnd(argument, w, check=False)  # an exact argument converted as a whole rational
    if name in ("sin", "cos", "tan"):
        x = rnd(x * angle_factor(unit, w), w)
    r = rnd(FUNCTIONS[name](x), w)
    if name in ("asin", "acos", "atan"):
        r = rnd(r / angle_factor(unit, w), w)
    return r, w


CASES = [
    # expression, angle unit, precision digits, value
    ("sqrt(2)", "radians", 0, lambda: call("sqrt", 2)),
    ("sqrt(2)", "radians", 256, lambda: call("sqrt", 2, digits=256)),
    ("sqrt(4)", "radians", 0, lambda: call("sqrt", 4)),
    ("ln(2)", "radians", 0, lambda: call("ln", 2)),
    ("log(2)", "radians", 16, lambda: call("log", 2, digits=16)),
    ("log(1000)", "radians", 0, lambda: call("log", 1000)),
    ("exp(1)", "radians", 0, lambda: call("exp", 1)),
    ("e", "radians", 50, lambda: (rnd(F(dec(1).exp()), working_bits(50)), working_bits(50))),
    ("pi", "radians", 0, lambda: (rnd(F(PI), working_bits(0)), working_bits(0))),
    ("pi", "radians", 16, lambda: (rnd(F(PI), working_bits(16)), working_bits(16))),
    ("sin(30)", "degrees", 0, lambda: call("sin", 30, "degrees")),
    ("asin(0.5)", "degrees", 0, lambda: call("asin", F(1, 2), "degrees")),
    ("atan(1)", "degrees", 0, lambda: call("atan", 1, "degrees")),
    ("cos(200)", "gradians", 0, lambda: call("cos", 200, "gradians")),
    ("acos(-1)", "gradians", 0, lambda: call("acos", -1, "gradians")),
    ("sin(pi)", "radians", 0, lambda: call("sin", rnd(F(PI), working_bits(0)))),
    ("tan(1)", "radians", 0, lambda: call("tan", 1)),
    ("cos(1/3)", "radians", 2, lambda: call("cos", F(1, 3), digits=2)),
    ("atan(10)", "radians", 0, lambda: call("atan", 10)),
    ("acos(0.1)", "radians", 0, lambda: call("acos", F(1, 10))),
    ("approx(1/3)", "radians", 50, lambda: (rnd(F(1, 3), working_bits(50)), working_bits(50))),
    ("angle_factor(degrees)", "degrees", 0, lambda: (angle_factor("degrees", 245), 245)),
    ("angle_factor(gradians)", "gradians", 16, lambda: (angle_factor("gradians", 86), 86)),
]

UNIT_NAMES = {"degrees": "AngleUnit::Degrees", "radians": "AngleUnit::Radians", "gradians": "AngleUnit::Gradians"}

if __name__ == "__main__":
    for text, unit, digits, compute in CASES:
        value, bits = compute()
        print(f'      {{"{text}", {UNIT_NAMES[unit]}, {digits}, {bits}, "{hexf(value)}"}},')
