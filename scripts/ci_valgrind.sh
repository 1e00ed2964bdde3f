#!/usr/bin/env bash
# Runs the test programs of a build under valgrind's memcheck. Any error that valgrind reports, or a
# definite leak, fails.
#   scripts/ci_valgrind.sh BUILD_DIR
# The tests come from ctest. Each GoogleTest program whose cases ctest discovered runs once with all
# its cases; a test added with a command of its own runs that command. The programs run in
# parallel, one per core; each one's output is left in BUILD_DIR/valgrind/.
#
# Not run under valgrind:
#   - test_no_allocation: valgrind puts its own allocator in place of the program's replacement
#     operator new and malloc, so the program would count valgrind's calls, not its own.
#   - ZvMfLoad.SubnormalsFlushedAtLoadAreNotReported: it loads the library with subnormals flushed
#     to zero (MXCSR FTZ/DAZ), which valgrind does not emulate.
#   - tests whose command is cmake itself (the command-line tool's cases, exports, install and
#     fast-math checks): they drive the compiler and other programs rather than run the library in
#     their own process.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/ci_valgrind.sh BUILD_DIR}
logs=$build/valgrind
rm -rf "$logs"
mkdir -p "$logs"
ctest --test-dir "$build" --show-only=json-v1 >"$logs/tests.json"

python3 - "$logs" "$(nproc)" <<'PYTHON'
import concurrent.futures
import json
import os
import subprocess
import sys

logs, jobs = sys.argv[1], int(sys.argv[2])
SKIPPED_PROGRAMS = {"test_no_allocation"}
SKIPPED_TESTS = {"ZvMfLoad.SubnormalsFlushedAtLoadAreNotReported"}
VALGRIND = ["valgrind", "--error-exitcode=1", "--leak-check=full",
            "--errors-for-leak-kinds=definite", "--show-leak-kinds=definite", "--num-callers=30"]

runs = {}  # command -> (name, working directory, environment)
for test in json.load(open(os.path.join(logs, "tests.json")))["tests"]:
    command = test.get("command")
    if not command or os.path.basename(command[0]) == "cmake" or test["name"] in SKIPPED_TESTS:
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
PYTHON
