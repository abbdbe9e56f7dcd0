#!/usr/bin/env python3
"""Checks that the build holds the program with the end-to-end settings and the maker's tools
that go with it (the build makes them, with the keys it made while configuring).

    prepare.py --source DIR --work DIR

Exit status 77 (skipped), with the reason, when a piece is missing."""

import argparse
import sys
from pathlib import Path

SKIP = 77

parser = argparse.ArgumentParser()
parser.add_argument("--source", type=Path, required=True)
parser.add_argument("--work", type=Path, required=True)
arguments = parser.parse_args()
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(arguments.source / "scripts"))
from demokit import build  # noqa: E402

work = arguments.work.resolve()
if not (work / "keys" / "catalog-key.pem").is_file():
    print("SKIP: the build made no end-to-end keys (python3 or openssl was missing when it was configured)")
    sys.exit(SKIP)
missing = build.has_tools(work / "build")
if missing:
    print("SKIP: the end-to-end build lacks " + ", ".join(missing))
    sys.exit(SKIP)
print(f"end-to-end build ready in {work / 'build'}")
