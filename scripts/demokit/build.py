"""The demo build: the same program, built in a folder of its own with the demo's settings
(the local catalog address, the demo catalog key, team and code-signing root, an applications
folder inside the sandbox, and trust for the local HTTPS authority). Tests and benchmarks are
left out; the program, the maker's tools and the stand-in system tools are built."""

import os
import subprocess
from pathlib import Path

from .keys import DemoKeys

PROGRAM = "Velkaro Ostrel.app"


def catalog_url(port: int) -> str:
    return f"https://127.0.0.1:{port}/ostrel/catalog.json"


def base_url(port: int) -> str:
    return f"https://127.0.0.1:{port}/ostrel/"


def configure_and_build(source: Path, build: Path, keys: DemoKeys, port: int,
                        applications: Path, jobs: int = 2) -> Path:
    """Configures and builds; returns the program bundle of the build."""
    settings = {
        "CMAKE_BUILD_TYPE": "Release",
        "OSTREL_BUILD_TESTS": "OFF",
        "OSTREL_BUILD_BENCH": "OFF",
        "OSTREL_CATALOG_URL": catalog_url(port),
        "OSTREL_CATALOG_PUBLIC_KEY": keys.catalog_public_key,
        "OSTREL_TEAM_ID": keys.team_id,
        "OSTREL_ANCHOR_CERTIFICATE": str(keys.anchor),
        "OSTREL_APPLICATIONS_DIR": str(applications),
        "OSTREL_EXTRA_TLS_ROOT": str(keys.tls_root),
    }
    subprocess.run(["cmake", "-S", str(source), "-B", str(build), "-G", "Ninja",
                    *[f"-D{name}={value}" for name, value in settings.items()]],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "-j", str(jobs)], check=True)
    return build / PROGRAM


def program_bundle(build: Path) -> Path | None:
    bundle = build / PROGRAM
    return bundle if (bundle / "Contents" / "Info.plist").is_file() else None


def helpers(build: Path) -> Path:
    """The stand-in system tools, which the build lays out inside the program bundle."""
    return build / PROGRAM / "Contents" / "Helpers"


def has_tools(build: Path) -> list[str]:
    """The pieces a demo needs that this build lacks."""
    missing = []
    if program_bundle(build) is None:
        missing.append(f"the program bundle {PROGRAM}")
    for name in ("ostrel-publish", "ostrel-codesign"):
        if not list((build / "tools").glob(name)) and not list((build / "tools").glob(f"*/{name}")):
            missing.append(name)
    for name in ("ditto", "pluginkit", "lsregister", "xattr", "open"):
        if not os.access(helpers(build) / name, os.X_OK):
            missing.append(f"{PROGRAM}/Contents/Helpers/{name}")
    return missing
