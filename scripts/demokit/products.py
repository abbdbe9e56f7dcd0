"""Demo products: small but real app bundles (an information list, an executable shell script,
plugins), packs, their zips, a release description and the signed catalog that the maker's
publishing tool makes of them; and a sandbox with older copies already installed."""

import json
import os
import plistlib
import shutil
import subprocess
import zipfile
from dataclasses import dataclass, field
from pathlib import Path

from .keys import DemoKeys


@dataclass(frozen=True)
class App:
    id: str
    name: str
    bundle: str
    identifier: str
    plugins: tuple[str, ...]
    version: str
    build: int
    summary: str
    shape: str
    after_install: str | None = None
    replaces: tuple[tuple[str, str], ...] = ()


@dataclass(frozen=True)
class Pack:
    id: str
    name: str
    folder: str
    version: str
    build: int
    summary: str
    shape: str


TESSEL = App("tessel", "Velkaro Tessel", "Tessel.app", "com.velkaroaudio.tessel",
             ("com.velkaroaudio.tessel.au", "com.velkaroaudio.tessel.fx"), "2.1", 21,
             "Granular synth with two plugins", "glimra",
             after_install="Tessel 2.1 replaces Tessel Legacy: open your songs once to update them.",
             replaces=(("Tessel Legacy.app", "com.velkaroaudio.tessel-legacy"),))
TESSEL_LEGACY = App("tessel-legacy", "Tessel Legacy", "Tessel Legacy.app",
                    "com.velkaroaudio.tessel-legacy", ("com.velkaroaudio.tessel-legacy.au",),
                    "1.9", 19, "The old Tessel", "glimra")
MORROW = App("morrow", "Velkaro Morrow", "Morrow.app", "com.velkaroaudio.morrow",
             ("com.velkaroaudio.morrow.au",), "1.0", 5, "Tape delay", "torvine")
TESSEL_TAPES = Pack("tessel-tapes", "Tessel Tapes", "Tessel Tapes", "1.1", 2,
                    "Tape sources for Tessel", "pack")
DUST_LOOPS = Pack("dust-loops", "Dust Loops", "Dust Loops", "1.0", 1,
                  "Crackling drum loops", "pack")
GLASS_KEYS = Pack("glass-keys", "Glass Keys", "Glass Keys", "3.0", 7,
                  "Sampled glass piano", "pack")

# Incompressible padding, so downloads take long enough to watch.
PADDING = 1_500_000


def _tool(build: Path, name: str) -> Path:
    for candidate in (build / "tools" / name, *sorted((build / "tools").glob(f"*/{name}"))):
        if candidate.is_file():
            return candidate
    raise SystemExit(f"{name} is not in {build}/tools: build it first")


def _write_info(bundle: Path, identifier: str, version: str, build: int, executable: str,
                package_type: str = "APPL") -> None:
    contents = bundle / "Contents"
    contents.mkdir(parents=True, exist_ok=True)
    with open(contents / "Info.plist", "wb") as out:
        plistlib.dump({"CFBundleIdentifier": identifier, "CFBundleName": executable,
                       "CFBundleExecutable": executable, "CFBundlePackageType": package_type,
                       "CFBundleShortVersionString": version, "CFBundleVersion": str(build)},
                      out)


def _write_executable(bundle: Path, name: str, text: str) -> None:
    macos = bundle / "Contents" / "MacOS"
    macos.mkdir(parents=True, exist_ok=True)
    script = macos / name
    script.write_text(f"#!/bin/sh\necho '{text}'\n")
    script.chmod(0o755)


@dataclass
class Maker:
    """Makes and signs bundles with the demo keys and the tools of one build."""
    keys: DemoKeys
    build: Path
    work: Path
    environment: dict = field(default_factory=lambda: dict(os.environ))

    def sign(self, bundle: Path) -> None:
        subprocess.run([str(_tool(self.build, "ostrel-codesign")), "--key",
                        str(self.keys.signing_key), "--cert", str(self.keys.signing_certificate),
                        "--chain", str(self.keys.signing_chain), str(bundle)],
                       check=True)

    def app_bundle(self, app: App, folder: Path, version: str | None = None,
                   build: int | None = None, signed: bool = True) -> Path:
        version = version or app.version
        build = app.build if build is None else build
        bundle = folder / app.bundle
        shutil.rmtree(bundle, ignore_errors=True)
        executable = Path(app.bundle).stem
        _write_info(bundle, app.identifier, version, build, executable)
        _write_executable(bundle, executable, f"{app.name} {version}")
        for plugin in app.plugins:
            appex = bundle / "Contents" / "PlugIns" / (plugin.rsplit(".", 1)[-1].upper() + ".appex")
            _write_info(appex, plugin, version, build, "plugin", "XPC!")
            _write_executable(appex, "plugin", plugin)
        resources = bundle / "Contents" / "Resources"
        resources.mkdir(parents=True, exist_ok=True)
        (resources / "sound.bin").write_bytes(os.urandom(PADDING))
        if signed:
            self.sign(bundle)
        return bundle

    def pack_folder(self, pack: Pack, folder: Path, version: str | None = None) -> Path:
        top = folder / pack.folder
        shutil.rmtree(top, ignore_errors=True)
        (top / "Samples").mkdir(parents=True)
        (top / "README.txt").write_text(f"{pack.name} {version or pack.version}\n")
        (top / "Samples" / "take1.bin").write_bytes(os.urandom(2 * PADDING))
        return top

    def program_bundle(self, program: Path, folder: Path, build_offset: int) -> Path:
        """A signed copy of the program's own bundle, its build number raised by the offset."""
        copy = folder / program.name
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(program, copy, symlinks=True)
        info_path = copy / "Contents" / "Info.plist"
        with open(info_path, "rb") as source:
            info = plistlib.load(source)
        info["CFBundleVersion"] = str(int(info.get("CFBundleVersion", "0")) + build_offset)
        with open(info_path, "wb") as out:
            plistlib.dump(info, out)
        shutil.rmtree(copy / "Contents" / "_CodeSignature", ignore_errors=True)
        self.sign(copy)
        return copy


def program_version(program: Path) -> tuple[str, int]:
    with open(program / "Contents" / "Info.plist", "rb") as source:
        info = plistlib.load(source)
    return info["CFBundleShortVersionString"], int(info.get("CFBundleVersion", "0"))


def zip_tree(top: Path, archive: Path) -> None:
    """Zips `top` (a bundle or a pack folder) under its own name, keeping file modes."""
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as out:
        for path in sorted([top, *top.rglob("*")]):
            name = path.relative_to(top.parent).as_posix()
            if path.is_dir():
                entry = zipfile.ZipInfo(name + "/")
                entry.external_attr = (0o40755 << 16) | 0x10
                out.writestr(entry, b"")
            else:
                entry = zipfile.ZipInfo(name)
                entry.external_attr = (0o100000 | (path.stat().st_mode & 0o777)) << 16
                entry.compress_type = zipfile.ZIP_DEFLATED
                out.writestr(entry, path.read_bytes())


def _app_entry(app: App, file: str) -> dict:
    entry = {"id": app.id, "name": app.name, "kind": "app", "summary": app.summary,
             "version": app.version, "build": app.build, "shape": app.shape, "file": file,
             "parts": [{"path": app.bundle, "bundleID": app.identifier}]}
    if app.after_install:
        entry["afterInstall"] = app.after_install
    if app.replaces:
        entry["replaces"] = [{"path": path, "bundleID": bid} for path, bid in app.replaces]
    return entry


def _pack_entry(pack: Pack, file: str) -> dict:
    return {"id": pack.id, "name": pack.name, "kind": "pack", "summary": pack.summary,
            "version": pack.version, "build": pack.build, "shape": pack.shape, "file": file,
            "folder": pack.folder}


def make_release(maker: Maker, program: Path, releases: Path, own_offset: int = 1) -> dict:
    """Builds, signs and zips every demo product into `releases` and returns the description.
    The program's own entry is the build's program with its build number raised by
    `own_offset` (1 offers a self-update, 0 shows the program up to date)."""
    staging = maker.work / "release"
    shutil.rmtree(staging, ignore_errors=True)
    staging.mkdir(parents=True)
    releases.mkdir(parents=True, exist_ok=True)

    def archive(top: Path, file: str) -> str:
        zip_tree(top, releases / file)
        return file

    tessel = archive(maker.app_bundle(TESSEL, staging / "tessel"), "Tessel-2.1.zip")
    morrow = archive(maker.app_bundle(MORROW, staging / "morrow"), "Morrow-1.0.zip")
    tapes = archive(maker.pack_folder(TESSEL_TAPES, staging / "tapes"), "Tessel-Tapes-1.1.zip")
    dust = archive(maker.pack_folder(DUST_LOOPS, staging / "dust"), "Dust-Loops-1.0.zip")
    glass = archive(maker.pack_folder(GLASS_KEYS, staging / "glass"), "Glass-Keys-3.0.zip")
    own_bundle = maker.program_bundle(program, staging / "ostrel", build_offset=own_offset)
    version, build = program_version(own_bundle)
    own = archive(own_bundle, f"Velkaro-Ostrel-{version}-{build}.zip")

    tessel_entry = _app_entry(TESSEL, tessel)
    tessel_entry["expansions"] = [_pack_entry(TESSEL_TAPES, tapes)]
    return {
        "ostrel": {"id": "ostrel", "name": "Velkaro Ostrel", "kind": "app",
                   "summary": "This program", "version": version, "build": build,
                   "file": own, "appName": program.name,
                   "bundleID": plistlib.load(open(own_bundle / "Contents/Info.plist", "rb"))[
                       "CFBundleIdentifier"]},
        "products": [tessel_entry, _app_entry(MORROW, morrow), _pack_entry(DUST_LOOPS, dust),
                     _pack_entry(GLASS_KEYS, glass)],
        "coming": [{"id": "harrow", "name": "Velkaro Harrow",
                    "summary": "Modular drum machine", "when": "Spring 2027", "shape": "drum",
                    "link": "https://velkaroaudio.com/harrow"}],
    }


def publish(maker: Maker, description: dict, releases: Path, base_url: str) -> None:
    """Has the maker's publishing tool check the release and write the signed catalog."""
    description_file = maker.work / "release.json"
    description_file.write_text(json.dumps(description, indent=2))
    subprocess.run([str(_tool(maker.build, "ostrel-publish")), "--private-key",
                    str(maker.keys.catalog_key), "--base-url", base_url,
                    str(description_file), str(releases)], check=True)
