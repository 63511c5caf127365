#!/usr/bin/env python3
"""The integration guide's code snippets, each found by the marker line before it
("<!-- snippet: NAME -->"), compiled and, where this machine can, run:

- C: each snippet becomes the body of a function in a small host that records the result of every
  export it calls, built with mingw against Idmod.h and the import library, and run under wine
  beside Idmod.dll and the simulated reader. The polling loop must read each of three placements
  of a card once; the unattended read, under the guide's own Idmod.ini, must find the reader, read
  the card and fetch its front face from memory without writing a file.
- C#: Mono's compiler compiles the file as it stands, every DllImport names the library "idmod"
  (Idmod.dll on Windows, libidmod.so on Linux) and matches Idmod.h: name, argument count and types,
  stdcall, and CharSet.Unicode for the UTF-16 functions. Running it needs a .NET runtime inside
  wine; tests/linuxpackage runs it under Mono against libidmod.so.
- Python: it must compile, and every export it calls must be one that Idmod.h declares.

usage: snippets_test.py <root> <bin dir> <import lib> <c compiler> <wine-run> <work dir> [<mcs>]
"""
import os
import re
import shutil
import subprocess
import sys

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)
    return condition


def snippets(guide_path):
    """{name: (language, code)} for every marked fenced block of the guide."""
    text = open(guide_path, encoding="utf-8").read()
    found = {}
    for match in re.finditer(r"<!-- snippet: ([\w-]+) -->\n```(\w+)\n(.*?)```", text, re.S):
        found[match.group(1)] = (match.group(2), match.group(3))
    # A fenced block of code that no marker names is a snippet no test holds to the library.
    for match in re.finditer(r"(?:^|\n)(.*)\n```(c|csharp|python)\n", text):
        check(match.group(1).startswith("<!-- snippet: "),
              f"a ```{match.group(2)} block of the guide has no snippet marker")
    return found


def header_declarations(header_path):
    """{name: [parameter types]} of every export in Idmod.h."""
    text = re.sub(r"/\*.*?\*/", " ", open(header_path, encoding="ascii").read(), flags=re.S)
    declared = {}
    for name, params in re.findall(r"IDMOD_API\s+int\s+IDMOD_CALL\s+(\w+)\s*\(([^)]*)\)\s*;", text):
        params = params.strip()
        types = []
        if params not in ("", "void"):
            for param in params.split(","):
                param = " ".join(param.split())
                # Drop the parameter's name, keep its type ("const wchar_t *").
                types.append(re.sub(r"\s*\b\w+$", "", param).replace(" *", "*").replace("*", " *"))
        declared[name] = types
    return declared


# ---- C ----------------------------------------------------------------------------------------

POLLING_PRELUDE = r"""
/* The guest: the card lies on the reader for four polls, then is away for four, three times. */
enum { kPlacements = 3, kPollsPerPhase = 4 };
static int g_polls;
static int g_present = 1;
static int HostRunning(void) { return g_polls < 2 * kPlacements * kPollsPerPhase; }
static void HostSleep(DWORD milliseconds) {
    int present;
    (void)milliseconds;
    ++g_polls;
    present = (g_polls / kPollsPerPhase) % 2 == 0;
    if (present != g_present) {
        g_present = present;
        WritePrivateProfileStringW(L"Card", L"Present", present ? L"1" : L"0", g_settings);
    }
}
#define host_running HostRunning()
#define Sleep(milliseconds) HostSleep(milliseconds)
"""

HARNESS = r"""#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include "Idmod.h"

static wchar_t g_settings[MAX_PATH + 16];

static int Record(const char *name, int result) {
    printf("%s %d\n", name, result);
    return result;
}
@RECORDERS@
@PRELUDE@
static void Snippet(void) {
#line 1 "integration-guide.md: @NAME@"
@CODE@
}

int main(void) {
    wchar_t *slash;
    GetModuleFileNameW(NULL, g_settings, MAX_PATH);
    slash = wcsrchr(g_settings, L'\\');
    if (slash != NULL) wcscpy(slash + 1, L"sdtapi.ini");
    setvbuf(stdout, NULL, _IONBF, 0);
    Snippet();
    return 0;
}
"""


def recorders(code, declared):
    """A macro per export the snippet calls, so that each call's result is printed."""
    lines = []
    for name, types in sorted(declared.items()):
        if not re.search(r"\b%s\s*\(" % name, code):
            continue
        args = ", ".join(f"a{i}" for i in range(len(types)))
        lines.append(f'#define {name}({args}) Record("{name}", {name}({args}))')
    return "\n".join(lines)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def files_below(folder):
    listing = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            stat = os.stat(path)
            listing[os.path.relpath(path, folder)] = (stat.st_size, stat.st_mtime_ns)
    return listing


def host_folder(work, name, bin_dir, root):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for library in ["Idmod.dll", "sdtapi_U.dll", "sdtapi_D.dll", "WltRS.dll"]:
        shutil.copy(os.path.join(bin_dir, library), folder)
    shutil.copy(os.path.join(root, "samples", "cards", "resident.card"), folder)
    with open(os.path.join(folder, "sdtapi.ini"), "w", newline="\r\n") as settings:
        settings.write("[Card]\nFile=resident.card\nPresent=1\n")
    return folder


def build_c_snippet(name, code, declared, args, prelude, folder):
    """The snippet's host program in `folder`, or None when it does not compile."""
    source = os.path.join(args["work"], f"{name}.c")
    program = os.path.join(folder, f"{name}.exe")
    with open(source, "w", encoding="utf-8") as out:
        out.write(HARNESS.replace("@RECORDERS@", recorders(code, declared))
                  .replace("@PRELUDE@", prelude).replace("@NAME@", name).replace("@CODE@", code))
    build = subprocess.run([args["cc"], "-std=c99", "-Wall", "-Wextra", "-Werror",
                            "-I" + os.path.join(args["root"], "include"), source, args["lib"],
                            "-static", "-o", program], capture_output=True, text=True)
    if not check(build.returncode == 0, f"the {name} snippet does not compile:\n{build.stderr}"):
        return None
    return program


def run_c_snippet(name, program, args, folder, environment=None):
    """The (export, result) of every call the snippet made."""
    ran = subprocess.run([args["wine"], program], cwd=folder, capture_output=True, timeout=120,
                         env={**os.environ, **(environment or {})})
    output = ran.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    check(ran.returncode == 0, f"the {name} snippet's host ended with {ran.returncode}")
    return [tuple(line.rsplit(" ", 1)) for line in output.splitlines() if line.strip()]


def check_polling_loop(code, declared, args):
    folder = host_folder(args["work"], "polling-loop", args["bin"], args["root"])
    program = build_c_snippet("polling-loop", code, declared, args, POLLING_PRELUDE, folder)
    if program is None:
        return
    calls = run_c_snippet("polling-loop", program, args, folder)
    reads = [result for name, result in calls if name == "RDK_Read_Content"]
    check(reads == ["1", "1", "1"],
          f"the polling loop read {reads} for three placements of a card, not once each")
    check(("RDK_InitComm", "1") in calls and calls[-1] == ("RDK_CloseComm", "1"),
          f"the polling loop did not open and close the port: {calls[:2]} ... {calls[-1:]}")


def check_unattended_read(code, declared, args, ini):
    folder = host_folder(args["work"], "unattended-read", args["bin"], args["root"])
    app_data = os.path.join(folder, "AppData", "Local")
    if not check("=%LOCALAPPDATA%\\" in ini,
                 "the guide's Idmod.ini names no folder under %LOCALAPPDATA%"):
        return
    # The guide's file as it stands; the host's local application data is this test's folder.
    with open(os.path.join(folder, "Idmod.ini"), "w", newline="\r\n") as out:
        out.write(ini)
    program = build_c_snippet("unattended-read", code, declared, args, "", folder)
    if program is None:
        return
    before = files_below(folder)
    calls = run_c_snippet("unattended-read", program, args, folder,
                          {"LOCALAPPDATA": windows_path(app_data)})
    for expected in ["Idmod_FindReader", "RDK_InitComm", "RDK_Authenticate", "RDK_Read_Content",
                     "GetPeopleNameU", "Idmod_GetFaceImage", "RDK_CloseComm"]:
        check((expected, "1") in calls, f"the unattended read: {expected} did not give 1 ({calls})")
    after = files_below(folder)
    written = sorted(set(after) - set(before))
    changed = sorted(name for name in before if after.get(name) != before[name])
    check(not written and not changed,
          f"the unattended read wrote {written} and changed {changed} (WriteFiles=0)")


# ---- C# ---------------------------------------------------------------------------------------

# C# parameter forms that marshal to each header type.
CSHARP_TYPES = {
    "int": {"int"},
    "int *": {"ref int", "out int", "int[]"},
    "wchar_t *": {"StringBuilder", "char[]"},
    "const wchar_t *": {"string", "StringBuilder", "char[]"},
    # Idmod.h's UTF-16 unit, wchar_t on Windows.
    "IDMOD_WCHAR *": {"StringBuilder", "char[]"},
    "const IDMOD_WCHAR *": {"string", "StringBuilder", "char[]"},
    "char *": {"StringBuilder", "byte[]"},
    "const char *": {"string", "byte[]"},
    "unsigned char *": {"byte[]"},
}


def check_dllimports(code, declared):
    constants = dict(re.findall(r'const\s+string\s+(\w+)\s*=\s*"([^"]*)"\s*;', code))
    imports = re.findall(r"\[DllImport\(([^\]]*)\)\]\s*(?:public\s+|internal\s+)?static\s+extern\s+"
                         r"(\w+)\s+(\w+)\s*\(([^)]*)\)\s*;", code)
    check(imports, "the C# snippet declares no DllImport")
    for attribute, result, name, params in imports:
        parts = [part.strip() for part in attribute.split(",")]
        library = constants.get(parts[0], parts[0].strip('"'))
        named = dict(part.split("=", 1) for part in parts[1:] if "=" in part)
        named = {key.strip(): value.strip() for key, value in named.items()}
        check(library == "idmod", f"{name} is imported from {library}, not idmod (Idmod.dll on "
              "Windows, libidmod.so on Linux)")
        check(name in declared, f"{name} is not an export of Idmod.h")
        if name not in declared:
            continue
        convention = named.get("CallingConvention", "CallingConvention.Winapi")
        check(convention in ("CallingConvention.StdCall", "CallingConvention.Winapi"),
              f"{name} is imported with {convention}; the exports are stdcall")
        check(result == "int", f"{name} returns {result} in C#, int in Idmod.h")
        params = [" ".join(p.split()[:-1]) for p in params.split(",") if p.strip()]
        header = declared[name]
        if not check(len(params) == len(header),
                     f"{name} takes {len(params)} arguments in C#, {len(header)} in Idmod.h"):
            continue
        wide = any("wchar_t" in t or "IDMOD_WCHAR" in t for t in header)
        narrow = any(t.endswith("char *") and "wchar_t" not in t and "unsigned" not in t
                     for t in header)
        charset = named.get("CharSet", "CharSet.Ansi")
        if wide:
            check(charset == "CharSet.Unicode", f"{name} takes UTF-16 text but is imported with "
                  f"{charset}: a StringBuilder would be marshalled as 8-bit text")
        if narrow:
            check(charset == "CharSet.Ansi", f"{name} takes 8-bit text but is imported with {charset}")
        for position, (theirs, ours) in enumerate(zip(params, header)):
            check(theirs in CSHARP_TYPES.get(ours, set()),
                  f"{name} argument {position + 1} is {theirs} in C#, {ours} in Idmod.h")


def check_csharp(code, declared, args):
    for export in ["RDK_InitComm", "RDK_Authenticate", "RDK_Read_Content"]:
        # Called through the class, not merely declared.
        check(re.search(r"\.%s\(" % export, code), f"the C# snippet reads no card: no {export}")
    check(re.search(r"\.Get\w+U\(", code), "the C# snippet fetches no field")
    check_dllimports(code, declared)
    if not args["mcs"]:
        print("C#: no compiler given, the snippet was checked but not compiled")
        return
    folder = os.path.join(args["work"], "csharp")
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, "Program.cs")
    with open(source, "w", encoding="utf-8") as out:
        out.write(code)
    built = subprocess.run([args["mcs"], "-warnaserror+", "-target:exe",
                            "-out:" + os.path.join(folder, "Program.exe"), source],
                           capture_output=True, text=True)
    check(built.returncode == 0, f"the C# snippet does not compile:\n{built.stdout}{built.stderr}")


# ---- Python -----------------------------------------------------------------------------------

def check_python(code, declared):
    try:
        compile(code, "integration-guide.md: python", "exec")
    except SyntaxError as error:
        check(False, f"the Python snippet does not compile: {error}")
    for name in re.findall(r"\bidmod\.(\w+)\(", code):
        check(name in declared, f"the Python snippet calls {name}, which Idmod.h does not declare")


def main():
    root, bin_dir, lib, cc, wine, work = sys.argv[1:7]
    mcs = sys.argv[7] if len(sys.argv) > 7 else ""
    args = {"root": root, "bin": bin_dir, "lib": lib, "cc": cc, "wine": wine, "work": work,
            "mcs": mcs}
    os.makedirs(work, exist_ok=True)
    declared = header_declarations(os.path.join(root, "include", "Idmod.h"))
    found = snippets(os.path.join(root, "docs", "integration-guide.md"))
    expected = {"polling-loop", "unattended-ini", "unattended-read", "read-card-csharp",
                "read-card-python", "unattended-ini-linux"}
    check(set(found) == expected, f"the guide's snippets are {sorted(found)}, "
          f"the test knows {sorted(expected)}")
    if "polling-loop" in found:
        check_polling_loop(found["polling-loop"][1], declared, args)
    if "unattended-read" in found and "unattended-ini" in found:
        check_unattended_read(found["unattended-read"][1], declared, args,
                              found["unattended-ini"][1])
    if "read-card-csharp" in found:
        check_csharp(found["read-card-csharp"][1], declared, args)
    if "read-card-python" in found:
        check_python(found["read-card-python"][1], declared)
    print(f"{len(found)} snippets, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
