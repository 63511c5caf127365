#!/usr/bin/python3
"""Draws the nine card-face templates that Idmod.dll carries as bitmap resources.

Each template is the printed face of one card kind: a light background with a fine guilloche
pattern, an emblem of our own design and the card titles on the emblem sides, the labels of
the items on both sides and a light photo area on the photo sides. The labels are placed from
the item coordinates the face drawers draw at, so that every drawn text reads as the value of its
label. Output: 24-bit uncompressed bottom-up BMP files in src/core/faces/templates/.

With --print-dpi N the same artwork is drawn at true card size (85.6 x 54.0 mm) at N dots per
inch, every point scaled from the face's own size, as the templates of the faces for print:
JPEG files in src/core/faces/templates/print/, which the library scales down to the resolution asked.

Run with the system Python, which has Pillow (python3-pil):
    /usr/bin/python3 tools/templates/generate_face_templates.py
    /usr/bin/python3 tools/templates/generate_face_templates.py --print-dpi 600
"""

import argparse
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
OUTPUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src",
                          "core", "faces", "templates")

# Patterns and the emblem are drawn this many times larger and scaled down, for fine lines.
SUPERSAMPLE = 4
# At print resolutions a layout pixel is several output pixels already.
PRINT_SUPERSAMPLE = 2
PRINT_JPEG_QUALITY = 90
CARD_WIDTH_MM = 85.6
CARD_HEIGHT_MM = 54.0

# Ascent in pixels of the face font at each cell height the face drawers use: a value's baseline
# is its top plus this, and labels share the baseline of their value.
VALUE_ASCENT = {12: 9, 13: 10, 16: 13, 17: 13}

LABEL_GAP = 7
CARD_RADIUS = 14

_fonts = {}


def font(size):
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT_FILE, size)
    return _fonts[size]


class Palette:
    def __init__(self, base, edge, pattern, pattern_alt, label, title, emblem_field, emblem_gold):
        self.base = base
        self.edge = edge
        self.pattern = pattern
        self.pattern_alt = pattern_alt
        self.label = label
        self.title = title
        self.emblem_field = emblem_field
        self.emblem_gold = emblem_gold


RESIDENT = Palette(base=(236, 243, 247), edge=(214, 228, 238), pattern=(196, 216, 230),
                   pattern_alt=(214, 206, 226), label=(36, 84, 138), title=(168, 36, 36),
                   emblem_field=(190, 40, 40), emblem_gold=(214, 172, 62))
PERMIT = Palette(base=(247, 240, 232), edge=(236, 222, 208), pattern=(230, 208, 188),
                 pattern_alt=(214, 218, 232), label=(120, 64, 40), title=(164, 40, 36),
                 emblem_field=(186, 44, 40), emblem_gold=(210, 168, 60))
FOREIGN_OLD = Palette(base=(238, 244, 234), edge=(220, 232, 212), pattern=(204, 220, 194),
                      pattern_alt=(226, 214, 196), label=(40, 96, 70), title=(150, 40, 40),
                      emblem_field=(184, 42, 42), emblem_gold=(206, 166, 64))
FOREIGN_NEW = Palette(base=(241, 238, 247), edge=(226, 220, 238), pattern=(212, 204, 230),
                      pattern_alt=(200, 222, 228), label=(72, 58, 128), title=(150, 36, 54),
                      emblem_field=(176, 38, 52), emblem_gold=(204, 164, 70))


def print_size(dpi):
    """The card's pixel size at `dpi`, as the library computes it."""
    return (int(CARD_WIDTH_MM * dpi / 25.4 + 0.5), int(CARD_HEIGHT_MM * dpi / 25.4 + 0.5))


class Face:
    """One template: a supersampled layer for patterns, then text at the final size. Points and
    lengths are given in the face's own pixels (`width` x `height`); with `size` the face is drawn
    at that pixel size instead, every point scaled to it."""

    def __init__(self, width, height, palette, size=None):
        self.width = width
        self.height = height
        self.palette = palette
        self.scaled = size is not None
        self.out_width, self.out_height = size if self.scaled else (width, height)
        self.sx = self.out_width / width
        self.sy = self.out_height / height
        self.k = (self.sx + self.sy) / 2
        s = self.ss = PRINT_SUPERSAMPLE if self.scaled else SUPERSAMPLE
        self.big = Image.new("RGB", (self.out_width * s, self.out_height * s), (255, 255, 255))
        self.big_draw = ImageDraw.Draw(self.big)
        self.big_draw.rounded_rectangle((0, 0, self.out_width * s - 1, self.out_height * s - 1),
                                        radius=self.L(CARD_RADIUS) * s, fill=palette.base,
                                        outline=palette.edge, width=self.W(2))
        self.image = None
        self.draw = None

    # Face pixels to output pixels; the identity at the face's own size.

    def X(self, x):
        return x * self.sx if self.scaled else x

    def Y(self, y):
        return y * self.sy if self.scaled else y

    def L(self, length):
        return length * self.k if self.scaled else length

    def W(self, width):
        """A line width in supersampled pixels."""
        return max(1, int(round(self.L(width) * self.ss))) if self.scaled else width * self.ss

    # Supersampled drawing, in final-size coordinates.

    def _poly(self, points, colour, width=1.0):
        s = self.ss
        self.big_draw.line([(self.X(x) * s, self.Y(y) * s) for x, y in points], fill=colour,
                           width=max(1, int(self.L(width) * s)))

    def waves(self, colour, spacing, amplitude, wavelength, phase_step, top=6, bottom=None):
        bottom = self.height - 6 if bottom is None else bottom
        count = int((bottom - top) / spacing) + 1
        for i in range(count):
            y0 = top + i * spacing
            points = []
            for step in range(0, self.width * 2 + 1):
                x = step / 2.0
                y = y0 + amplitude * math.sin(2 * math.pi * x / wavelength + i * phase_step)
                points.append((x, y))
            self._poly(points, colour, 0.35)

    def rosette(self, cx, cy, radius, depth, lobes, curves, colour):
        for k in range(curves):
            phase = 2 * math.pi * k / curves
            points = []
            for step in range(0, 721):
                t = 2 * math.pi * step / 720
                r = radius + depth * math.sin(lobes * t + phase)
                points.append((cx + r * math.cos(t), cy + r * math.sin(t)))
            self._poly(points, colour, 0.35)

    def fill_rect(self, box, colour, outline=None, radius=4):
        s = self.ss
        x0, y0, x1, y1 = box
        self.big_draw.rounded_rectangle((self.X(x0) * s, self.Y(y0) * s, self.X(x1) * s,
                                         self.Y(y1) * s), radius=self.L(radius) * s,
                                        fill=colour, outline=outline,
                                        width=self.W(1) if outline else 0)

    def emblem(self, cx, cy, radius):
        """Our own mark: a gold ring of beads around a red field bearing a gold rosette of
        interlaced circles."""
        s = self.ss
        p = self.palette
        d = self.big_draw

        def circle(x, y, r, **kw):
            x, y, r = self.X(x), self.Y(y), self.L(r)
            d.ellipse(((x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s), **kw)

        circle(cx, cy, radius, fill=p.emblem_gold)
        circle(cx, cy, radius * 0.86, fill=p.emblem_field)
        for k in range(24):
            a = 2 * math.pi * k / 24
            r = radius * 0.93
            circle(cx + r * math.cos(a), cy + r * math.sin(a), radius * 0.035,
                   fill=(250, 236, 190))
        inner = radius * 0.34
        for k in range(6):
            a = 2 * math.pi * k / 6 + math.pi / 6
            circle(cx + inner * math.cos(a), cy + inner * math.sin(a), inner,
                   outline=p.emblem_gold, width=max(1, int(self.L(radius) * 0.06 * s)))
        circle(cx, cy, inner * 2, outline=p.emblem_gold,
               width=max(1, int(self.L(radius) * 0.05 * s)))
        circle(cx, cy, radius * 0.1, fill=p.emblem_gold)

    def administration_mark(self, cx, cy, radius):
        """A small round mark of three arcs for the issuing administration's line."""
        s = self.ss
        p = self.palette
        d = self.big_draw
        cx, cy, radius = self.X(cx), self.Y(cy), self.L(radius)
        box = ((cx - radius) * s, (cy - radius) * s, (cx + radius) * s, (cy + radius) * s)
        d.ellipse(box, outline=p.title, width=max(1, int(radius * 0.14 * s)))
        for k in range(3):
            r = radius * (0.78 - 0.2 * k)
            arc_box = ((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s)
            d.arc(arc_box, start=200 + 25 * k, end=340 - 25 * k, fill=p.emblem_gold,
                  width=max(1, int(radius * 0.12 * s)))
        d.ellipse(((cx - radius * 0.16) * s, (cy + radius * 0.1) * s,
                   (cx + radius * 0.16) * s, (cy + radius * 0.42) * s), fill=p.title)

    # Final-size drawing.

    def finish_patterns(self):
        self.image = self.big.resize((self.out_width, self.out_height), Image.LANCZOS)
        self.draw = ImageDraw.Draw(self.image)

    def text(self, xy, text, size, colour, anchor="ls"):
        if self.scaled:
            xy = (self.X(xy[0]), self.Y(xy[1]))
            size = int(round(self.L(size)))
        self.draw.text(xy, text, font=font(size), fill=colour, anchor=anchor)

    def label_left(self, text, value_x, value_y, value_height, size=12):
        """A label ending left of a value's top-left point, on the value's baseline."""
        baseline = value_y + VALUE_ASCENT[value_height]
        self.text((value_x - LABEL_GAP, baseline), text, size, self.palette.label, "rs")

    def label_above(self, text, value_x, value_y, size=10):
        """A label over a value's top-left point, its baseline just above the value's top."""
        self.text((value_x, value_y - 2), text, size, self.palette.label, "ls")

    def mark_after(self, text, mark_x, value_y, value_height, size=12):
        baseline = value_y + VALUE_ASCENT[value_height]
        self.text((mark_x, baseline), text, size, self.palette.label, "ls")

    def save(self, name, folder=OUTPUT_DIR):
        path = os.path.join(folder, name)
        # RGB images are written as 24-bit, uncompressed, bottom row first.
        self.image.save(path, format="BMP")
        return path

    def save_print(self, name, folder):
        path = os.path.join(folder, os.path.splitext(name)[0] + ".jpg")
        # Full-resolution colour, so that the fine lines keep their colour after scaling.
        self.image.save(path, format="JPEG", quality=PRINT_JPEG_QUALITY, subsampling=0)
        return path


def photo_area(face, x, y, width, height):
    face.fill_rect((x - 3, y - 3, x + width + 3, y + height + 3), (232, 238, 242),
                   outline=face.palette.edge, radius=3)


def background(face, rosette_at):
    p = face.palette
    face.waves(p.pattern, spacing=5, amplitude=2.2, wavelength=46, phase_step=0.45)
    face.waves(p.pattern_alt, spacing=9, amplitude=3.5, wavelength=71, phase_step=-0.3, top=9)
    cx, cy, r = rosette_at
    face.rosette(cx, cy, r, r * 0.16, 9, 18, p.pattern)
    face.rosette(cx, cy, r * 0.62, r * 0.12, 7, 14, p.pattern_alt)


def resident_front(size=None):
    face = Face(398, 251, RESIDENT, size)
    background(face, (150, 130, 92))
    photo_area(face, 255, 36, 102, 126)
    face.finish_patterns()
    face.label_left("姓名", 75, 36, 17)
    face.label_left("性别", 75, 68, 13)
    face.label_left("民族", 160, 68, 13)
    face.label_left("出生", 75, 98, 13)
    face.mark_after("年", 106, 98, 13)
    face.mark_after("月", 157, 98, 13)
    face.mark_after("日", 192, 98, 13)
    face.label_left("住址", 75, 128, 13)
    face.label_left("公民身份号码", 140, 203, 17)
    return face


def resident_back(size=None):
    face = Face(398, 251, RESIDENT, size)
    background(face, (280, 120, 100))
    face.emblem(72, 74, 44)
    face.finish_patterns()
    face.text((136, 62), "中华人民共和国", 22, RESIDENT.title)
    face.text((136, 112), "居民身份证", 34, RESIDENT.title)
    face.label_left("签发机关", 170, 180, 13)
    face.label_left("有效期限", 170, 213, 13)
    return face


def permit_front(size=None):
    face = Face(403, 255, PERMIT, size)
    background(face, (150, 130, 92))
    photo_area(face, 255, 36, 117, 144)
    face.finish_patterns()
    face.label_left("姓名", 75, 36, 17)
    face.label_left("性别", 75, 68, 13)
    face.label_left("出生", 75, 98, 13)
    face.mark_after("年", 106, 98, 13)
    face.mark_after("月", 157, 98, 13)
    face.mark_after("日", 192, 98, 13)
    face.label_left("住址", 75, 128, 13)
    face.label_left("公民身份号码", 140, 203, 17)
    return face


def permit_back(width, height, card_title, size=None):
    face = Face(width, height, PERMIT, size)
    background(face, (300, 110, 96))
    face.emblem(70, 72, 42)
    face.finish_patterns()
    face.text((132, 58), "中华人民共和国", 22, PERMIT.title)
    face.text((132, 104), card_title, 30, PERMIT.title)
    face.label_left("签发机关", 170, 178, 13)
    face.label_left("有效期限", 170, 195, 13)
    face.label_above("签发次数", 300, 195)
    face.label_left("通行证号码", 170, 211, 13)
    return face


def foreign_old_front(size=None):
    face = Face(398, 251, FOREIGN_OLD, size)
    background(face, (170, 130, 96))
    photo_area(face, 268, 56, 102, 126)
    face.finish_patterns()
    face.text((36, 14), "中华人民共和国外国人永久居留证", 10, FOREIGN_OLD.title)
    face.label_above("姓名/Name", 36, 36)
    face.label_above("性别/Sex", 36, 88)
    face.label_above("出生日期/Date of Birth", 104, 88)
    face.label_above("国籍/Nationality", 36, 120)
    face.label_above("有效期限/Period of Validity", 36, 154)
    face.label_above("签发机关/Issuing Authority", 36, 186)
    face.label_above("证件号码/Card No.", 36, 216)
    return face


def foreign_old_back(size=None):
    face = Face(394, 251, FOREIGN_OLD, size)
    background(face, (290, 130, 100))
    face.emblem(66, 70, 40)
    face.finish_patterns()
    title = FOREIGN_OLD.title
    face.text((124, 48), "中华人民共和国", 18, title)
    face.text((124, 80), "外国人永久居留证", 24, title)
    face.text((124, 98), "FOREIGNER'S PERMANENT RESIDENCE CARD", 9, title)
    face.text((124, 111), "THE PEOPLE'S REPUBLIC OF CHINA", 9, title)
    note = FOREIGN_OLD.label
    face.text((36, 160), "本证是持证人在中国境内永久居留的身份证明，", 11, note)
    face.text((36, 176), "请妥善保管，不得转借他人。", 11, note)
    face.text((36, 198), "This card proves the holder's permanent residence in China.", 9, note)
    face.text((36, 211), "Keep it safe; it may not be lent to anyone.", 9, note)
    return face


def foreign_new_front(size=None):
    face = Face(398, 251, FOREIGN_NEW, size)
    background(face, (170, 130, 96))
    photo_area(face, 268, 56, 102, 126)
    face.finish_patterns()
    face.text((36, 20), "中华人民共和国外国人永久居留身份证", 10, FOREIGN_NEW.title)
    face.label_above("姓名/Name", 36, 40)
    face.label_above("性别/Sex", 36, 110)
    face.label_above("出生日期/Date of Birth", 124, 110)
    face.label_above("国籍/Nationality", 36, 148)
    face.label_above("有效期限/Period of Validity", 36, 186)
    face.label_left("证件号码/ID No.", 116, 206, 16, size=10)
    return face


def foreign_new_back(size=None):
    face = Face(398, 251, FOREIGN_NEW, size)
    background(face, (290, 120, 104))
    face.emblem(199, 64, 40)
    face.administration_mark(60, 196, 16)
    face.finish_patterns()
    title = FOREIGN_NEW.title
    face.text((199, 136), "中华人民共和国外国人永久居留身份证", 18, title, "ms")
    face.text((199, 154), "FOREIGN PERMANENT RESIDENT ID CARD", 10, title, "ms")
    face.text((199, 167), "THE PEOPLE'S REPUBLIC OF CHINA", 10, title, "ms")
    face.text((84, 194), "中华人民共和国国家移民管理局  签发", 11, FOREIGN_NEW.label)
    face.text((84, 208), "Issued by the National Immigration Administration", 9,
              FOREIGN_NEW.label)
    return face


TEMPLATES = [
    (2000, "PermitBackHongKongMacao.bmp", lambda size=None: permit_back(408, 257, "港澳居民居住证", size)),
    (2001, "PermitFront.bmp", permit_front),
    (2002, "PermitBackTaiwan.bmp", lambda size=None: permit_back(404, 259, "台湾居民居住证", size)),
    (2003, "ResidentBack.bmp", resident_back),
    (2004, "ForeignOldBack.bmp", foreign_old_back),
    (2005, "ForeignOldFront.bmp", foreign_old_front),
    (2006, "ResidentFront.bmp", resident_front),
    (2008, "ForeignNewBack.bmp", foreign_new_back),
    (2010, "ForeignNewFront.bmp", foreign_new_front),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--print-dpi", type=int, help="draw the templates for print at this dpi")
    args = parser.parse_args()
    if args.print_dpi:
        folder = os.path.join(OUTPUT_DIR, "print")
        os.makedirs(folder, exist_ok=True)
        size = print_size(args.print_dpi)
        for resource_id, name, make in TEMPLATES:
            face = make(size)
            path = face.save_print(name, folder)
            print(resource_id, os.path.relpath(path), "%d x %d" % size)
        return 0
    os.makedirs(OUTPUT_DIR, exist_ok=True)
    for resource_id, name, make in TEMPLATES:
        face = make()
        path = face.save(name)
        print(resource_id, os.path.relpath(path), "%d x %d" % (face.width, face.height))
    return 0


if __name__ == "__main__":
    sys.exit(main())
