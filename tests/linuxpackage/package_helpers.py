"""What the Linux package tests share: the tree's version, the sample holder, the archive, a host
environment without the build's variables, and the reader service started and stopped."""
from __future__ import annotations

import contextlib
import json
import os
import re
import signal
import socket
import subprocess
import time
import urllib.request
from pathlib import Path
from typing import Iterator

ROOT = Path(__file__).resolve().parents[2]
VERSION = re.search(r"project\(Idmod VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")).group(1)
LINUX_NAME = f"idmod-{VERSION}-linux-x86_64"
LINUX_ARCHIVE = Path(os.environ.get("IDMOD_LINUX_PACKAGE", ROOT / "dist" / f"{LINUX_NAME}.tar.gz"))
HOLDER = "陈思远"  # the sample resident card's holder (samples/cards/resident.txt)


def host_environment(leave_out: tuple[str, ...] = (), **extra: str) -> dict:
    """The test's environment without what points a host at the build tree, plus `extra`."""
    dropped = {"IDMOD_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH", *leave_out}
    env = {k: v for k, v in os.environ.items() if k not in dropped}
    env.update(extra)
    return env


def free_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return int(probe.getsockname()[1])


def ask(port: int, method: str, path: str) -> tuple[int, dict]:
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", method=method,
                                     data=b"{}" if method == "POST" else None,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as answer:
        return answer.status, json.loads(answer.read().decode("utf-8"))


@contextlib.contextmanager
def running_service(program: Path, settings: Path, port: int, env: dict,
                    work: Path) -> Iterator[tuple[int, dict]]:
    """Starts the service with its settings file in `work`, waits for its status answer and
    yields it; stops it with SIGTERM afterwards and asserts it ended well."""
    out = work / "service.out"
    output = out.open("wb")
    service = subprocess.Popen([str(program), "--config", str(settings)], env=env, cwd=work,
                               stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
    try:
        status = None
        end = time.time() + 60
        while status is None and time.time() < end and service.poll() is None:
            try:
                status = ask(port, "GET", "/v1/status")
            except OSError:
                time.sleep(0.1)
        assert status is not None, out.read_text()
        yield status
    finally:
        service.send_signal(signal.SIGTERM)
        exit_code = service.wait(30)
        output.close()
    assert exit_code == 0, out.read_text()
