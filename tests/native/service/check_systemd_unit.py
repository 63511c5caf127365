#!/usr/bin/env python3
"""The systemd unit of the Linux reader service, checked without a running systemd:
systemd-analyze verify finds nothing to say of it (with ExecStart pointed at this tree's
program), it keeps the settings a loopback daemon holding personal data must have, and
systemd-analyze's offline security review rates its exposure low.

usage: check_systemd_unit.py <unit file> <idmod-service program> <work folder>
Exit 77 (skipped) when systemd-analyze is not installed.
"""
import os
import re
import shutil
import subprocess
import sys

# (key, what the value must match, why)
REQUIRED = [
    ("ExecStart", r"/opt/idmod/bin/idmod-service --config /etc/idmod/idmod-service\.ini",
     "the packaged program with its settings file named"),
    ("User", r"(?!root$)\w+", "a user of its own, not root"),
    ("NoNewPrivileges", r"yes", "no privileges gained through exec"),
    ("ProtectSystem", r"strict", "the whole file system read-only"),
    ("ProtectHome", r"yes", "no home folders"),
    ("PrivateTmp", r"yes", "a /tmp of its own for the library's work files"),
    ("CapabilityBoundingSet", r"", "no capabilities"),
    ("RestrictAddressFamilies", r"AF_INET AF_INET6 AF_UNIX AF_NETLINK",
     "IP and local sockets, and netlink, which libusb needs to find a USB reader"),
    ("IPAddressDeny", r"any", "no address but those allowed"),
    ("IPAddressAllow", r"localhost", "the loopback alone"),
    ("LogsDirectory", r"idmod", "a folder for the logs, the only place it writes besides its cache"),
    ("DevicePolicy", r"closed", "no device but those allowed for the reader"),
    ("Restart", r"on-failure", "back after a crash"),
    ("RestartPreventExitStatus", r"2", "not restarted for settings it cannot run with"),
    ("UMask", r"0077", "its files its own"),
]
MAX_EXPOSURE = 1.3


def main():
    unit, program, work = sys.argv[1:4]
    analyze = shutil.which("systemd-analyze")
    if analyze is None:
        print("systemd-analyze is not installed: skipped")
        return 77
    failures = []
    with open(unit, encoding="utf-8") as f:
        text = f.read()
    settings = {}
    for line in text.splitlines():
        if "=" in line and not line.lstrip().startswith(("#", ";", "[")):
            key, _, value = line.partition("=")
            settings.setdefault(key.strip(), []).append(value.strip())
    for key, pattern, why in REQUIRED:
        values = settings.get(key, [])
        if not any(re.fullmatch(pattern, value) for value in values):
            failures.append("%s=%s expected (%s), found %s" % (key, pattern, why, values))
    if "PrivateNetwork" in settings:
        failures.append("PrivateNetwork would hide the service from the browser's loopback")

    os.makedirs(work, exist_ok=True)
    local = os.path.join(work, os.path.basename(unit))
    with open(local, "w", encoding="utf-8") as f:
        f.write(text.replace("/opt/idmod/bin/idmod-service", os.path.abspath(program)))
    verify = subprocess.run([analyze, "verify", local], capture_output=True, text=True)
    if verify.returncode != 0 or verify.stdout.strip() or verify.stderr.strip():
        failures.append("systemd-analyze verify: %d %s %s" % (verify.returncode, verify.stdout,
                                                               verify.stderr))
    security = subprocess.run([analyze, "security", "--offline=yes", local], capture_output=True,
                              text=True)
    found = re.search(r"Overall exposure level for \S+: (\d+\.\d+)", security.stdout)
    if not found or float(found.group(1)) > MAX_EXPOSURE:
        failures.append("exposure %s, at most %.1f expected:\n%s" % (
            found.group(1) if found else "unknown", MAX_EXPOSURE, security.stdout[-2000:]))
    else:
        print("exposure level %s" % found.group(1))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
