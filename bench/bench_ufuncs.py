#!/usr/bin/python3
"""The ufunc zvmf.quadratic_roots against what a NumPy user writes without it: the textbook
expression in NumPy and a loop of numpy.roots, on the uniform and nearly-double sets, with the
times as ratios to the textbook expression measured in the same run.

    bench_ufuncs.py [--smoke] [--equations N] [--repetitions R]

Run with the Python package on the path (the build's python/ directory, or an installation) and
Debian's /usr/bin/python3, which has NumPy. Each repetition times every method once, one after
the other on the same data; the table gives the median of the per-repetition ratios. numpy.roots
solves one polynomial per call, through an eigenvalue solver: it runs on the first 1/100 of the
equations and its time is scaled by 100. --smoke runs once on 10^4 equations, to show that the
benchmark runs; its ratios mean nothing.
"""
import argparse
import platform
import statistics
import time

import numpy as np

import zvmf


def uniform_set(rng, count):
    """Coefficients uniform in (-1, 1), c2 nonzero: 37 in 100 have no real roots."""
    c0, c1, c2 = rng.uniform(-1.0, 1.0, (3, count))
    c2[c2 == 0.0] = 0.5
    return c0, c1, c2


def nearly_double_set(rng, count):
    """c2 (x - r)(x - r (1 + delta)), rounded: r and c2 of magnitude 2^-4 to 2^4 with random signs,
    delta from 2^-50 to 2^-8, as in the C++ benchmarks' set of that name."""
    sign = lambda: rng.choice([-1.0, 1.0], count)
    r = sign() * np.exp2(rng.uniform(-4.0, 4.0, count))
    other = r * (1.0 + np.exp2(rng.uniform(-50.0, -8.0, count)))
    c2 = sign() * np.exp2(rng.uniform(-4.0, 4.0, count))
    return c2 * r * other, -c2 * (r + other), c2


def textbook(c0, c1, c2):
    """The issue's NumPy expression of the textbook formula."""
    d = c1 * c1 - 4 * c2 * c0
    r = np.sqrt(np.maximum(d, 0))
    q = -0.5 * (c1 + np.copysign(r, c1))
    return d, np.minimum(q / c2, c0 / q), np.maximum(q / c2, c0 / q)


def roots_loop(c0, c1, c2):
    return [np.roots((c2[i], c1[i], c0[i])) for i in range(len(c0))]


ROOTS_SHARE = 100  # numpy.roots runs on 1/ROOTS_SHARE of the equations


def seconds(function, *args):
    start = time.perf_counter()
    function(*args)
    return time.perf_counter() - start


def cpu_name():
    """The CPU's model name, family and model, and its widest vector extensions."""
    fields = {}
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            for line in cpuinfo:
                key, _, value = line.partition(":")
                fields.setdefault(key.strip(), value.strip())
    except OSError:
        return platform.processor() or "unknown CPU"
    flags = fields.get("flags", "").split()
    vectors = [name for name in ("avx2", "fma", "avx512f") if name in flags]
    return (f"{fields.get('model name', 'unknown CPU')}, family {fields.get('cpu family', '?')} "
            f"model {fields.get('model', '?')}, {'+'.join(vectors) or 'no AVX2'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("--equations", type=int, default=10**6)
    parser.add_argument("--repetitions", type=int, default=15)
    options = parser.parse_args()
    if options.smoke:
        options.equations, options.repetitions = 10**4, 1
    rng = np.random.default_rng(2026)
    sets = {"uniform": uniform_set(rng, options.equations),
            "nearly double": nearly_double_set(rng, options.equations)}

    print(f"CPU: {cpu_name()}; Python {platform.python_version()}, NumPy {np.__version__}, "
          f"zvmf {zvmf.__version__}")
    print(f"{options.equations} equations a set, median of {options.repetitions} repetitions; "
          f"numpy.roots on 1/{ROOTS_SHARE} of them, its time scaled by {ROOTS_SHARE}")
    if options.smoke:
        print("Smoke run: one short repetition, the ratios below are not measurements.")
    print()
    print("| equations | textbook expression, ms | quadratic_roots / textbook | "
          "numpy.roots loop / textbook | textbook miscounts |")
    print("|---|---|---|---|---|")
    for name, (c0, c1, c2) in sets.items():
        share = slice(0, max(1, options.equations // ROOTS_SHARE))
        few = (c0[share], c1[share], c2[share])
        textbook_times, ours, loop = [], [], []
        for _ in range(options.repetitions):
            reference = seconds(textbook, c0, c1, c2)
            textbook_times.append(reference)
            ours.append(seconds(zvmf.quadratic_roots, c0, c1, c2) / reference)
            loop.append(seconds(roots_loop, *few) * ROOTS_SHARE / reference)
        # The textbook counts two roots where d >= 0; quadratic_roots's counts are exact (the
        # tests check them against exact arithmetic).
        n = zvmf.quadratic_roots(c0, c1, c2)[0]
        miscounts = np.mean(np.where(textbook(c0, c1, c2)[0] >= 0, 2, 0) != n)
        print(f"| {name} | {statistics.median(textbook_times) * 1e3:.2f} | "
              f"{statistics.median(ours):.2f} | {statistics.median(loop):.0f} | "
              f"{miscounts:.0%} |")


if __name__ == "__main__":
    main()
