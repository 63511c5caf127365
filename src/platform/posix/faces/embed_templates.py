#!/usr/bin/env python3
"""Writes a C++ source that holds the face templates, keyed by their ids, so that the library draws
the faces without template files beside it.

usage: embed_templates.py <FaceTemplates.rc> <output.cpp> [function]
The resource script names each template's id and file; the same pairs serve both platforms. Without
a function, the templates' bitmap files are held as the pixels of the canvas they are drawn on
(FindFaceTemplatePixels: 4 bytes a pixel, blue, green, red and 255, top row first), converted here
once instead of at every face; with one (FindPrintTemplateFile), the files' bytes as they are.
"""
import os
import re
import struct
import sys


def canvas_pixels(path, data):
    """The 24-bit bottom-up bitmap file's pixels as the canvas holds them, top row first."""
    if data[:2] != b"BM" or len(data) < 54:
        sys.exit(f"{path}: not a bitmap file")
    offset = struct.unpack_from("<I", data, 10)[0]
    header, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if header != 40 or bits != 24 or compression != 0 or width <= 0 or height <= 0:
        sys.exit(f"{path}: not an uncompressed 24-bit bottom-up bitmap")
    row_bytes = (width * 3 + 3) // 4 * 4
    if offset + row_bytes * height > len(data):
        sys.exit(f"{path}: pixel rows cut short")
    pixels = bytearray()
    for y in range(height):
        start = offset + (height - 1 - y) * row_bytes
        row = data[start:start + width * 3]
        for x in range(width):
            pixels += row[3 * x:3 * x + 3] + b"\xff"
    return width, height, bytes(pixels)


def main():
    script, output = sys.argv[1:3]
    function = sys.argv[3] if len(sys.argv) > 3 else None
    folder = os.path.dirname(script)
    entries = []
    with open(script, encoding="utf-8") as rc:
        for line in rc:
            match = re.match(r'\s*(IDMOD_TEMPLATE_\w+|\d+)\s+(?:BITMAP|RCDATA)\s+"([^"]+)"', line)
            if match:
                entries.append((match.group(1), os.path.join(folder, match.group(2))))
    if not entries:
        sys.exit(f"no templates named in {script}")
    lines = ['// Generated from the face templates by embed_templates.py; do not edit.',
             '#include "platform/posix/faces/FaceTemplateFiles.h"', '',
             '#include "core/kinds/FaceTemplateIds.h"', '', 'namespace idmod {', 'namespace {', '']
    sizes = []
    for index, (_, path) in enumerate(entries):
        with open(path, "rb") as picture:
            data = picture.read()
        if function is None:
            width, height, data = canvas_pixels(path, data)
            sizes.append((width, height))
        lines.append(f"const unsigned char kTemplate{index}[{len(data)}] = {{")
        for start in range(0, len(data), 24):
            lines.append(",".join(str(b) for b in data[start:start + 24]) + ",")
        lines.append("};")
    if function is None:
        lines += ['', '}  // namespace', '',
                  'FaceTemplatePixels FindFaceTemplatePixels(int templateId) {',
                  '  switch (templateId) {']
        for index, (name, _) in enumerate(entries):
            width, height = sizes[index]
            lines.append(f"    case {name}:")
            lines.append(f"      return {{kTemplate{index}, {width}, {height}}};")
        lines += ['  }', '  return {nullptr, 0, 0};', '}', '', '}  // namespace idmod', '']
    else:
        lines += ['', '}  // namespace', '', f'FaceTemplateFile {function}(int templateId) {{',
                  '  switch (templateId) {']
        for index, (name, _) in enumerate(entries):
            lines.append(f"    case {name}:")
            lines.append(f"      return {{kTemplate{index}, sizeof kTemplate{index}}};")
        lines += ['  }', '  return {nullptr, 0};', '}', '', '}  // namespace idmod', '']
    temporary = output + ".part"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
