#!/usr/bin/env python3
"""Fails for a test of the build folder whose name is off the scheme
<program>_<area>_<what> or that carries none of the suite's labels, so that
`ctest -R <program>` and `ctest -L <label>` find every test.
   check_test_names.py CTEST BUILD_DIR"""
import json
import re
import subprocess
import sys

LABELS = {"unit", "widget", "e2e", "install", "fuzz", "bench"}
NAME = re.compile(r"^[a-z0-9]+_[a-z0-9]+_[A-Za-z0-9_]+$")

ctest, build = sys.argv[1:]
listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                         capture_output=True, text=True, check=True).stdout
faults = []
for test in json.loads(listing)["tests"]:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    labels = set(props.get("LABELS", []))
    if not NAME.match(test["name"]):
        faults.append(f"{test['name']}: name is not <program>_<area>_<what>")
    if not labels & LABELS:
        faults.append(f"{test['name']}: no label of {sorted(LABELS)}")
print("\n".join(faults) or "every test named and labelled")
sys.exit(1 if faults else 0)
