"""Demo keys, made on the spot with the openssl command: a code-signing chain shaped like a
Developer ID chain, a catalog signing key and a small certificate authority for local HTTPS.
Nothing here is ever committed; the files live in the folder the caller names."""

import base64
import subprocess
from dataclasses import dataclass
from pathlib import Path

TEAM_ID = "DEMOTEAM01"
INTERMEDIATE_MARKER = "1.2.840.113635.100.6.2.6"
LEAF_MARKER = "1.2.840.113635.100.6.1.13"

_EXTENSIONS = f"""
[authority]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign

[developer_id_authority]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
{INTERMEDIATE_MARKER} = DER:05:00

[developer_id_application]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
{LEAF_MARKER} = DER:05:00

[tls_server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
"""


@dataclass(frozen=True)
class DemoKeys:
    folder: Path

    # Code signing: the anchor the demo build trusts, and the identity products are signed with.
    @property
    def anchor(self) -> Path:
        return self.folder / "codesign" / "root.pem"

    @property
    def signing_key(self) -> Path:
        return self.folder / "codesign" / "leaf.key"

    @property
    def signing_certificate(self) -> Path:
        return self.folder / "codesign" / "leaf.pem"

    @property
    def signing_chain(self) -> Path:
        return self.folder / "codesign" / "intermediate.pem"

    # Catalog signing.
    @property
    def catalog_key(self) -> Path:
        return self.folder / "catalog-key.pem"

    @property
    def catalog_public_key(self) -> str:
        der = subprocess.run(["openssl", "pkey", "-in", str(self.catalog_key), "-pubout",
                              "-outform", "DER"], check=True, capture_output=True).stdout
        return base64.b64encode(der[-32:]).decode()

    # Local HTTPS.
    @property
    def tls_root(self) -> Path:
        return self.folder / "tls" / "ca.pem"

    @property
    def tls_certificate(self) -> Path:
        return self.folder / "tls" / "server.pem"

    @property
    def tls_key(self) -> Path:
        return self.folder / "tls" / "server.key"

    @property
    def team_id(self) -> str:
        return TEAM_ID


def _openssl(*arguments: str) -> None:
    subprocess.run(["openssl", *arguments], check=True, capture_output=True)


def _new_key(path: Path) -> None:
    _openssl("genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
             str(path))
    path.chmod(0o600)


def _self_signed(key: Path, certificate: Path, subject: str, extensions: Path) -> None:
    _openssl("req", "-x509", "-new", "-key", str(key), "-out", str(certificate), "-days", "30",
             "-subj", subject, "-config", str(extensions), "-extensions", "authority")


def _issued(key: Path, certificate: Path, subject: str, issuer: Path, issuer_key: Path,
            extensions: Path, section: str) -> None:
    request = certificate.with_suffix(".csr")
    _openssl("req", "-new", "-key", str(key), "-out", str(request), "-subj", subject, "-config",
             str(extensions))
    _openssl("x509", "-req", "-in", str(request), "-CA", str(issuer), "-CAkey", str(issuer_key),
             "-CAcreateserial", "-out", str(certificate), "-days", "30", "-extfile",
             str(extensions), "-extensions", section)
    request.unlink()


def make(folder: Path) -> DemoKeys:
    """Makes every key and certificate the demo needs in `folder`, unless already there."""
    keys = DemoKeys(folder)
    if keys.catalog_key.exists() and keys.tls_key.exists() and keys.signing_key.exists():
        return keys
    for sub in ("codesign", "tls"):
        (folder / sub).mkdir(parents=True, exist_ok=True)
    folder.chmod(0o700)
    extensions = folder / "extensions.cnf"
    extensions.write_text("[req]\ndistinguished_name = dn\n[dn]\n" + _EXTENSIONS)

    sign = folder / "codesign"
    for name in ("root", "intermediate", "leaf"):
        _new_key(sign / f"{name}.key")
    _self_signed(sign / "root.key", sign / "root.pem",
                 "/CN=Velkaro Demo Code Signing Root/O=Velkaro Demo", extensions)
    _issued(sign / "intermediate.key", sign / "intermediate.pem",
            "/CN=Velkaro Demo Developer ID Certification Authority/O=Velkaro Demo",
            sign / "root.pem", sign / "root.key", extensions, "developer_id_authority")
    _issued(sign / "leaf.key", sign / "leaf.pem",
            f"/CN=Developer ID Application: Velkaro Demo ({TEAM_ID})/OU={TEAM_ID}/O=Velkaro Demo",
            sign / "intermediate.pem", sign / "intermediate.key", extensions,
            "developer_id_application")

    tls = folder / "tls"
    _new_key(tls / "ca.key")
    _new_key(tls / "server.key")
    _self_signed(tls / "ca.key", tls / "ca.pem", "/CN=Velkaro Demo Local HTTPS Authority",
                 extensions)
    _issued(tls / "server.key", tls / "server.pem", "/CN=127.0.0.1", tls / "ca.pem",
            tls / "ca.key", extensions, "tls_server")

    _openssl("genpkey", "-algorithm", "ed25519", "-out", str(keys.catalog_key))
    keys.catalog_key.chmod(0o600)
    return keys
