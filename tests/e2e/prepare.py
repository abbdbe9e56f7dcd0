#!/usr/bin/env python3
"""Makes the end-to-end runs' keys and builds the program with the end-to-end settings, in a
build folder of its own below the test build (the settings are baked into the program, so it
cannot be the test build itself). Later runs rebuild only what changed.

    prepare.py --source DIR --work DIR --port PORT

Exit status 77 (skipped) when the tree has no program to drive yet."""

import argparse
import sys
from pathlib import Path

SKIP = 77

parser = argparse.ArgumentParser()
parser.add_argument("--source", type=Path, required=True)
parser.add_argument("--work", type=Path, required=True)
parser.add_argument("--port", type=int, required=True)
arguments = parser.parse_args()
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(arguments.source / "scripts"))
from demokit import build, keys  # noqa: E402
from demokit.sandbox import Sandbox  # noqa: E402

if not (arguments.source / "app" / "CMakeLists.txt").is_file():
    print("SKIP: this tree has no program yet (app/ is missing), so there is nothing to drive")
    sys.exit(SKIP)

work = arguments.work.resolve()
sandbox = Sandbox(work / "sandbox")
e2e_keys = keys.make(work / "keys")
build.configure_and_build(arguments.source.resolve(), work / "build", e2e_keys, arguments.port,
                          sandbox.applications)
missing = build.has_tools(work / "build")
if missing:
    print("SKIP: the end-to-end build lacks " + ", ".join(missing))
    sys.exit(SKIP)
print(f"end-to-end build ready in {work / 'build'}")
