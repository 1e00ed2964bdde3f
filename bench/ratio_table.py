#!/usr/bin/env python3
"""Prints the ratio tables of zvmf_bench runs from their Google Benchmark JSON output.

Benchmarks are named group/case/implementation. A repetition is one run of the program (one JSON
file) or one of the repetitions it made. In every group/case, each implementation's CPU time is
divided by the baseline's time of the same repetition, and the median of these ratios over the
repetitions is printed, followed by their first and third quartiles when there are at least four
repetitions: below 1 is faster than the baseline, above 1 slower. A file that holds no results
(empty, or not Google Benchmark's JSON) is named on standard error and left out; the exit status is
then 1, as it is when no file holds results.

    ratio_table.py results.json [more results.json ...]
"""

import json
import statistics
import sys
from collections import defaultdict

# The baseline implementations of each group: a table of ratios for each. The batch solvers are
# also measured against the textbook loop that the compiler vectorises for the CPU at hand (and,
# for the AVX2 version, for AVX2 with FMA).
BASELINES = {
    "quadratic": ["textbook"],
    "quadratic_batch": ["textbook_loop", "vectorised_textbook"],
    "quadratic_versions": ["textbook_loop", "vectorised_textbook_native",
                           "vectorised_textbook_avx2"],
    "quadratic_placement": ["vectorised_textbook_native"],
    "tolerance": ["plain_expression"],
    "special_value": ["numeric_limits"],
}

TITLES = {
    "quadratic": "Quadratic solver, time per equation",
    "quadratic_batch": "Quadratic batch solver, time per equation",
    "quadratic_versions": "Each version of the quadratic solver, called directly, time per equation",
    "quadratic_placement": "Batch solvers on uniform equations, the root arrays placed ahead of the "
                           "coefficient arrays within their pages, time per equation",
    "tolerance": "Tolerance tests, time per pair",
    "special_value": "Special-value accessors, time per read",
}


# Context entries that the benchmark program adds: the machine and the solver versions that ran.
CONTEXT_KEYS = ["cpu", "vector_extensions", "zvmf_solve_version", "zvmf_solve_batch_version"]


def read_results(path):
    """The results of one file, or None after naming the file and what is wrong with it."""
    try:
        with open(path, encoding="utf-8") as results_file:
            text = results_file.read()
        if not text.strip():
            raise ValueError("the file is empty")
        results = json.loads(text)
        if not isinstance(results, dict) or not isinstance(results.get("benchmarks"), list):
            raise ValueError("no list of benchmarks in it")
        return results
    except (OSError, UnicodeDecodeError, ValueError) as error:
        # json.JSONDecodeError is a ValueError.
        print(f"ratio_table.py: {path}: no Google Benchmark results: {error}", file=sys.stderr)
        return None


def main(paths):
    """Prints the tables of the files that hold results; returns 1 when a file holds none."""
    runs = []
    context = {}
    unreadable = 0
    for file_index, path in enumerate(paths):
        results = read_results(path)
        if results is None:
            unreadable += 1
            continue
        context.update(results.get("context", {}))
        runs += [(file_index, run) for run in results["benchmarks"]
                 if run.get("run_type") == "iteration"]
    if not runs:
        print("ratio_table.py: no benchmark results in " + " ".join(paths), file=sys.stderr)
        return 1
    for key in CONTEXT_KEYS:
        if key in context:
            print(f"{key}: {context[key]}")
    print()
    # Tables follow the order of registration, whatever order the runs were made in.
    runs.sort(key=lambda indexed: indexed[1]["family_index"])

    # group -> case -> implementation -> repetition -> run
    table = defaultdict(lambda: defaultdict(lambda: defaultdict(dict)))
    for file_index, run in runs:
        group, case, implementation = run["run_name"].split("/")
        repetition = (file_index, run.get("repetition_index", 0))
        table[group][case][implementation][repetition] = run

    for group, all_cases in table.items():
        for baseline in BASELINES[group]:
            print_ratios(group, all_cases, baseline, with_correct=baseline == BASELINES[group][0])
    return 1 if unreadable else 0


def print_ratios(group, all_cases, baseline, with_correct):
    # A filter, or a CPU that cannot run it, may have left out the baseline: such cases have no
    # ratios.
    cases = {case: runs_of for case, runs_of in all_cases.items() if baseline in runs_of}
    if not cases:
        print(f"{TITLES[group]}: no ratios to {baseline}, which was not run\n")
        return
    names = list(dict.fromkeys(name for runs_of in cases.values() for name in runs_of))
    implementations = [name for name in names if name != baseline]
    repetitions = max(len(runs_of[baseline]) for runs_of in cases.values())
    print(f"{TITLES[group]}: ratio to {baseline}, median (quartiles) over {repetitions} "
          "repetitions")
    print_table([group] + implementations, [
        [case] + [ratio_summary(runs_of[name], runs_of[baseline]) if name in runs_of else "-"
                  for name in implementations]
        for case, runs_of in cases.items()])
    if with_correct and any("correct" in run for runs_of in cases.values()
                            for run in runs_of[baseline].values()):
        print("Fraction of correct results (root count of the exact equation, roots within 4 ulps)")
        print_table([group] + names, [
            [case] + [f"{next(iter(runs_of[name].values()))['correct']:.4f}"
                      if name in runs_of else "-" for name in names]
            for case, runs_of in cases.items()])


def ratio_summary(runs, baseline_runs):
    ratios = [runs[repetition]["cpu_time"] / baseline_runs[repetition]["cpu_time"]
              for repetition in runs if repetition in baseline_runs]
    summary = f"{statistics.median(ratios):.2f}"
    if len(ratios) >= 4:
        first, _, third = statistics.quantiles(ratios, n=4)
        summary += f" ({first:.2f}-{third:.2f})"
    return summary


def print_table(header, rows):
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: ratio_table.py results.json [more results.json ...]")
    sys.exit(main(sys.argv[1:]))
