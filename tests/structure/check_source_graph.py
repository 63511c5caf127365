#!/usr/bin/env python3
"""Checks the shape of src: the folders form a graph without cycles (a folder depends on another
when one of its files includes a file of the other), no file outside src/platform/win includes a
Windows header, none outside src/platform/posix a POSIX, cairo, pango, fontconfig or libjpeg
header, and no platform folder includes a header of the core but those of its portable leaves
(which include nothing else of src). Prints every offending include.

    check_source_graph.py [SRC]        (default: the src folder of this repository)
"""
import os
import re
import sys

# Files not yet held to the rules while they are reshaped; the list only shrinks, and is empty.
PENDING_FACES_FILES = set()

# Portable leaves that the platforms may use as well as the core: they include nothing else of src
# (so no cycle can run through them). core/text: UTF-8 and the profile-file reader.
PORTABLE_LEAVES = {"core/text"}

WINDOWS_HEADERS = {
    "windows.h", "winbase.h", "windef.h", "wingdi.h", "winuser.h", "winnt.h", "winternl.h",
    "objidl.h", "objbase.h", "ole2.h", "unknwn.h", "wtypes.h", "gdiplus.h", "shlobj.h",
    "shellapi.h", "shlwapi.h", "psapi.h", "tlhelp32.h", "winsock2.h", "ws2tcpip.h", "wincrypt.h",
    "commctrl.h", "commdlg.h", "mmsystem.h", "process.h", "io.h", "direct.h",
}
POSIX_HEADERS = {
    "unistd.h", "dlfcn.h", "fcntl.h", "pthread.h", "iconv.h", "langinfo.h", "poll.h", "dirent.h",
    "termios.h", "netdb.h", "link.h", "elf.h", "spawn.h", "semaphore.h", "sched.h", "syslog.h",
    "pwd.h", "grp.h", "glob.h", "fnmatch.h", "jpeglib.h", "jerror.h", "turbojpeg.h",
    "ft2build.h", "cairo.h", "pango.h",
}
POSIX_PREFIXES = ("sys/", "netinet/", "arpa/", "linux/", "cairo/", "pango/", "fontconfig/",
                  "glib", "freetype", "harfbuzz/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")


def pending(relative):
    return any(relative == entry or (entry.endswith("/") and relative.startswith(entry))
               for entry in PENDING_FACES_FILES)


def platform_kind(header):
    name = header.lower()
    if name in WINDOWS_HEADERS or os.path.basename(name) in WINDOWS_HEADERS:
        return "win"
    if name in POSIX_HEADERS or name.startswith(POSIX_PREFIXES):
        return "posix"
    return None


def folder_of(relative):
    return os.path.dirname(relative) or "."


def inside(relative, folder):
    return relative.startswith(folder + "/")


def strongly_connected(graph):
    """Tarjan's components of the folder graph, those of more than one folder."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.add(member)
                if member == node:
                    break
            if len(component) > 1:
                components.append(component)

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return components


def check(src):
    problems = []
    edges = {}  # (from folder, to folder) -> [include lines]
    graph = {}
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            if pending(relative):
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                lines = source.readlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quote, header = match.groups()
                where = "src/%s:%d: %s" % (relative, number, line.strip())
                kind = platform_kind(header) if quote == "<" else None
                if kind == "win" and not inside(relative, "platform/win"):
                    problems.append("%s  (a Windows header outside src/platform/win)" % where)
                if kind == "posix" and not inside(relative, "platform/posix"):
                    problems.append("%s  (a POSIX or Linux library header outside "
                                    "src/platform/posix)" % where)
                if quote != '"':
                    continue
                target = None
                for base in (src, folder):
                    candidate = os.path.normpath(os.path.join(base, header))
                    if os.path.isfile(candidate) and candidate.startswith(os.path.abspath(src)):
                        target = os.path.relpath(candidate, src).replace(os.sep, "/")
                        break
                if target is None:
                    continue
                if folder_of(relative) in PORTABLE_LEAVES and folder_of(target) != folder_of(
                        relative) and not inside(target, "third-party"):
                    problems.append("%s  (a portable leaf includes another part of src)" % where)
                if (inside(relative, "platform") and inside(target, "core") and
                        folder_of(target) not in PORTABLE_LEAVES):
                    problems.append("%s  (a platform folder includes the core; declare what the "
                                    "platform calls in src/platform)" % where)
                source_folder, target_folder = folder_of(relative), folder_of(target)
                if source_folder != target_folder:
                    graph.setdefault(source_folder, set()).add(target_folder)
                    edges.setdefault((source_folder, target_folder), []).append(where)
    for component in strongly_connected(graph):
        problems.append("include cycle between the folders %s:" %
                        ", ".join("src/" + f for f in sorted(component)))
        for (a, b), wheres in sorted(edges.items()):
            if a in component and b in component:
                problems.extend("  " + w for w in wheres)
    return problems


def main():
    src = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(os.path.dirname(__file__), "..", "..", "src"))
    problems = check(src)
    for problem in problems:
        print(problem)
    if problems:
        print("%d problem(s) in the shape of %s" % (len(problems), src))
        return 1
    print("the folders of %s form a graph without cycles; platform headers only in their "
          "platform folders" % src)
    return 0


if __name__ == "__main__":
    sys.exit(main())
