#!/usr/bin/python3
"""validate_sarif.py SCHEMA LOG: checks LOG against the SARIF 2.1.0 JSON schema SCHEMA.

Prints each violation and exits 1 when there is one; else prints the rule ids of the results,
one per line, in order.
"""
import json
import sys

import jsonschema

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
with open(sys.argv[2], encoding="utf-8") as f:
    log = json.load(f)
errors = list(jsonschema.Draft202012Validator(schema).iter_errors(log))
for error in errors:
    print(f"{'/'.join(map(str, error.absolute_path))}: {error.message}")
if errors:
    sys.exit(1)
for run in log["runs"]:
    for result in run["results"]:
        print(result["ruleId"])
