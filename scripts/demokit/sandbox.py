"""The one folder a demo or an end-to-end run writes to: its own applications folder, a home
folder (packs, install records, the stand-in tools' registries, settings), a temporary folder
for downloads, and the folder the server publishes."""

import json
import os
import shutil
import subprocess
from dataclasses import dataclass
from pathlib import Path

from . import products
from .build import helpers


@dataclass(frozen=True)
class Sandbox:
    root: Path

    @property
    def applications(self) -> Path:
        return self.root / "Applications"

    @property
    def home(self) -> Path:
        return self.root / "home"

    @property
    def temporary(self) -> Path:
        return self.root / "tmp"

    @property
    def packs(self) -> Path:
        return self.home / "Music" / "Velkaro Audio" / "Packs"

    @property
    def support(self) -> Path:
        return self.home / "Library" / "Application Support" / "Velkaro Ostrel"

    @property
    def records(self) -> Path:
        return self.support / "installed.json"

    @property
    def served(self) -> Path:
        """What the server publishes; the catalog sits at /ostrel/catalog.json."""
        return self.root / "server"

    @property
    def releases(self) -> Path:
        return self.served / "ostrel"

    @property
    def work(self) -> Path:
        return self.root / "work"

    def wipe(self, keep: tuple[str, ...] = ()) -> None:
        """Empties the sandbox, keeping the named top-level entries."""
        self.root.mkdir(parents=True, exist_ok=True)
        for entry in self.root.iterdir():
            if entry.name in keep:
                continue
            if entry.is_dir() and not entry.is_symlink():
                shutil.rmtree(entry)
            else:
                entry.unlink()
        for folder in (self.applications, self.home, self.temporary, self.releases, self.work):
            folder.mkdir(parents=True, exist_ok=True)

    def environment(self) -> dict:
        """The environment the program (and the stand-in tools it starts) runs with."""
        env = dict(os.environ)
        env.update({"HOME": str(self.home), "XDG_DATA_HOME": str(self.home / ".local/share"),
                    "XDG_CONFIG_HOME": str(self.home / ".config"),
                    "XDG_CACHE_HOME": str(self.home / ".cache"), "TMPDIR": str(self.temporary)})
        return env

    def program(self, bundle_name: str = "Velkaro Ostrel.app") -> Path:
        return self.applications / bundle_name

    def executable(self, bundle_name: str = "Velkaro Ostrel.app") -> Path:
        import plistlib
        bundle = self.program(bundle_name)
        with open(bundle / "Contents" / "Info.plist", "rb") as source:
            name = plistlib.load(source)["CFBundleExecutable"]
        return bundle / "Contents" / "MacOS" / name

    def register(self, build: Path, bundle: Path) -> None:
        """Tells the stand-in application database and plugin registry about an app."""
        env = self.environment()
        tools = helpers(build)
        subprocess.run([str(tools / "lsregister"), "-f", "-R", "-trusted", str(bundle)],
                       env=env, check=False, capture_output=True)
        for plugin in sorted((bundle / "Contents" / "PlugIns").glob("*.appex")):
            subprocess.run([str(tools / "pluginkit"), "-a", str(plugin)], env=env,
                           check=False, capture_output=True)

    def install_program(self, maker: "products.Maker", program: Path) -> Path:
        """Puts a signed copy of the build's program bundle into the applications folder."""
        return maker.program_bundle(program, self.applications, build_offset=0)

    def install_app(self, maker: "products.Maker", app: "products.App", version: str,
                    build: int) -> Path:
        bundle = maker.app_bundle(app, self.applications, version=version, build=build)
        self.register(maker.build, bundle)
        return bundle

    def install_pack(self, maker: "products.Maker", pack: "products.Pack", version: str,
                     build: int) -> Path:
        self.packs.mkdir(parents=True, exist_ok=True)
        folder = maker.pack_folder(pack, self.packs, version=version)
        records = self.read_records()
        records[pack.id] = {"version": version, "build": build}
        self.support.mkdir(parents=True, exist_ok=True)
        self.records.write_text(json.dumps(records, separators=(",", ":")))
        return folder

    def read_records(self) -> dict:
        try:
            return json.loads(self.records.read_text())
        except (OSError, ValueError):
            return {}

    def preinstall_demo(self, maker: "products.Maker") -> None:
        """Older and current copies, so that every status shows: Tessel 2.0 with the legacy
        bundle it supersedes (update), Tessel Tapes 1.0 (an expansion with an update), Glass
        Keys 3.0 (up to date); Morrow and Dust Loops stay not installed."""
        self.install_app(maker, products.TESSEL, "2.0", 20)
        self.install_app(maker, products.TESSEL_LEGACY, products.TESSEL_LEGACY.version,
                         products.TESSEL_LEGACY.build)
        self.install_pack(maker, products.TESSEL_TAPES, "1.0", 1)
        self.install_pack(maker, products.GLASS_KEYS, products.GLASS_KEYS.version,
                          products.GLASS_KEYS.build)

    def processes(self) -> list[int]:
        """Process ids of programs running from inside the sandbox (a relaunched copy of the
        program is started by the program itself, not by us)."""
        found = []
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                executable = Path(os.readlink(entry / "exe"))
            except OSError:
                continue
            if executable.is_relative_to(self.root):
                found.append(int(entry.name))
        return found

    def stop_processes(self) -> None:
        import signal
        for pid in self.processes():
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
