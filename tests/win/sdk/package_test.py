#!/usr/bin/env python3
"""The distribution package as a host developer meets it.

Builds the package target, unpacks the zip into an empty folder, checks that it holds what the
package promises, sets up the simulated stand-ins as its README says, runs the demo from the
unpacked folder and compares the card it prints with the sample card's description, checks that
the troubleshooting page carries the demo's table of result codes, and builds the packaged demo
sources against the packaged header and each packaged import library; the rebuilt demo reads every
packaged sample card. Run once per architecture, with that build's package, compiler and wine.

usage: package_test.py <build dir> <zip> <dist copy> <wine-run> <c++ compiler> <work dir> <x86|x64>
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

EXPECTED_FILES = [
    "README.txt", "LICENSE",
    "bin/Idmod.dll", "bin/read-card.exe", "bin/card-viewer.exe",
    "bin/idmod-service.exe", "bin/idmod-service.ini",
    "web/idmod.js", "web/idmod.d.ts", "web/README.md",
    "web/demo/index.html", "web/demo/demo.js", "web/demo/fields.js", "web/demo/messages.js",
    "web/demo/demo.css", "web/demo/README.txt",
    "include/Idmod.h",
    "lib/libIdmod.a", "lib/Idmod.lib", "lib/Idmod.def",
    "docs/api-reference.md", "docs/integration-guide.md", "docs/troubleshooting.md",
    "docs/images/viewer.png",
    "examples/README.md", "examples/common/ResultCodes.h", "examples/common/CardFields.h",
    "examples/common/CardKindFields.h", "web/demo/card-kinds.js",
    "examples/read-card/ReadCard.cpp", "examples/card-viewer/CardViewer.cpp",
    "simulated/README.txt", "simulated/sdtapi.ini",
    "simulated/sdtapi_U.dll", "simulated/sdtapi_D.dll", "simulated/WltRS.dll",
    "simulated/cards/resident.card", "simulated/cards/resident.txt",
    "simulated/cards/permit-hk.card", "simulated/cards/permit-hk.txt",
]
# The reader's libraries belong to the vendor: only the simulated folder may hold stand-ins.
STAND_INS = {"sdtapi_U.dll", "sdtapi_D.dll", "WltRS.dll"}
# The machine field of the PE header, by architecture.
MACHINES = {"x86": 0x014C, "x64": 0x8664}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)
    return condition


def card_description(path):
    """The fields of a sample card as its description file lists them."""
    fields = {}
    with open(path, encoding="utf-8") as text:
        for line in text:
            line = line.split("#", 1)[0].strip()
            if "=" in line:
                key, value = (part.strip() for part in line.split("=", 1))
                fields[key] = value
    return fields


def run(command, cwd):
    """Runs a command with its output captured through files, not pipes: a wine server that the
    command starts inherits the pipes and would hold them open for seconds after it ended."""
    with tempfile.TemporaryFile() as stdout, tempfile.TemporaryFile() as stderr:
        result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=stderr, timeout=300)
        stdout.seek(0)
        stderr.seek(0)
        result.stdout, result.stderr = stdout.read(), stderr.read()
    return result


def unix_path(windows_path, root):
    """A path the demo printed (wine's Z: drive maps the Unix root)."""
    if windows_path[:2].upper() == "Z:":
        return windows_path[2:].replace("\\", "/")
    return None


def check_contents(root):
    for name in EXPECTED_FILES:
        check(os.path.isfile(os.path.join(root, name)), "the package lacks " + name)
    for folder, _, files in os.walk(root):
        inside = os.path.relpath(folder, root).replace(os.sep, "/")
        for name in STAND_INS.intersection(files):
            check(inside == "simulated", f"stand-in {inside}/{name} outside simulated/")
    # Only what builds on Windows: the Linux demo host stays out of the examples.
    check(not os.path.exists(os.path.join(root, "examples", "read-card-linux")),
          "the package holds the Linux example")
    # The demo page imports the client's modules from beside its folder, as the package lays it
    # out: every module it names is there.
    for name in os.listdir(os.path.join(root, "web", "demo")):
        if name.endswith(".js"):
            with open(os.path.join(root, "web", "demo", name), encoding="utf-8") as page:
                text = page.read()
            check("clients/js" not in text, "web/demo/%s still imports from clients/js" % name)
            for imported in re.findall(r"from '(\.\.?/[^']+)'", text):
                check(os.path.isfile(os.path.normpath(os.path.join(root, "web", "demo", imported))),
                      "web/demo/%s imports %s, which the package lacks" % (name, imported))
    # Every setting of the service's commented ini is one the service knows.
    with open(os.path.join(root, "bin", "idmod-service.ini"), encoding="ascii") as ini:
        keys = [line.split("=", 1)[0] for line in ini.read().splitlines()
                if "=" in line and not line.startswith(";")]
    check(keys == ["Port", "AllowedOrigins", "Fingerprint", "PollIntervalMs", "ReaderPort", "Log"],
          "idmod-service.ini keys: %s" % keys)
    with open(os.path.join(root, "simulated", "README.txt"), encoding="ascii") as readme:
        check("SIMULATED STAND-INS - NOT FOR PRODUCTION" in readme.readline(),
              "simulated/README.txt does not open with its warning")


def pe_machine(path):
    with open(path, "rb") as image:
        header = image.read(4096)
    if header[:2] != b"MZ":
        return None
    offset = struct.unpack_from("<I", header, 0x3C)[0]
    if header[offset:offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", header, offset + 4)[0]


def check_architecture(root, arch):
    """Every program and library in the package is built for the package's architecture: a host
    cannot load a DLL of the other bitness."""
    for folder, _, files in os.walk(root):
        for name in files:
            if name.lower().endswith((".dll", ".exe")):
                path = os.path.join(folder, name)
                machine = pe_machine(path)
                check(machine == MACHINES[arch],
                      f"{os.path.relpath(path, root)} is not an {arch} image (machine {machine})")


def sections(objdump, path):
    result = run([objdump, "-h", path], os.path.dirname(path))
    names = set()
    for line in result.stdout.decode(errors="replace").splitlines():
        parts = line.split()
        if len(parts) > 1 and parts[0].isdigit():
            names.add(parts[1])
    return names


def check_stripped(root, objdump):
    """Every program and library ships stripped, with its debugging information in a .debug file
    beside it that the stripped file names through its debug link; the stand-ins say in their
    version resource that they are simulated."""
    for folder in ("bin", "simulated"):
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.lower().endswith((".dll", ".exe")):
                continue
            path = os.path.join(root, folder, name)
            shipped = sections(objdump, path)
            check(not any(s.startswith(".debug") for s in shipped),
                  f"{folder}/{name} carries debugging information")
            check(".gnu_debuglink" in shipped, f"{folder}/{name} names no debug file")
            debug = path + ".debug"
            check(os.path.isfile(debug) and ".debug_info" in sections(objdump, debug),
                  f"{folder}/{name}.debug is missing or holds no debugging information")
            if name in STAND_INS:
                with open(path, "rb") as image:
                    check("simulated, not for production".encode("utf-16-le") in image.read(),
                          f"{folder}/{name} does not say it is simulated")
    with open(os.path.join(root, "LICENSE"), encoding="ascii") as licence:
        check(licence.readline().strip() == "MIT License", "LICENSE is not the MIT licence")


def install_stand_ins(root):
    """Step 1 of the package README: copy everything in simulated\\ into bin\\."""
    source = os.path.join(root, "simulated")
    bin_folder = os.path.join(root, "bin")
    for entry in os.listdir(source):
        path = os.path.join(source, entry)
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(bin_folder, entry))
        else:
            shutil.copy(path, bin_folder)
    return bin_folder


def check_demo_json(bin_folder, wine_run, root):
    result = run([wine_run, "read-card.exe", "--json", "--card", "resident"], bin_folder)
    check(result.returncode == 0, f"read-card --json exited with {result.returncode}")
    try:
        report = json.loads(result.stdout.decode("utf-8"))
    except ValueError as error:
        check(False, f"read-card --json printed no JSON ({error}): {result.stdout[:300]!r}")
        return
    steps = {step["export"]: step["result"] for step in report["steps"]}
    for name in ["RDK_InitComm", "RDK_GetStatus", "RDK_GetSAMIDU", "RDK_Authenticate",
                 "RDK_Read_Content", "RDK_CloseComm"]:
        check(steps.get(name) == 1, f"{name} gave {steps.get(name)}, expected 1")
    check(report.get("read") is True, "the demo did not read the card")
    card = report.get("card", {})
    sample = card_description(os.path.join(root, "simulated", "cards", "resident.txt"))
    expected = {name: sample[name] for name in [
        "PeopleName", "PeopleBirthday", "PeopleAddress", "PeopleIDCode", "Department",
        "StartDate", "EndDate"]}
    expected.update({
        "PeopleSex": "男", "PeopleNation": "汉", "NationCode": int(sample["NationCode"]),
        "NewAppMsg": sample["AppendedAddress"], "SexCode": 1, "CertType": "",
    })
    check(card.get("kind") == 0 and card.get("kindName") == "resident", "not a resident card")
    for name, value in expected.items():
        check(card.get(name) == value, f"{name} is {card.get(name)!r}, expected {value!r}")
    blocks = report.get("blocks", {})
    check(blocks.get("BMPData") == 38862 and blocks.get("FPData") == 1024,
          f"photo or fingerprint block sizes: {blocks}")
    check(all(blocks.get(name) for name in ["JpgData", "Base64Jpg", "Base64Front", "Base64Back"]),
          f"a photo or face form is missing: {blocks}")
    written = {}
    for entry in report.get("files", []):
        path = unix_path(entry["path"], root)
        if path and os.path.dirname(path) == os.path.realpath(bin_folder):
            written[os.path.basename(path)] = entry["bytes"]
            check(os.path.isfile(path) and os.path.getsize(path) == entry["bytes"],
                  f"{path} is not there with {entry['bytes']} bytes")
    for name in ["wz.txt", "xp.wlt", "fp.dat", "front.bmp", "back.bmp", "front.jpg", "back.jpg"]:
        check(name in written, f"the demo does not list {name} beside Idmod.dll")
    text_export = os.path.join(bin_folder, "wz.txt")
    if os.path.isfile(text_export):
        with open(text_export, "rb") as export:
            first_line = export.read().split(b"\r\n", 1)[0]
        check(first_line == sample["PeopleName"].encode("gbk"),
              f"wz.txt opens with {first_line!r}, not the name in GBK")


def check_troubleshooting_table(bin_folder, wine_run, root):
    result = run([wine_run, "read-card.exe", "--codes"], bin_folder)
    table = result.stdout.decode("utf-8").replace("\r\n", "\n")
    check(result.returncode == 0 and table.count("\n") > 40, "read-card --codes printed no table")
    with open(os.path.join(root, "docs", "troubleshooting.md"), encoding="utf-8") as page:
        check(table in page.read(),
              "docs/troubleshooting.md does not carry the table that read-card --codes prints")


def check_examples_build(root, compiler, wine_run, work):
    """The packaged demo sources build against the packaged header and either packaged import
    library alone, and the rebuilt console demo reads every packaged sample card."""
    include = ["-I" + os.path.join(root, "include"),
               "-I" + os.path.join(root, "examples", "common")]
    read_card = [os.path.join(root, "examples", "read-card", "ReadCard.cpp")]
    rebuilt = {name: os.path.join(root, "bin", f"read-card-{name}.exe")
               for name in ["libIdmod.a", "Idmod.lib"]}
    builds = [(read_card, rebuilt[name], name, ["-lshell32"]) for name in rebuilt]
    builds.append(([os.path.join(root, "examples", "card-viewer", "CardViewer.cpp")],
                   os.path.join(work, "card-viewer-rebuilt.exe"), "libIdmod.a",
                   ["-mwindows", "-lcomctl32", "-lgdiplus", "-lcrypt32", "-lole32", "-lshell32"]))
    for sources, output, import_library, libraries in builds:
        command = [compiler, "-std=c++17", "-Wall", "-Wextra", "-Werror", *include, *sources,
                   os.path.join(root, "lib", import_library), *libraries, "-static", "-o", output]
        result = run(command, work)
        check(result.returncode == 0,
              f"{os.path.basename(output)} does not build from the package with {import_library}: "
              + result.stderr.decode(errors="replace")[-2000:])

    sample = card_description(os.path.join(root, "simulated", "cards", "permit-hk.txt"))
    result = run([wine_run, os.path.basename(rebuilt["libIdmod.a"]), "--card", "permit-hk"],
                 os.path.join(root, "bin"))
    output = result.stdout.decode("utf-8")
    check(result.returncode == 0 and "Residence permit" in output
          and sample["PeopleName"] in output and sample["PassCheckID"] in output,
          "the rebuilt demo does not print the permit: " + output[-1500:])

    cards_folder = os.path.join(root, "simulated", "cards")
    cards = sorted(name[:-5] for name in os.listdir(cards_folder) if name.endswith(".card"))
    check(len(cards) >= 8, f"the package holds only the sample cards {cards}")
    for import_library, host in rebuilt.items():
        for card in cards:
            sample = card_description(os.path.join(cards_folder, card + ".txt"))
            result = run([wine_run, os.path.basename(host), "--json", "--card", card],
                         os.path.join(root, "bin"))
            try:
                report = json.loads(result.stdout.decode("utf-8"))
            except ValueError:
                report = {}
            fields = report.get("card", {})
            check(result.returncode == 0 and report.get("read") is True
                  and fields.get("PeopleIDCode") == sample["PeopleIDCode"]
                  and fields.get("PeopleBirthday") == sample["PeopleBirthday"],
                  f"the demo rebuilt with {import_library} does not read {card}: "
                  + result.stdout.decode("utf-8", "replace")[-800:])


def main():
    build_dir, zip_path, dist_copy, wine_run, compiler, work, arch = sys.argv[1:8]
    built = run(["cmake", "--build", build_dir, "--target", "idmod_package"], build_dir)
    if not check(built.returncode == 0, "the package target failed: "
                 + built.stdout.decode(errors="replace")[-2000:]):
        return 1
    check(os.path.isfile(dist_copy) and open(dist_copy, "rb").read() == open(zip_path, "rb").read(),
          f"{dist_copy} is not the package just made")

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with zipfile.ZipFile(zip_path) as package:
        check(package.testzip() is None, "the zip holds a damaged member")
        package.extractall(work)
    top = os.path.splitext(os.path.basename(zip_path))[0]
    check(os.listdir(work) == [top], f"the zip does not unpack into one folder {top}")
    root = os.path.join(work, top)

    check_contents(root)
    check_architecture(root, arch)
    check_stripped(root, compiler.split("-g++")[0] + "-objdump")
    bin_folder = install_stand_ins(root)
    check_demo_json(bin_folder, wine_run, root)
    check_troubleshooting_table(bin_folder, wine_run, root)
    check_examples_build(root, compiler, wine_run, work)
    print(f"package test: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
