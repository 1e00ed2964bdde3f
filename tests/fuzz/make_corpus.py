#!/usr/bin/env python3
"""Writes the seed corpus of zvmf_fuzzer: hard cases as files of little-endian doubles.

The fuzzer reads each file as groups of four doubles (v0, v1, v2, v3) and solves, among others,
c0 + c1 x = 0 with (v0, v1) and c0 + c1 x + c2 x^2 = 0 with (v0, v1, v2), and tests
(a, b, ta, tr) = (v0, v1, v2, v3) against the tolerances. Run from anywhere:
    tests/fuzz/make_corpus.py
"""
import math
import os
import struct

INF = math.inf
NAN = math.nan
MAX = 1.7976931348623157e308
MIN_NORMAL = 2.0**-1022
MIN_SUBNORMAL = 2.0**-1074
MAX_SUBNORMAL = MIN_NORMAL - MIN_SUBNORMAL


def nearly_double_root(b, c2, delta):
    """c0 + 2b x + c2 x^2 with c0 = b^2 // c2 + delta: the discriminant cancels almost entirely."""
    return [float(b * b // c2 + delta), float(2 * b), float(c2), 0.0]


# name -> groups of doubles, each group padded to four values.
CASES = {
    # Equations with simple exact roots, and the degenerate ones.
    "two_roots": [[2.0, -3.0, 1.0, 0.0], [6.0, 5.0, 1.0, 0.0], [-6.0, -5.0, -1.0, 0.0]],
    "symmetric_roots": [[-4.0, 0.0, 1.0, 0.0], [4.0, 0.0, -1.0, 0.0]],
    "double_roots": [[1.0, 2.0, 1.0, 0.0], [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, -1.0, 0.0]],
    "no_real_root": [[1.0, 0.0, 1.0, 0.0], [-1.0, 0.0, -1.0, 0.0]],
    "zero_root": [[0.0, 1.0, 1.0, 0.0], [0.0, -1.0, 1.0, 0.0]],
    "linear_cases": [[4.0, 2.0, 0.0, 0.0], [0.0, 5.0, -0.0, 0.0], [0.0, 0.0, 0.0, 0.0],
                     [3.0, 0.0, 0.0, 0.0], [NAN, 0.0, 0.0, 0.0], [1e300, 1e-300, 0.0, 0.0],
                     [0.0, NAN, 0.0, 0.0]],
    # Roots so close that the plain discriminant cancels to zero or to the wrong sign.
    "near_double_root_kahan": [[1.0, -2.0 * (1.0 + 2.0**-27), 1.0 + 2.0**-26, 0.0],
                               [1.0, -2.0 * (1.0 + 2.0**-26), 1.0 + 2.0**-25, 0.0]],
    "near_double_root_integers": [nearly_double_root(67108863, 67108862, d) for d in (-1, 0, 1)]
    + [nearly_double_root(94906265, 94906263, d) for d in (-1, 0, 1)]
    + [[float(4095 * 4095 + d), float(2 * 4095 * 4093), float(4093 * 4093), 0.0]
       for d in (-1, 0, 1)],
    "near_double_root_scaled": [[v * 2.0**-1000 for v in nearly_double_root(67108863, 67108862, -1)],
                                [v * 2.0**960 for v in nearly_double_root(67108863, 67108862, -1)]],
    # Coefficients whose products overflow or underflow unless the equation is rescaled. The
    # overflowing products are a regression input as well: libFuzzer once stopped on exactly
    # these bytes.
    "overflowing_products": [[1.0, 1e200, 1.0, 0.0], [1e300, -1e300, 1e300, 0.0],
                             [MAX, MAX, MAX, 0.0], [MAX, -MAX, 1e-300, 0.0],
                             [1.0, 2.7e300, 1.0, 0.0], [-1e308, 1e-308, 1e308, 0.0]],
    "underflowing_products": [[1e-200, 1e-200, 1e-200, 0.0], [1e-300, 1.0, 1e-300, 0.0],
                              [1e-310, -1e-310, 1e-310, 0.0], [0.0, 1e300, 1e-300, 0.0]],
    "subnormals": [[MIN_SUBNORMAL, 2 * MIN_SUBNORMAL, MIN_SUBNORMAL, 0.0],
                   [-3 * MIN_SUBNORMAL, MIN_SUBNORMAL, 2 * MIN_SUBNORMAL, 0.0],
                   [MAX_SUBNORMAL, -MAX_SUBNORMAL, MIN_SUBNORMAL, MIN_NORMAL],
                   [2.0**1022, 2.0**1023, 2.0**1022, 0.0]],
    # All coefficients subnormal; the larger root comes out more than 2 ulps from the exact one.
    "subnormal_coefficients_large_root_error": [
        [0x603ff * MIN_SUBNORMAL, 0x419000000400 * MIN_SUBNORMAL, 0x419ffffff800 * MIN_SUBNORMAL,
         0.0]],
    "tame_range_edges": [[2.0**250, -2.0**251, 2.0**-250, 0.0],
                         [2.0**-250 * (1 - 2.0**-53), 1.0, 2.0**251, 0.0]],
    "signed_zeros": [[a, b, c, d] for a in (0.0, -0.0) for b in (0.0, -0.0)
                     for c in (0.0, -0.0) for d in (0.0, -0.0)],
    "infinities": [[INF, 1.0, 1.0, 1.0], [1.0, INF, 1.0, 1.0], [1.0, 1.0, INF, 1.0],
                   [-INF, 0.0, -1.0, INF], [INF, -INF, INF, -INF], [0.0, INF, 0.0, 0.0]],
    "nans": [[NAN, 1.0, 1.0, 1.0], [1.0, NAN, 1.0, NAN], [1.0, 1.0, NAN, 1.0],
             [NAN, NAN, NAN, NAN]],
    # Tolerance tests at their edges.
    "tolerances": [[1.0, 1.0 + 1e-12, 1e-15, 1e-9], [1.0, 1.0 + 1e-12, 1e-15, 1e-13],
                   [0.0, 1e-20, 1e-30, 0.5], [1e-20, 0.0, 1e-30, 0.5],
                   [1.0, 1.1, NAN, 0.2], [1.0, 1.1, 0.2, NAN], [INF, INF, 1.0, 1.0],
                   [1.0, 1.0, 0.0, 1e-9], [0.0, 0.0, -1.0, 1.0], [2.0, 1.0, 0.5, 0.5]],
}


def main():
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(corpus, exist_ok=True)
    for name, groups in CASES.items():
        with open(os.path.join(corpus, name + ".bin"), "wb") as out:
            for group in groups:
                out.write(struct.pack("<4d", *group))


if __name__ == "__main__":
    main()
