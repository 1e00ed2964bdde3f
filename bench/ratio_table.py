#!/usr/bin/env python3
"""Prints the ratio tables of zvmf_bench runs from their Google Benchmark JSON output.

Benchmarks are named group/case/implementation. A repetition is one run of the program (one JSON
file) or one of the repetitions it made. In every group/case, each implementation's CPU time is
divided by the baseline's time of the same repetition, and the median of these ratios over the
repetitions is printed, followed by their first and third quartiles when there are at least four
repetitions: below 1 is faster than the baseline, above 1 slower.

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
    "tolerance": ["plain_expression"],
    "special_value": ["numeric_limits"],
}

TITLES = {
    "quadratic": "Quadratic solver, time per equation",
    "quadratic_batch": "Quadratic batch solver, time per equation",
    "quadratic_versions": "Each version of the quadratic solver, called directly, time per equation",
    "tolerance": "Tolerance tests, time per pair",
    "special_value": "Special-value accessors, time per read",
}


# Context entries that the benchmark program adds: the machine and the solver versions that ran.
CONTEXT_KEYS = ["cpu", "vector_extensions", "zvmf_solve_version", "zvmf_solve_batch_version"]


def main(paths):
    runs = []
    context = {}
    for file_index, path in enumerate(paths):
        with open(path, encoding="utf-8") as results_file:
            results = json.load(results_file)
        context.update(results.get("context", {}))
        runs += [(file_index, run) for run in results["benchmarks"]
                 if run.get("run_type") == "iteration"]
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
    main(sys.argv[1:])
