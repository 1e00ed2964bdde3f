#!/usr/bin/env python3
"""Runs the test programs listed in LOGS/tests.json (ctest --show-only=json-v1) under valgrind's
memcheck, JOBS at a time, each one's output in LOGS/<name>.log; called by scripts/ci_valgrind.sh,
which says which tests are left out and why. Exits with 1 when any run fails or none ran.

    ci_valgrind.py LOGS JOBS
"""
import concurrent.futures
import json
import os
import subprocess
import sys

logs, jobs = sys.argv[1], int(sys.argv[2])
SKIPPED_PROGRAMS = {"test_no_allocation", "test_rounding_modes"}
SKIPPED_TESTS = {"ZvMfLoad.SubnormalsFlushedAtLoadAreNotReported"}
SKIPPED_TEST_PREFIXES = ("ZvMfDispatch.",)
# The cases of a program left out, as a GoogleTest filter: the directed rounding modes.
PROGRAM_FILTERS = {"test_quadratic_versions": "-*_Downward:*_Upward:*_TowardZero"}
VALGRIND = ["valgrind", "--error-exitcode=1", "--leak-check=full",
            "--errors-for-leak-kinds=definite", "--show-leak-kinds=definite", "--num-callers=30"]

runs = {}  # command -> (name, working directory, environment)
for test in json.load(open(os.path.join(logs, "tests.json")))["tests"]:
    command = test.get("command")
    if (not command or os.path.basename(command[0]) == "cmake" or test["name"] in SKIPPED_TESTS
            or test["name"].startswith(SKIPPED_TEST_PREFIXES)):
        continue
    program = os.path.basename(command[0])
    if program in SKIPPED_PROGRAMS:
        continue
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    environment = dict(os.environ)
    for setting in properties.get("ENVIRONMENT", []):
        key, _, value = setting.partition("=")
        environment[key] = value
    if "--gtest_also_run_disabled_tests" in command:  # a discovered case: run the whole program
        command, name = command[:1], program
        if program in PROGRAM_FILTERS:
            command.append("--gtest_filter=" + PROGRAM_FILTERS[program])
    else:
        name = test["name"]
    runs.setdefault(tuple(command), (name, properties.get("WORKING_DIRECTORY"), environment))


def run(command, name, directory, environment):
    log = os.path.join(logs, name + ".log")
    with open(log, "w") as out:
        status = subprocess.run(VALGRIND + list(command), cwd=directory, env=environment,
                                stdout=out, stderr=subprocess.STDOUT).returncode
    return name, status, log


with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    results = list(pool.map(lambda item: run(item[0], *item[1]), runs.items()))

failed = [(name, log) for name, status, log in results if status != 0]
for name, log in failed:
    print(f"--- valgrind: {name} failed; the end of {log}:")
    with open(log) as text:
        print("".join(text.readlines()[-60:]))
print(f"valgrind: {len(results) - len(failed)} programs clean, {len(failed)} failed")
sys.exit(1 if failed or not results else 0)
