#!/usr/bin/env python3
"""Makes the end-to-end runs' keys (once: later calls keep them) and prints what the build
needs to know of them: the catalog's public key and the code-signing team, one per line.
CMake runs this while configuring, so that the program with the end-to-end settings is built
with the rest of the tree.

    keys.py --source DIR --keys DIR"""

import argparse
import sys
from pathlib import Path

parser = argparse.ArgumentParser()
parser.add_argument("--source", type=Path, required=True)
parser.add_argument("--keys", type=Path, required=True)
arguments = parser.parse_args()
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(arguments.source / "scripts"))
from demokit import keys  # noqa: E402

made = keys.make(arguments.keys.resolve())
print(made.catalog_public_key)
print(keys.TEAM_ID)
