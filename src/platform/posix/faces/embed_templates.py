#!/usr/bin/env python3
"""Writes a C++ source that holds the face templates' bitmap files, keyed by their ids, so that the
library draws the faces without template files beside it.

usage: embed_templates.py <FaceTemplates.rc> <output.cpp> [function]
The resource script names each template's id and file; the same pairs serve both platforms. The
function (FindFaceTemplateFile by default) returns a template's bytes by its id.
"""
import os
import re
import sys


def main():
    script, output = sys.argv[1:3]
    function = sys.argv[3] if len(sys.argv) > 3 else "FindFaceTemplateFile"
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
    for index, (_, path) in enumerate(entries):
        with open(path, "rb") as picture:
            data = picture.read()
        lines.append(f"const unsigned char kTemplate{index}[{len(data)}] = {{")
        for start in range(0, len(data), 24):
            lines.append(",".join(str(b) for b in data[start:start + 24]) + ",")
        lines.append("};")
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
