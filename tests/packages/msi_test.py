#!/usr/bin/env python3
"""The Windows installer as an IT department meets it, under wine: installed silently (the
simulated reader off by default, on with ADDLOCAL), the reader service registered, started and
answering, reading the sample card through the simulated reader; upgraded in place by a later
version with the edited service settings kept; removed silently with nothing left behind (files,
service, uninstall entry).

usage: msi_test.py <x86|x64> <installer> <package folder> <x86 package folder or -> <work folder>
The package folders are the laid-out kits the installer was made from (scripts/package); the
later version is made from them here. The test runs in a wine prefix of its own that it keeps
for the next run (an installed service would start with every session of a shared prefix).
"""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HOLDER = "陈思远"  # the sample resident card's holder (samples/cards/resident.txt)
STAND_INS = ["sdtapi_U.dll", "sdtapi_D.dll", "WltRS.dll", "sdtapi.ini", "cards/resident.card"]
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, flush=True)
    return condition


class Prefix:
    def __init__(self, arch, work):
        self.arch = arch
        self.path = os.path.join(ROOT, "build", "msi-prefix" + ("64" if arch == "x64" else ""))
        self.source = os.path.join(ROOT, "build", "wineprefix64" if arch == "x64" else "wineprefix")
        self.runner = os.path.join(ROOT, "scripts", "wine-run")
        self.server = "/usr/lib/wine/wineserver64" if arch == "x64" else "wineserver"
        self.work = work
        self.folder = os.path.join(self.path, "drive_c", "Program Files", "Idmod")

    def environment(self):
        env = dict(os.environ, IDMOD_WINEPREFIX=self.path, WINEPREFIX=self.path)
        if self.arch == "x64":
            env["WINESERVER"] = self.server
        return env

    def prepare(self):
        """The prefix of the installer tests, made once from the project's prefix; made again
        when an earlier run left an installation in it."""
        # A server of this prefix left from an earlier run would serve outside this namespace.
        subprocess.run([self.server, "-k"], env=self.environment(), stderr=subprocess.DEVNULL)
        if os.path.isdir(self.folder) or self.service_state() != "absent":
            self.wait()
            shutil.rmtree(self.path)
        if not os.path.isfile(os.path.join(self.path, "system.reg")):
            subprocess.run(["cp", "-a", self.source, self.path], check=True)
            # The first session of a copied prefix starts slowly: a service started in it can
            # miss the installer's wait.
            self.run("cmd.exe", "/c", "exit")
            self.wait()

    def run(self, *args, timeout=120):
        """A program in the prefix; output through files, since a wine server the program starts
        would hold pipes open."""
        with tempfile.TemporaryFile() as out:
            done = subprocess.run([self.runner, "--arch", self.arch, *args], env=self.environment(),
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                  timeout=timeout)
            out.seek(0)
            return done.returncode, out.read().decode("utf-8", "replace")

    def windows_path(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def msiexec(self, *args):
        self.runs = getattr(self, "runs", 0) + 1
        log = os.path.join(self.work, "msiexec-%d.log" % self.runs)
        code, text = self.run("msiexec", *args, "/qn", "/l*v", self.windows_path(log))
        # msiexec hands the work to the installer service and may return first; the server's
        # processes settle once the installation has ended.
        time.sleep(1)
        return code

    def service_state(self):
        if not os.path.isfile(os.path.join(self.path, "system.reg")):
            return "absent"
        code, text = self.run("sc.exe", "query", "IdmodService")
        found = re.search(r"STATE\s*:\s*\d+\s+(\w+)", text)
        return found.group(1) if found else "absent"

    def wait_state(self, wanted, seconds=20):
        state = None
        for _ in range(seconds * 4):
            state = self.service_state()
            if state == wanted:
                break
            time.sleep(0.25)
        return state

    def uninstall_entries(self):
        code, text = self.run("reg.exe", "query", UNINSTALL_KEY)
        return set(re.findall(r"\{[0-9A-F-]{36}\}", text.upper()))

    def wait(self):
        subprocess.run([self.server, "-w"], env=self.environment(), timeout=120)

    def end(self):
        """Ends every process of the prefix (the installed service among them, after a failure)."""
        subprocess.run([self.server, "-k"], env=self.environment(), stderr=subprocess.DEVNULL)


def product_code(msi):
    text = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True,
                          check=True).stdout
    return re.search(r"^ProductCode\t(\{.*\})$", text, re.M).group(1).upper()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_taken(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def ask(port, path, body=None, seconds=20):
    """The service's answer as (status, JSON), asked again while the service is starting."""
    deadline = time.time() + seconds
    while True:
        request = urllib.request.Request(
            "http://127.0.0.1:%d%s" % (port, path), method="POST" if body is not None else "GET",
            data=None if body is None else json.dumps(body).encode(),
            headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=20) as answer:
                return answer.status, json.loads(answer.read())
        except urllib.error.HTTPError as error:
            if error.code != 409 or time.time() > deadline:
                return error.code, json.loads(error.read() or b"{}")
        except OSError:
            if time.time() > deadline:
                return None, None
        time.sleep(0.25)


def pe_machine(path):
    with open(path, "rb") as image:
        header = image.read(4096)
    offset = int.from_bytes(header[0x3C:0x40], "little")
    return int.from_bytes(header[offset + 4:offset + 6], "little")


def files_under(folder):
    found = []
    for base, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(base, n), folder).replace(os.sep, "/") for n in names]
    return sorted(found)


def check_service_reads(prefix, port, what):
    status, body = ask(port, "/v1/status")
    check(status == 200 and body["library"] == {"version": 10000, "versionText": "1.0.0"} and
          body["modules"] == {"reader": True, "photo": True},
          "%s: /v1/status on %d: %s %s" % (what, port, status, body))
    status, card = ask(port, "/v1/read", body={})
    check(status == 200 and card.get("kind") == "resident" and
          card.get("fields", {}).get("PeopleName") == HOLDER,
          "%s: read through the service: %s %s" % (what, status, str(card)[:300]))


def isolated():
    """Runs this test again in a network namespace of its own, where the service's default port
    is free whatever else runs on the machine, and nothing outside hears the installed service;
    False where namespaces cannot be made (the test then runs on the machine's loopback)."""
    if os.environ.get("IDMOD_MSI_ISOLATED") == "1" or shutil.which("unshare") is None:
        return False
    if subprocess.run(["unshare", "-n", "true"], stderr=subprocess.DEVNULL).returncode != 0:
        return False
    env = dict(os.environ, IDMOD_MSI_ISOLATED="1")
    os.execvpe("unshare", ["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$0" "$@"',
                           sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)


def main():
    isolated()
    arch, installer, package, x86_package, work = sys.argv[1:6]
    installer = os.path.abspath(installer)
    os.makedirs(work, exist_ok=True)
    prefix = Prefix(arch, work)
    prefix.prepare()
    bin_folder = os.path.join(prefix.folder, "bin")
    code_1 = product_code(installer)
    # Wine ends a session's services when its last other process ends: one keeps it open.
    keeper = subprocess.Popen([prefix.runner, "--arch", arch, "cmd.exe", "/c",
                               "ping -n 600 127.0.0.1 > nul"], env=prefix.environment(),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        default_port_free = not port_taken(17615)
        if not default_port_free and os.environ.get("IDMOD_MSI_ISOLATED") != "1":
            # The install starts the service on its default port: taken, the install rolls back.
            print("installer test SKIPPED: port 17615 is in use and no network namespace can be made")
            return 0

        # A plain silent install: everything but the simulated reader.
        check(prefix.msiexec("/i", prefix.windows_path(installer)) == 0, "install: msiexec failed")
        installed = files_under(prefix.folder)
        for name in ["bin/Idmod.dll", "bin/idmod-service.exe", "bin/idmod-service.ini",
                     "bin/read-card.exe", "include/Idmod.h", "lib/libIdmod.a", "lib/Idmod.lib",
                     "lib/Idmod.def", "web/idmod.js", "web/idmod.d.ts", "web/demo/index.html",
                     "docs/service.md", "examples/read-card/ReadCard.cpp", "README.txt"]:
            check(name in installed, "installed without " + name)
        check(not any(("bin/" + n) in installed for n in STAND_INS),
              "the simulated reader is installed by default")
        check(not any(n.endswith(".debug") for n in installed), "debugging files installed")
        if arch == "x64":
            for name in ["x86/bin/Idmod.dll", "x86/lib/libIdmod.a", "x86/lib/Idmod.lib",
                         "x86/lib/Idmod.def"]:
                check(name in installed, "the x64 installer lacks " + name)
            if "x86/bin/Idmod.dll" in installed:
                check(pe_machine(os.path.join(prefix.folder, "x86/bin/Idmod.dll")) == 0x014C,
                      "x86/bin/Idmod.dll is not an x86 library")
            check(pe_machine(os.path.join(bin_folder, "Idmod.dll")) == 0x8664,
                  "bin/Idmod.dll is not an x64 library")
        if default_port_free:
            check(prefix.wait_state("RUNNING") == "RUNNING", "the service did not start on install")
            status, body = ask(17615, "/v1/status")
            # Without the simulated reader there is no reader module beside the library.
            check(status == 200 and body["modules"]["reader"] is False,
                  "default install /v1/status: %s %s" % (status, body))
        check(code_1 in prefix.uninstall_entries(), "no uninstall entry after the install")
        check(prefix.msiexec("/x", prefix.windows_path(installer)) == 0, "remove: msiexec failed")
        check(not os.path.exists(prefix.folder), "left after removal: %s" % (
            files_under(prefix.folder) if os.path.exists(prefix.folder) else ""))

        # With the simulated reader, the service reads the sample card.
        check(prefix.msiexec("/i", prefix.windows_path(installer), "ADDLOCAL=ALL") == 0,
              "install with ADDLOCAL=ALL: msiexec failed")
        for name in STAND_INS:
            check(os.path.isfile(os.path.join(bin_folder, name)), "simulated reader lacks " + name)
        check(prefix.wait_state("RUNNING") == "RUNNING", "the service is not running")
        # The administrator sets another port and an origin; the service restarts with them.
        ini = os.path.join(bin_folder, "idmod-service.ini")
        port = free_port()
        with open(ini, encoding="ascii") as settings:
            text = settings.read()
        edited = text.replace("Port=17615", "Port=%d" % port).replace(
            "AllowedOrigins=\n", "AllowedOrigins=http://127.0.0.1:8000\n")
        check(edited != text, "the ini has no Port and AllowedOrigins lines to edit")
        with open(ini, "w", encoding="ascii", newline="") as settings:
            settings.write(edited)
        code, text = prefix.run(os.path.join(bin_folder, "idmod-service.exe"), "--stop")
        check(code == 0 and prefix.service_state() == "STOPPED", "--stop: %d %s" % (code, text))
        prefix.run("sc.exe", "start", "IdmodService")
        check_service_reads(prefix, port, "installed")

        # A later version over it: settings kept, service running again with them, one entry.
        later = os.path.join(work, "idmod-later.msi")
        subprocess.run(["bash", os.path.join(ROOT, "packaging", "build-msi"), arch, package, later]
                       + [x86_package if arch == "x64" else "", "1.0.1"], check=True,
                       stdout=subprocess.DEVNULL)
        code_2 = product_code(later)
        # Wine does not carry the earlier version's feature states over: the feature is named.
        check(prefix.msiexec("/i", prefix.windows_path(later), "ADDLOCAL=ALL") == 0,
              "upgrade: msiexec failed")
        with open(ini, encoding="ascii") as settings:
            check(settings.read() == edited, "the upgrade did not keep the edited ini")
        check(os.path.isfile(os.path.join(bin_folder, "sdtapi_U.dll")),
              "the upgrade dropped the simulated reader")
        check(prefix.wait_state("RUNNING") == "RUNNING", "the service is not running after the upgrade")
        check_service_reads(prefix, port, "upgraded")
        entries = prefix.uninstall_entries()
        check(code_2 in entries and code_1 not in entries,
              "uninstall entries after the upgrade: %s (old %s, new %s)" % (entries, code_1, code_2))

        # Removed while the service runs: nothing is left.
        check(prefix.msiexec("/x", prefix.windows_path(later)) == 0, "remove: msiexec failed")
        check(not os.path.exists(prefix.folder), "left after removal: %s" % (
            files_under(prefix.folder) if os.path.exists(prefix.folder) else ""))
        check(prefix.service_state() == "absent", "the service is still registered")
        check(not port_taken(port), "the service still listens after removal")
        entries = prefix.uninstall_entries()
        check(code_1 not in entries and code_2 not in entries, "uninstall entry left: %s" % entries)
    finally:
        keeper.terminate()
        keeper.wait(30)
        prefix.end()
    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("installer %s: every check passed" % os.path.basename(installer))
    return 0


if __name__ == "__main__":
    sys.exit(main())
