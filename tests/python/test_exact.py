"""quadratic_roots and linear_root against exact arithmetic: the root count from the exact
discriminant of the double coefficients (fractions.Fraction), and each root within 4 ulps of the
exact root, computed to 80 digits (decimal) by the cancellation-free pair of formulas from the
exact discriminant. Families: uniform coefficients, nearly double roots, and the whole exponent
range (independent exponents, and nearly double roots scaled exactly by powers of two)."""
import decimal
import math
from fractions import Fraction

import numpy as np
import pytest

import zvmf

ULPS = 4
CONTEXT = decimal.Context(prec=80, Emax=10**6, Emin=-10**6)


def to_decimal(value):
    """A Fraction as a Decimal of 80 digits."""
    return CONTEXT.divide(decimal.Decimal(value.numerator), decimal.Decimal(value.denominator))


def exact_quadratic(c0, c1, c2):
    """(n, roots) of c0 + c1 x + c2 x^2 = 0 with c2 nonzero: n from the exact discriminant, the
    roots as Decimals of 80 digits, in ascending order."""
    a, b, c = Fraction(c2), Fraction(c1), Fraction(c0)
    discriminant = b * b - 4 * a * c
    if discriminant < 0:
        return 0, ()
    if discriminant == 0:
        root = to_decimal(-b / (2 * a))
        return 2, (root, root)
    sqrt = CONTEXT.sqrt(to_decimal(discriminant))
    # q = -(b + sign(b) sqrt(D)) / 2 has no cancellation; the roots are q / a and c / q.
    q = CONTEXT.multiply(decimal.Decimal(-0.5),
                         CONTEXT.add(to_decimal(b), sqrt if b >= 0 else -sqrt))
    roots = sorted((CONTEXT.divide(q, to_decimal(a)), CONTEXT.divide(to_decimal(c), q)))
    return 2, tuple(roots)


def ulps_from(computed, exact):
    """|computed - exact| in ulps of the double nearest the exact value."""
    nearest = float(exact)
    unit = decimal.Decimal(math.ulp(nearest))
    return float(abs(decimal.Decimal(computed) - exact) / unit)


def random_family(rng, count):
    return [rng.uniform(-1.0, 1.0, count) for _ in range(3)]


def nearly_double_family(rng, count):
    """c2 (x - r)(x - r (1 + delta)) with delta from 2^-52 to 2^-20, rounded to doubles: the
    rounding decides between two roots, a double root and none, which only the exact
    discriminant tells."""
    r = rng.uniform(0.5, 2.0, count) * rng.choice([-1.0, 1.0], count)
    r2 = r * (1.0 + np.exp2(-rng.uniform(20.0, 52.0, count)))
    c2 = rng.uniform(1.0, 2.0, count)
    return [c2 * (r * r2), -c2 * (r + r2), c2]


def significands(rng, count):
    return rng.uniform(1.0, 2.0, count) * rng.choice([-1.0, 1.0], count)


def whole_range_family(rng, count):
    """Half with independent exponents in [-600, 600], half nearly double roots scaled exactly:
    c_k 2^(s + k t), whose roots are those of the unscaled equation times 2^-t."""
    half = count // 2
    independent = [np.ldexp(significands(rng, half), rng.integers(-600, 601, half))
                   for _ in range(3)]
    c0, c1, c2 = nearly_double_family(rng, count - half)
    s = rng.integers(-400, 401, count - half)
    t = rng.integers(-300, 301, count - half)
    scaled = [np.ldexp(c0, s), np.ldexp(c1, s + t), np.ldexp(c2, s + 2 * t)]
    return [np.concatenate((i, j)) for i, j in zip(independent, scaled)]


FAMILIES = {"random": random_family, "nearly_double": nearly_double_family,
            "whole_range": whole_range_family}
# Roots are judged where they lie within the normal range with room to spare: the library's
# bound of a few ulps is for those (subnormal roots are in units of 2^-1074).
ROOT_RANGE = (2.0**-1000, 2.0**1000)


@pytest.mark.parametrize("family", sorted(FAMILIES))
def test_quadratic_count_exact_and_roots_within_4_ulps(family):
    rng = np.random.default_rng(list(FAMILIES).index(family) + 2026)
    c0, c1, c2 = FAMILIES[family](rng, 20000)
    n, x1, x2 = zvmf.quadratic_roots(c0, c1, c2)
    miscounts, wide_roots, judged, two_roots = [], [], 0, 0
    for i in range(len(c0)):
        exact_n, roots = exact_quadratic(c0[i], c1[i], c2[i])
        if n[i] != exact_n:
            miscounts.append((c0[i], c1[i], c2[i], n[i], exact_n))
            continue
        if exact_n == 0:
            assert math.isnan(x1[i]) and math.isnan(x2[i])
            continue
        two_roots += 1
        assert x1[i] <= x2[i]
        for computed, exact in zip((x1[i], x2[i]), roots):
            if not ROOT_RANGE[0] <= abs(exact) <= ROOT_RANGE[1]:
                continue
            judged += 1
            if ulps_from(computed, exact) > ULPS:
                wide_roots.append((c0[i], c1[i], c2[i], computed, exact))
    assert miscounts == []
    assert wide_roots == []
    # The family exercises what it is for: real roots, judged in numbers.
    assert two_roots > 2000 and judged > 4000


def test_nearly_double_family_is_one_the_plain_discriminant_miscounts():
    """The family is hard: the discriminant in double arithmetic gets many counts wrong."""
    rng = np.random.default_rng(2027)
    c0, c1, c2 = nearly_double_family(rng, 2000)
    plain = np.where(c1 * c1 - 4.0 * c2 * c0 >= 0.0, 2, 0)
    exact = np.array([exact_quadratic(*c)[0] for c in zip(c0, c1, c2)])
    assert np.mean(plain != exact) > 0.1
    assert np.array_equal(zvmf.quadratic_roots(c0, c1, c2)[0], exact)


def test_linear_root_is_the_correctly_rounded_quotient():
    rng = np.random.default_rng(2028)
    c0 = np.ldexp(significands(rng, 3000), rng.integers(-500, 501, 3000))
    c1 = np.ldexp(significands(rng, 3000), rng.integers(-500, 501, 3000))
    n, x = zvmf.linear_root(c0, c1)
    assert np.all(n == 1)
    for i in range(len(c0)):
        assert Fraction(x[i]) == Fraction(float(-(Fraction(c0[i]) / Fraction(c1[i]))))


@pytest.mark.parametrize("c0, c1, c2, expected", [
    (0.0, 0.0, 0.0, (-1, math.nan, math.nan)),
    (3.0, 0.0, 0.0, (0, math.nan, math.nan)),
    (4.0, 2.0, 0.0, (1, -2.0, math.nan)),
    (4.0, 2.0, -0.0, (1, -2.0, math.nan)),
])
def test_degenerate_equations(c0, c1, c2, expected):
    n, x1, x2 = zvmf.quadratic_roots(c0, c1, c2)
    assert n == expected[0]
    for got, want in ((x1, expected[1]), (x2, expected[2])):
        assert (math.isnan(got) and math.isnan(want)) or got == want
