#!/usr/bin/env python3
"""Writes the page templates of the printed plan sheets and lists (*.json here).

The JSON files are what the program reads (compiled in as resources). They are
written by this script because the sheets share most of their layout: the 2024
continuation sheet and the 2026 sheet are the 2024 first-visit sheet with
moved and swapped blocks. Change the layout here and run

    python3 make_templates.py [FOLDER]

(FOLDER: where to write them, this folder when not given; the test
print_templates_regenerated writes them elsewhere and compares), then look at
the sheets (tesmarin-admin print-sample, with --every-circle to
see every circle; pdftoppm -r 200) and run the print tests (test_print: the
template layout and the circles' clearances).

Units: millimetres from the top-left corner of the printable area (A4 with
10 mm margins: 190 x 277 portrait, 277 x 190 landscape). Font sizes are
character heights in 96-dpi pixels (15 px = 3.97 mm). A caption's box starts
at its x; its first glyph starts one text gap (2 px) further right, as the
engine draws it.
"""

import json
import math
import os
import re
import sys

PX = 25.4 / 96          # millimetres per 96-dpi pixel
GAP = 2 * PX            # text gap inside a box, left and right
VGAP = 1 * PX
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = HERE  # where the templates are written (the first argument, when given)

# Advance widths (per 1000 em) of the half-width characters of IPAex Mincho
# and IPAex Gothic; every full-width character advances one em.
MINCHO = {' ': 290, '!': 282, '"': 353, '#': 618, '$': 618, '%': 784, '&': 726, "'": 212, '(': 365, ')': 365,
          '*': 250, '+': 678, ',': 238, '-': 295, '.': 238, '/': 500, ':': 288, ';': 288, '<': 678, '=': 678,
          '>': 678, '?': 504, '@': 899, 'A': 724, 'B': 709, 'C': 730, 'D': 787, 'E': 699, 'F': 640, 'G': 782,
          'H': 819, 'I': 379, 'J': 472, 'K': 721, 'L': 607, 'M': 954, 'N': 816, 'O': 801, 'P': 642, 'Q': 801,
          'R': 695, 'S': 614, 'T': 624, 'U': 792, 'V': 718, 'W': 960, 'X': 720, 'Y': 685, 'Z': 632, '[': 340,
          ']': 340, 'a': 543, 'b': 601, 'c': 535, 'd': 614, 'e': 558, 'f': 313, 'g': 551, 'h': 616, 'i': 301,
          'j': 304, 'k': 564, 'l': 293, 'm': 897, 'n': 628, 'o': 589, 'p': 615, 'q': 598, 'r': 405, 's': 476,
          't': 332, 'u': 609, 'v': 533, 'w': 780, 'x': 520, 'y': 534, 'z': 461}
for d in '0123456789':
    MINCHO[d] = 618
GOTHIC = {' ': 270, '%': 850, '(': 333, ')': 333, ',': 264, '-': 358, '.': 264, '/': 500, ':': 320,
          'A': 637, 'B': 659, 'C': 725, 'D': 757, 'H': 750, 'L': 526, 'M': 902, 'a': 550, 'e': 569, 'g': 555,
          'l': 270, 'm': 871, 'P': 621}
for d in '0123456789':
    GOTHIC[d] = 630

# The plan sheets name every object the fill sets by the plan field it shows
# (src/plan/model/PlanField.h, the list TESMARIN_PLAN_FIELDS, read below):
#   Field           the field's value: a text box shows its text (a count
#                   for a number), a check box is ticked and a circle shown
#                   when the field is ticked;
#   Field_N         a check box ticked, a circle shown, when the field holds
#                   the choice N (its list position + 1, as stored);
#   Field_Filled    a check box ticked when the text field is filled.
# The fill (src/print/PlanSheets.cpp) takes each field's stored column from
# the plan's column tables; its few rules of its own (boxes the 2022 sheet
# derives from several columns, circled choices with a default word...) are
# keyed by field there too. A name that is not a field, not one of the
# SHEET_OBJECTS below and not a generated name (Caption12, Shape30, Line4,
# StampCaption95) is refused, so that a mistyped name cannot give an empty box.
PLAN_FIELD_LIST = os.path.join(HERE, '..', '..', 'plan', 'model', 'PlanField.h')


def read_plan_fields(path=PLAN_FIELD_LIST):
    """The names of the plan fields, in the order of the X-macro TESMARIN_PLAN_FIELDS."""
    with open(path, encoding='utf-8') as source:
        text = source.read()
    found = re.search(r'#define TESMARIN_PLAN_FIELDS\(X\)((?:[^\n]*\\\n)*[^\n]*)', text)
    if not found:
        raise SystemExit('%s: no #define TESMARIN_PLAN_FIELDS(X)' % path)
    body = re.sub(r'/\*.*?\*/', ' ', found.group(1).replace('\\\n', ' '), flags=re.S)
    names = re.findall(r'\bX\((\w+)\)', body)
    left = re.sub(r'\bX\(\w+\)', ' ', body).strip()
    if not names or left:
        raise SystemExit('%s: TESMARIN_PLAN_FIELDS holds more than X(Name) entries: %r' % (path, left[:60]))
    return set(names)


PLAN_FIELDS = read_plan_fields()

# The objects of the plan sheets the fill sets from something other than one
# plan field, and the one box nobody fills.
SHEET_OBJECTS = {
    'EntryDateEra': 'the entry date\'s era (the creation date on the 2022 sheet)',
    'EntryDateYear': 'the entry date\'s era year', 'EntryDateMonth': 'its month', 'EntryDateDay': 'its day',
    'FirstOrContinuationWord': '"初回用" for the first plan, "継続用" for a continued one',
    'ContinuationCount': 'the continuation count in full-width digits',
    'FirstPlan': 'the 2026 box ticked for the first plan', 'ContinuedPlan': 'the 2026 box ticked for a continued plan',
    'PatientNameOnSheet': 'the patient\'s name followed by "様"',
    'AgeOnSheet': 'the age typed with the plan, else the age today',
    'BmiFromHeightAndWeight': 'the 2022 sheet\'s BMI, computed from height and weight',
    'Confirmation': 'the confirmation box of the 2024 first-visit sheet, shown for a continued plan',
    'ConfirmationText1': 'the confirmation\'s first line, shown with its box',
    'ConfirmationText2': 'the confirmation\'s second line, shown with its box',
    'CheckBoxSample': 'the box drawn in the note line, never filled',
}
GENERATED_NAME = re.compile(r'(Caption|StampCaption|Shape|Line|Ellipse)\d+$')
FIELD_OBJECT_NAME = re.compile(r'([A-Za-z0-9]+)(?:_(\d+|Filled))?$')


def check_plan_object_name(sheet, name):
    """Refuses a plan sheet object's name that names no plan field and is
    neither a declared sheet object nor a generated name."""
    if GENERATED_NAME.match(name) or name in SHEET_OBJECTS:
        return
    named = FIELD_OBJECT_NAME.match(name)
    if not named or named.group(1) not in PLAN_FIELDS:
        raise SystemExit('%s: the object %s names no plan field (%s) and is not in SHEET_OBJECTS'
                         % (sheet, name, os.path.relpath(PLAN_FIELD_LIST, HERE)))


# What the user calls each filled box, for the warning about a text that does
# not fit even at the smallest print size. Per-sheet entries (goal boxes,
# the 2022 test values) are set where the sheet is built.
LABELS = {
    'PatientNameOnSheet': '【患者氏名】', 'Doctor': '【医師氏名】', 'SecondDoctor': '【医師氏名】',
    'FirstOrContinuationWord': '【初回用・継続用】', 'ContinuationCount': '【回目】', 'EntryDateEra': '【記入日】', 'EntryDateYear': '【記入日】', 'EntryDateMonth': '【記入日】',
    'EntryDateDay': '【記入日】', 'BirthYear': '【生年月日】', 'BirthMonth': '【生年月日】', 'BirthDay': '【生年月日】', 'AgeOnSheet': '【年齢】',
    'BloodDrawMonth': '【採血日】', 'BloodDrawDay': '【採血日】',
    'GoalWeight': '【目標】体重', 'GoalBmi': '【目標】ＢＭＩ', 'GoalSystolic': '【目標】収縮期血圧', 'GoalDiastolic': '【目標】拡張期血圧',
    'GoalHbA1c': '【目標】HbA1c',
    'AlcoholItem': '【食事】節酒の種類・量', 'AlcoholTimesAWeek': '【食事】節酒の回数',
    'SnackItem': '【食事】間食の種類・量', 'SnackTimesAWeek': '【食事】間食の回数',
    'EatingWayText': '【食事】食べ方（その他）', 'EatingOutText': '【食事】外食の際の注意事項',
    'OtherDietText': '【食事】その他',
    'ExerciseKind': '【運動】運動処方の種類', 'ExerciseKindText': '【運動】運動処方の種類',
    'ExerciseTime': '【運動】運動処方の時間', 'ExerciseTimeText': '【運動】運動処方の時間',
    'ExerciseDays': '【運動】頻度（週）', 'ExercisePulse': '【運動】脈拍', 'ExerciseIntensityText': '【運動】強度',
    'DailyActivityText': '【運動】日常生活の活動量増加', 'ExerciseCautionText': '【運動】運動時の注意事項など',
    'OtherLifestyleText': '【その他】その他',
    'HoursAfterMeal': '【血液検査項目】血糖の時間', 'Glucose': '【血液検査項目】血糖', 'HbA1c': '【血液検査項目】HbA1c',
    'TotalCholesterol': '【血液検査項目】総コレステロール', 'Triglycerides': '【血液検査項目】中性脂肪',
    'HdlCholesterol': '【血液検査項目】HDLコレステロール', 'LdlCholesterol': '【血液検査項目】LDLコレステロール', 'OtherBloodTest': '【血液検査項目】その他',
    'OtherTest': '【その他】その他',
}

MINCHO_FONT = 'ＭＳ 明朝'
GOTHIC_FONT = 'ＭＳ Ｐゴシック'
VERTICAL_FONT = '@HGS明朝B'
CIRCLE_ROOM = 0.6       # space before and after a word that may be circled


def em(size):
    return size * PX


def text_width(text, size, gothic=False):
    table = GOTHIC if gothic else MINCHO
    units = 0
    for c in text:
        if ord(c) < 0x80:
            units += table.get(c, 600) / 1000
        elif 0xFF61 <= ord(c) <= 0xFF9F:
            units += 0.5
        else:
            units += 1
    return units * em(size)


CIRCLE_CLEARANCE = 0.4  # mm between a circled word's ink and the circle's outline
CIRCLE_OVERHANG = 0.4   # how far a circle may reach above and below its line


def ellipse_reach(w, size, eh, clearance=CIRCLE_CLEARANCE):
    """How far beyond each end of a word of width w an ellipse eh high must
    reach so that the outline clears the corners of the word's ink (the first
    and last glyphs) by CIRCLE_CLEARANCE in both directions. A long word in a
    flat ellipse needs the vertical clearance most: near its ends the outline
    runs almost level with the glyphs' tops and bottoms."""
    half_ink = 0.45 * em(size)       # half the height of the glyphs' ink
    b = eh / 2
    corner_y = min(half_ink + clearance, 0.95 * b)
    squeeze = (1 - (corner_y / b) ** 2) ** 0.5
    return max(0.9, (w / 2 + clearance) / squeeze - w / 2)


def circle_height(h, size):
    """The height of the ellipse around a word on a line h high: room for the
    clearance above and below the ink, reaching a little beyond the line."""
    return min(h + 2 * CIRCLE_OVERHANG, em(size) + 2.4)


# The snug fit of the lines whose circles must share the room between dense
# lines. It works from the ink of the sheets' faces: characters reach at
# most INK_HALF em above and below the middle of their line and INK_OVERHANG
# em beyond their advance (a voiced mark), leaving the corners of that box
# (INK_CORNER em) empty; a neighbouring punctuation mark
# leaves EMPTY_BEFORE em empty before its ink and EMPTY_AFTER em after it.
PEN = PX                  # the outline is drawn one pixel wide
INK_HALF = 0.47
INK_OVERHANG = 0.07
INK_CORNER = 0.12
CIRCLE_HEIGHT_LIMIT = 1.75  # em: where a line has more room, its circles stay as high as this
INSIDE_CLEARANCE = 0.28   # mm between a circled word's ink and the outline
OUTSIDE_CLEARANCE = 0.15  # mm between the outline and anything not circled
EMPTY_BEFORE = {'）': 0.09, '・': 0.43, '、': 0.06, '：': 0.45, ' ': 0.29}
EMPTY_AFTER = {'（': 0.08, '・': 0.42, '、': 0.7, '：': 0.42, ' ': 0.29}


def distance_inside(px, py, a, b):
    """The distance from the point (px, py) (first quadrant, inside) to the
    ellipse with half-axes a and b around the origin."""
    def d(t):
        return math.hypot(a * math.cos(t) - px, b * math.sin(t) - py)
    steps = 64
    best = min(range(steps + 1), key=lambda k: d(k * math.pi / 2 / steps))
    lo = max(0.0, (best - 1) * math.pi / 2 / steps)
    hi = min(math.pi / 2, (best + 1) * math.pi / 2 / steps)
    for _ in range(40):
        m1, m2 = lo + (hi - lo) / 3, hi - (hi - lo) / 3
        if d(m1) < d(m2):
            hi = m2
        else:
            lo = m1
    return d((lo + hi) / 2)


def snug_ellipse(w, size, yc, top, bottom):
    """The narrowest ellipse around a word of width w whose ink is centred on
    yc, within top and bottom (the nearest ink or rules above and below):
    its outline clears the ink by INSIDE_CLEARANCE and stays OUTSIDE_CLEARANCE
    inside the limits. The ink is taken as the word's box with its corners
    cut by INK_CORNER em (the first and last glyphs' strokes seldom fill
    their corners). Returns (half width, centre y, height)."""
    e = em(size)
    px, py, cut = w / 2 + INK_OVERHANG * e, INK_HALF * e, INK_CORNER * e
    need = INSIDE_CLEARANCE + PEN / 2
    best = None
    for k in range(41):
        cy = yc - 0.6 + 1.2 * k / 40
        b = min(min(cy - top, bottom - cy) - PEN / 2 - OUTSIDE_CLEARANCE, CIRCLE_HEIGHT_LIMIT * e / 2)
        corner_y = py + abs(cy - yc)
        if b <= corner_y + need:
            continue
        points = ((px, corner_y - cut), (px - cut, corner_y))
        lo, hi = px + need, px + need + 80
        for _ in range(30):
            a = (lo + hi) / 2
            if all((x / a) ** 2 + (y / b) ** 2 < 1 and distance_inside(x, y, a, b) >= need for x, y in points):
                hi = a
            else:
                lo = a
        if best is None or hi < best[0] - 1e-6:
            best = (hi, cy, 2 * b)
    if best is None:
        raise SystemExit('no room for a circle %.2f mm wide between %.2f and %.2f' % (w, top, bottom))
    return best


def ellipse_points(rect, count=360):
    x, y, w, h = rect
    return [(x + w / 2 + w / 2 * math.cos(2 * math.pi * k / count), y + h / 2 + h / 2 * math.sin(2 * math.pi * k / count))
            for k in range(count)]


def check_circles_apart(sheet):
    """Refuses a sheet on which two circles (drawn together when both options
    are chosen) come closer than OUTSIDE_CLEARANCE."""
    circles = [o for o in sheet.objects if o.get('kind') == 'ellipse']
    for i, first in enumerate(circles):
        for second in circles[i + 1:]:
            x1, y1, w1, h1 = first['rect']
            x2, y2, w2, h2 = second['rect']
            if x1 > x2 + w2 + 1 or x2 > x1 + w1 + 1 or y1 > y2 + h2 + 1 or y2 > y1 + h1 + 1:
                continue
            other = ellipse_points(second['rect'])
            gap = min(math.hypot(ax - bx, ay - by) for ax, ay in ellipse_points(first['rect']) for bx, by in other)
            if gap < PEN + OUTSIDE_CLEARANCE - 0.01:
                raise SystemExit('%s: the circles %s and %s come within %.2f mm' % (
                    sheet.name, first['name'], second['name'], gap - PEN))


def empty_beside(items, index, table, end):
    """The empty side (em) of the caption items[index] towards a circled
    word: its character at end (0: first, -1: last) looked up in table."""
    if 0 <= index < len(items) and isinstance(items[index], str):
        return table.get(items[index][end], 0.0)
    return 0.0


def band_limits(yc, band, eh):
    """Whether a circle eh high around the middle yc of its line would come
    nearer than OUTSIDE_CLEARANCE to the edges of its band."""
    return min(yc - band[0], band[1] - yc) - PEN / 2 - OUTSIDE_CLEARANCE < eh / 2


def room_beside(reach, size, empty):
    """The space between a circled word and a neighbour that leaves `empty`
    em free beside it: the circle's reach, its pen and the clearance, less
    the neighbour's empty side."""
    return max(0.0, reach + PEN / 2 + OUTSIDE_CLEARANCE - empty * em(size))


def fit(width):
    """The box width of a caption whose text is width mm wide: the two text
    gaps and room for the rounding of glyph sizes on low-resolution printers."""
    return width * 1.015 + 2 * GAP + 0.3


def r2(v):
    return round(v, 2)


class Sheet:
    """Collects the objects of one template; fixed objects are named in order."""

    def __init__(self, name, orientation='portrait', plan=False):
        self.name = name
        self.orientation = orientation
        # A plan sheet: its objects are named by plan field (check_plan_object_name).
        self.plan = plan
        self.objects = []
        self.names = set()
        # Circles fitted snugly between dense lines (see snug_ellipse); run()
        # is then given the band each line's circles may take.
        self.snug_circles = False
        self.counters = {'Caption': 0, 'Shape': 59, 'Line': 0, 'Ellipse': 0}
        self.reserved = set()
        self.labels = dict(LABELS)

    def reserve(self, names):
        self.reserved.update(names)

    def auto(self, prefix):
        while True:
            self.counters[prefix] += 1
            name = '%s%d' % (prefix, self.counters[prefix])
            if name not in self.names and name not in self.reserved:
                return name

    def add(self, obj):
        if obj['name'] in self.names:
            raise SystemExit('%s: duplicate name %s' % (self.name, obj['name']))
        if self.plan:
            check_plan_object_name(self.name, obj['name'])
        self.names.add(obj['name'])
        self.objects.append(obj)
        return obj

    # --- primitives -------------------------------------------------------
    def text(self, x, y, w, h, text='', name=None, size=13, bold=False, align=None, valign=None, frame=0,
             font=None, wrap=None, visible=None, fill=None, color=None, rotation=0, field=None):
        obj = {'name': name or self.auto('Caption'), 'rect': [r2(x), r2(y), r2(w), r2(h)]}
        if text:
            obj['text'] = text
        if size != 13:
            obj['size'] = size
        if bold:
            obj['bold'] = True
        if align:
            obj['align'] = align
        if valign:
            obj['valign'] = valign
        if frame:
            obj['frame'] = frame
        if font:
            obj['font'] = font
        if wrap is not None:
            obj['wrap'] = wrap
        if visible is not None:
            obj['visible'] = visible
        if fill:
            obj['fill'] = fill
        if color:
            obj['color'] = color
        if rotation:
            obj['rotation'] = rotation
        if field:
            obj['field'] = field
        return self.add(obj)

    def caption(self, x, y, text, size=13, h=5.0, name=None, bold=False, font=None, **kw):
        """A one-line caption whose box fits its text; x is the box's left edge."""
        w = fit(text_width(text, size, gothic=(font == GOTHIC_FONT)))
        return self.text(x, y, w, h, text, name=name, size=size, bold=bold, font=font, **kw)

    def value(self, name, x, y, w, h, size=14, align='center', valign=None, **kw):
        return self.text(x, y, w, h, '', name=name, size=size, bold=True, align=align, valign=valign, **kw)

    def check(self, name, x, y, size=3.5, checked=False):
        obj = {'name': name, 'kind': 'check', 'rect': [r2(x), r2(y), size, size]}
        if checked:
            obj['checked'] = True
        return self.add(obj)

    def ellipse(self, name, x, y, w, h, visible=False):
        obj = {'name': name, 'kind': 'ellipse', 'rect': [r2(x), r2(y), r2(w), r2(h)]}
        if not visible:
            obj['visible'] = False
        return self.add(obj)

    def rect(self, x, y, w, h, frame=1, name=None, fill=None):
        obj = {'name': name or self.auto('Shape'), 'kind': 'rect', 'rect': [r2(x), r2(y), r2(w), r2(h)]}
        if frame != 1:
            obj['frame'] = frame
        if fill:
            obj['fill'] = fill
        return self.add(obj)

    def hline(self, x1, x2, y, frame=1, name=None):
        return self.add({'name': name or self.auto('Line'), 'kind': 'line',
                         'rect': [r2(x1), r2(y), r2(x2 - x1), 0], **({'frame': frame} if frame != 1 else {})})

    def vline(self, x, y1, y2, frame=1, name=None):
        return self.add({'name': name or self.auto('Line'), 'kind': 'line',
                         'rect': [r2(x), r2(y1), 0, r2(y2 - y1)], **({'frame': frame} if frame != 1 else {})})

    def vertical_caption(self, x, y, w, h, text):
        return self.text(x, y, w, h, text, size=16, bold=True, font=VERTICAL_FONT, rotation=270, align='center')

    # --- a line of captions, circled words, check boxes and blanks ---------
    def run(self, x, y, h, items, size=13, vsize=14, band=None):
        """Lays out items from the glyph position x on a line of height h.

        items: 'text' (a caption), ('circle', name, 'text') (a caption with a
        hidden ellipse around it), ('blank', name, width) (an empty stretch,
        with a value object when name is set), ('check', name), ('gap', mm),
        ('at', x) (continue at the glyph position x). band: (top, bottom),
        the nearest ink or rules above and below that the circles must clear.
        Returns the glyph position after the last item.
        """
        cur = x
        for index, item in enumerate(items):
            if isinstance(item, str):
                w = text_width(item, size)
                self.text(cur - GAP, y, fit(w), h, item, size=size)
                cur += w
                continue
            kind = item[0]
            if kind == 'circle' and self.snug_circles:
                # The circle takes the room between the neighbouring lines and
                # as little as it needs beside the word, where a punctuation
                # mark's empty side counts as room.
                _, name, word = item
                w = text_width(word, size)
                yc = y + h / 2
                a, cy, eh = snug_ellipse(w, size, yc, *band)
                reach = a - w / 2
                cur += room_beside(reach, size, empty_beside(items, index - 1, EMPTY_AFTER, -1))
                self.text(cur - GAP, y, fit(w), h, word, size=size)
                self.ellipse(name, cur - reach, cy - eh / 2, w + 2 * reach, eh)
                cur += w + room_beside(reach, size, empty_beside(items, index + 1, EMPTY_BEFORE, 0))
            elif kind == 'circle':
                # A little room on both sides keeps the circle off the
                # neighbouring punctuation.
                _, name, word = item
                w = text_width(word, size)
                eh = circle_height(h, size)
                room = max(CIRCLE_ROOM, ellipse_reach(w, size, eh) + 0.25)
                reach = ellipse_reach(w, size, eh)
                cy = y + h / 2
                if band and band_limits(cy, band, eh):
                    # Near a rule, or between lines whose circles would
                    # meet, the circle is flatter, fitted to its band; the
                    # words keep their places unless it reaches further
                    # beside them than the rounder circle did.
                    a, cy, eh = snug_ellipse(w, size, cy, *band)
                    room += max(0.0, a - w / 2 - reach)
                    reach = a - w / 2
                cur += room
                self.text(cur - GAP, y, fit(w), h, word, size=size)
                self.ellipse(name, cur - reach, cy - eh / 2, w + 2 * reach, eh)
                cur += w + room
            elif kind == 'blank_to':
                # An empty stretch up to the glyph position given.
                _, name, end = item[:3]
                opts = item[3] if len(item) > 3 else {}
                self.value(name, cur, y, end - cur, h, size=opts.get('size', vsize), align=opts.get('align', 'center'))
                cur = end
            elif kind == 'blank':
                _, name, width = item[:3]
                opts = item[3] if len(item) > 3 else {}
                if name:
                    self.value(name, cur, y, width, h, size=opts.get('size', vsize), align=opts.get('align', 'center'))
                cur += width
            elif kind == 'check':
                self.check(item[1], cur, y + (h - 3.5) / 2)
                cur += 3.5 + 0.9
            elif kind == 'gap':
                cur += item[1]
            elif kind == 'at':
                cur = item[1]
            else:
                raise SystemExit('unknown item %r' % (item,))
        return cur

    def label_filled(self, objects):
        """Gives every filled text object (a text box without a fixed text)
        its label."""
        for obj in objects:
            filled = obj.get('kind', 'text') == 'text' and not obj.get('text') and not obj['name'].startswith(('Caption', 'StampCaption'))
            if not filled:
                continue
            if obj['name'] not in self.labels:
                raise SystemExit('%s: no label for the filled box %s' % (self.name, obj['name']))
            obj['label'] = self.labels[obj['name']]

    def write(self, extra=None):
        if self.plan:
            for name in self.labels:
                check_plan_object_name(self.name + ' (labels)', name)
        if not extra:
            self.label_filled(self.objects)
            check_circles_apart(self)
        doc = {'name': self.name,
               'page': {'size': 'A4', 'orientation': self.orientation, 'margins': [10, 10, 10, 10]},
               'defaults': {'font': MINCHO_FONT, 'size': 13}}
        if extra:
            doc.update(extra)
        else:
            doc['objects'] = self.objects
        path = os.path.join(OUT, self.name + '.json')
        with open(path, 'w', encoding='utf-8') as out:
            out.write(dump(doc))
        print('wrote', path, len(self.objects) if not extra else '', 'objects')


def dump(doc):
    """JSON with one object per line: readable and diff-friendly."""
    def objects_block(objects, indent):
        pad = ' ' * indent
        return '[\n' + ',\n'.join(pad + '  ' + json.dumps(o, ensure_ascii=False) for o in objects) + '\n' + pad + ']'

    lines = ['{']
    items = list(doc.items())
    for i, (key, value) in enumerate(items):
        comma = ',' if i + 1 < len(items) else ''
        if key == 'objects':
            lines.append('  "objects": ' + objects_block(value, 2) + comma)
        elif key == 'bands':
            bands = []
            for band in value:
                head = {k: v for k, v in band.items() if k != 'objects'}
                text = '    {' + ', '.join('%s: %s' % (json.dumps(k), json.dumps(v, ensure_ascii=False))
                                          for k, v in head.items())
                text += ', "objects": ' + objects_block(band['objects'], 4) + '}'
                bands.append(text)
            lines.append('  "bands": [\n' + ',\n'.join(bands) + '\n  ]' + comma)
        else:
            lines.append('  %s: %s%s' % (json.dumps(key), json.dumps(value, ensure_ascii=False), comma))
    lines.append('}')
    return '\n'.join(lines) + '\n'


# ---------------------------------------------------------------------------
# Shared pieces of the plan sheets
# ---------------------------------------------------------------------------

ERA_CIRCLE = 5.8         # diameter of the circle around an era's initial


def entry_date(s, x, gengo, kyy, kmm, kdd, y=0.5):
    """"（記入日：　　 　　年　　月　　日）" at x with the four date values."""
    s.caption(x, y, '（記入日：　　 　　年　　月　　日）', size=14, h=5.5)
    s.value('EntryDateEra', gengo, y, 9.0, 5.5, size=14, align='left')
    s.value('EntryDateYear', kyy, y, 8.0, 5.5, size=14, align='left', wrap=False)
    s.value('EntryDateMonth', kmm, y, 6.2, 5.5, size=14, align='left')
    s.value('EntryDateDay', kdd, y, 6.2, 5.5, size=14, align='left')


def patient_box(s, top=6.0):
    """Patient box (name, sex, birthday, age) and the main-disease box."""
    y1, y2 = top, top + 6.7
    s.rect(0.5, top, 109, 14)
    s.hline(0.5, 109.5, top + 6.7)
    s.caption(1.5, y1 + 0.6, '患者氏名：', size=14, h=5.5)
    s.value('PatientNameOnSheet', 28.5, y1 + 0.35, 54, 6.0, size=16, align='left', wrap=False)
    # "( 男・女 )" with a circle around each sex.
    x = 83 + GAP
    x = s.run(x, y1 + 0.6, 5.5, ['( ', ('circle', 'Sex_1', '男'), '・', ('circle', 'Sex_2', '女'), ' )'], size=14,
              band=(top + PEN / 2, y2 - PEN / 2))
    # Birthday: the era initials sit in the middle of their circles.
    yb = y2 + 0.9
    s.caption(1.5, yb, '生年月日：', size=14, h=5.5)
    eras = [('BirthEra_1', '明', 22.4), ('BirthEra_2', '大', 29.4), ('BirthEra_3', '昭', 37.0), ('BirthEra_4', '平', 44.7), ('BirthEra_5', '令', 52.8)]
    # 13 px keeps the initials and the dots between them apart at the
    # spacing of the circles; the circles leave the dots clear where the
    # initials stand closest (明・大, 7 mm apart).
    e13 = em(13)
    centres = []
    for name, letter, cx in eras:
        centre = cx + 3.25
        centres.append(centre)
        s.text(centre - e13 / 2 - GAP, yb, fit(e13), 5.5, letter, size=13)
        s.ellipse(name, centre - ERA_CIRCLE / 2, yb + 2.75 - ERA_CIRCLE / 2, ERA_CIRCLE, ERA_CIRCLE)
    for a, b in zip(centres, centres[1:]):
        mid = (a + b) / 2
        s.text(mid - e13 / 2 - GAP, yb, fit(e13), 5.5, '・', size=13)
    s.value('BirthYear', 59.9, yb, 6.0, 5.5, size=14, wrap=False)
    s.caption(65.9, yb, '年', size=14, h=5.5)
    s.value('BirthMonth', 70.4, yb, 5.8, 5.5, size=14, wrap=False)
    s.caption(76.0, yb, '月', size=14, h=5.5)
    s.value('BirthDay', 80.3, yb, 5.8, 5.5, size=14, wrap=False)
    s.caption(85.9, yb, '日生(', size=14, h=5.5)
    s.value('AgeOnSheet', 95.2, yb, 6.5, 5.5, size=14, wrap=False)
    s.caption(101.0, yb, '才)', size=14, h=5.5)

    # Main disease.
    s.rect(116.6, top, 73, 14)
    s.caption(117.5, top + 0.5, '主病：', size=14, h=5.5)
    yc = top + 7.2
    s.check('Diabetes', 119.0, yc, size=5)
    s.caption(124.4, yc - 0.25, '糖尿病', size=14, h=5.5)
    s.check('Hypertension', 139.5, yc, size=5)
    s.caption(144.9, yc - 0.25, '高血圧症', size=14, h=5.5)
    s.check('Dyslipidaemia', 163.5, yc, size=5)
    s.caption(168.9, yc - 0.25, '脂質異常症', size=14, h=5.5)


def aim_band(s, y):
    s.rect(0.5, y, 189.5, 5.5)
    s.caption(1.2, y, 'ねらい：検査結果を理解できること・自分の生活上の問題点を抽出し、目標を設定出来ること', size=14, h=5.5)


def goal_lines(s, y1, y2, bmi_caption):
    """Line 1: "【目 標】" with weight, BMI and blood pressure; line 2: HbA1c."""
    h = 5.0
    s.caption(9.3, y1, '【目 標】', h=h)
    s.run(26.0, y1, h, [('check', 'GoalWeight_Filled'), '体重:（', ('blank', 'GoalWeight', 13.0), 'kg）',
                        ('at', 64.0), ('check', 'GoalBmi_Filled'), bmi_caption, ('blank', 'GoalBmi', 12.0), '）',
                        ('at', 100.5), ('check', 'BloodPressureBox'), '収縮期／拡張期血圧:（',
                        ('blank', 'GoalSystolic', 10.0), '／', ('blank', 'GoalDiastolic', 10.0), 'mmHg）'])
    s.run(26.0, y2, h, [('check', 'GoalHbA1c_Filled'), 'HbA1ｃ:（', ('blank', 'GoalHbA1c', 12.0), '%）'])


def goal_box(s, caption_y, box_y, box_h, caption, name, caption_x=12.0, box_x=13.0):
    s.caption(caption_x, caption_y, caption, h=4.6)
    s.labels[name] = caption[:caption.index('】') + 1]
    s.text(box_x, box_y, 174, box_h, '', name=name, size=15, bold=True, align='left', valign='top', frame=1)


# Stamp grid: 5 columns of 13 mm, 7 rows. Captions StampCaption95-StampCaption113, shapes
# Shape12-Shape52 (the frame, 35 cells and 5 rules). right_column names the
# cells of the right-hand column from the header row down.
GRID_CAPTIONS = [
    # (row, column, text)
    (0, 0, '達成目標'), (0, 1, '状況'), (0, 3, '行動目標'),
    (1, 0, '糖尿'), (2, 0, '血圧'), (3, 0, '脂質'), (4, 0, '体重'), (5, 0, '計画'),
    (5, 1, '治療'), (5, 2, '検査'),
    (1, 3, '服薬'), (2, 3, '食事'), (3, 3, '運動'), (4, 3, '休養'), (5, 3, '嗜好'), (6, 3, '他'),
    (0, 2, ''), (0, 4, ''), (6, 0, ''),
]


def stamp_grid(s, gx, gy, right_column):
    cw, rh = 13.0, 45.8 / 7
    cell_names = []
    taken = set(right_column)
    free = iter(n for n in range(13, 53) if 'Shape%d' % n not in taken)
    s.add({'name': 'Shape12', 'kind': 'rect', 'rect': [gx, gy, 65, 45.8], 'frame': 2, 'fill': '#ffffff'})
    for row in range(7):
        for col in range(5):
            if col == 4:
                name = right_column[row]
            else:
                name = 'Shape%d' % next(free)
            cell_names.append(name)
            s.add({'name': name, 'kind': 'rect', 'rect': [r2(gx + col * cw), r2(gy + row * rh), cw, r2(rh)]})
    rules = [('h', gy + rh), ('v', gx + cw), ('v', gx + 3 * cw), ('v', gx + 4 * cw), ('h', gy + 5 * rh)]
    for kind, pos in rules:
        name = 'Shape%d' % next(free)
        if kind == 'h':
            s.add({'name': name, 'kind': 'line', 'rect': [gx, r2(pos), 65, 0], 'frame': 1.5})
        else:
            s.add({'name': name, 'kind': 'line', 'rect': [r2(pos), gy, 0, 45.8], 'frame': 1.5})
    for memo, (row, col, text) in zip(range(95, 114), GRID_CAPTIONS):
        s.text(gx + col * cw, gy + row * rh, cw, rh, text, name='StampCaption%d' % memo, size=11, align='center')


def guidance_block(s, top, first_visit):
    """"【重点を置く領域と指導項目】": 食事, 運動, たばこ, その他 (107 mm high)."""
    bottom = top + 107.0
    s.rect(0.5, top, 189.5, 107.0, frame=2)
    s.vline(8.5, top, bottom, frame=1)
    s.vertical_caption(0.5, top, 8, 107.0, '【重点を置く領域と指導項目】')
    s.vline(27.5, top, bottom)
    y_diet_end = top + 42.1
    y_ex_end = top + 74.9
    y_tab_end = top + 88.9
    for y in (y_diet_end, y_ex_end, y_tab_end):
        s.hline(8.5, 190.0, y)

    def category(name, label, y):
        s.check(name, 10.0, y + 1.25)
        s.caption(14.0, y, label, size=14, h=6.0)

    # 食事
    category('DietBox', '食事', top + 0.6)
    lines = 8 if not first_visit else 7
    pitch = 41.0 / lines
    h = min(5.5, pitch)
    ys = [top + 0.6 + i * pitch for i in range(lines)]
    if not first_visit:
        # Eight lines: the four without circles are set closer, so that the
        # four with circles have room for them (the last line stays).
        offsets = [0.0]
        for step in (4.6, 4.6, 4.6, 5.0):
            offsets.append(offsets[-1] + step)
        step = (ys[-1] - ys[0] - offsets[-1]) / 3
        offsets += [offsets[-1] + step * k for k in (1, 2, 3)]
        ys = [ys[0] + d for d in offsets]
    i = 0
    if not first_visit:
        s.run(29.0, ys[0], h, [('check', 'DietNoGuidance'), '今回は指導の必要なし'])
        i = 1
    right_ys = ys[i:i + 3]
    s.run(29.0, ys[i], h, [('check', 'DietAmount'), '食事摂取量を適正にする'])
    s.run(29.0, ys[i + 1], h, [('check', 'DietFibre'), '野菜・きのこ・海藻など食物繊維の摂取を増やす'])
    s.run(29.0, ys[i + 2], h, [('check', 'DietLessOil'), '油を使った料理（揚げ物や炒め物等）の摂取を減らす'])
    # The four lines with circles share the room between them, so that
    # circles chosen on neighbouring lines keep apart.
    centres = centres_of(ys, h)
    circled = {i + 3, i + 4, i + 5, i + 6}
    block = (top, y_diet_end)
    for box, label, k in (('Alcohol', '節酒:', i + 3), ('Snack', '間食:', i + 4)):
        # The fields of the line are named after its box: AlcoholLess,
        # AlcoholKindOrAmount, AlcoholItem, AlcoholTimesAWeek.
        s.run(29.0, ys[k], h, [('check', box), label + ' ', ('circle', box + 'Less', '減らす'), '（',
                               ('circle', box + 'KindOrAmount_1', '種類'), '・', ('circle', box + 'KindOrAmount_2', '量'),
                               '：',
                               # The typed kind or amount starts after the colon.
                               ('blank_to', box + 'Item', 117.0), 'を週', ('at', 130.0),
                               ('blank', box + 'TimesAWeek', 8.0), '回）'], band=lines_band(centres, k, block, circled))
    s.run(29.0, ys[i + 5], h, [('check', 'EatingWay'), '食べ方：（', ('circle', 'EatingWayChoice_1', 'ゆっくり食べる'), '・',
                               ('circle', 'EatingWayChoice_2', 'その他'), '（',
                               ('blank_to', 'EatingWayText', 179.0, {'align': 'left'}), '）'],
          band=lines_band(centres, i + 5, block, circled))
    s.run(29.0, ys[i + 6], h, [('check', 'MealTimes'), '食事時間：', ('circle', 'Breakfast', '朝食'), '・',
                               ('circle', 'Lunch', '昼食'), '・', ('circle', 'Dinner', '夕食'),
                               'を規則正しくとる'],
          band=lines_band(centres, i + 6, block, circled))
    s.run(121.0, right_ys[0], h, [('check', 'LessSalt'), '食塩調味料を控える'])
    s.run(121.0, right_ys[1], h, [('check', 'EatingOut'), '外食の際の注意事項（',
                                  ('blank', 'EatingOutText', 24.2, {'align': 'left'}), '）'])
    s.run(121.0, right_ys[2], h, [('check', 'OtherDiet'), 'その他（',
                                  ('blank', 'OtherDietText', 46.4, {'align': 'left'}), '）'])

    # 運動
    ex_top = y_diet_end
    category('ExerciseBox', '運動', ex_top + 0.6)
    lines = 6 if not first_visit else 5
    pitch = 31.6 / lines
    h = min(5.5, pitch)
    ys = [ex_top + 0.6 + k * pitch for k in range(lines)]
    if not first_visit:
        # Six lines: the three with circles get the room the others spare
        # (the first and the last line stay).
        wide = (ys[-1] - ys[0] - 4.7 - 4.95 - 4.45) / 2
        offsets = [0.0]
        for step in (4.7, wide, wide, 4.95, 4.45):
            offsets.append(offsets[-1] + step)
        ys = [ys[0] + d for d in offsets]
    i = 0
    if not first_visit:
        s.run(29.0, ys[0], h, [('check', 'ExerciseNoGuidance'), '今回は指導の必要なし'])
        i = 1
    # The three lines with circles share the room between them.
    centres = centres_of(ys, h)
    circled = {i, i + 1, i + 2}
    block = (ex_top, y_ex_end)

    def value_circle(name, value, x, y, k, default):
        """A circle around the value object `value` at x on line k, sized for
        its default word at the value size; a longer typed word shrinks.
        Returns the circle's layout width."""
        eh = min(h, 5.4)
        word = fit(text_width(default, 14))
        ew = word + 2 * ellipse_reach(word, 14, eh)
        s.value(value, x + (ew - word) / 2, y, word, h, size=14)
        band = lines_band(centres, k, block, circled)
        if band_limits(y + h / 2, band, eh):
            a, cy, eh = snug_ellipse(text_width(default, 14), 14, y + h / 2, *band)
            s.ellipse(name, x + ew / 2 - a, cy - eh / 2, 2 * a, eh)
        else:
            s.ellipse(name, x, y + (h - eh) / 2, ew, eh)
        return ew

    # The strength line keeps its full circles (its long word has no room to
    # spare); the circles of the line above stop short of them.
    strength_half = circle_height(h, 13) / 2 + PEN / 2
    strength_band = (centres[i + 2] - strength_half - OUTSIDE_CLEARANCE,
                     centres[i + 2] + strength_half + OUTSIDE_CLEARANCE)
    above_strength = lines_band(centres, i + 1, block, circled - {i + 2})
    above_strength = (above_strength[0], min(above_strength[1], centres[i + 2] - strength_half))

    y = ys[i]
    s.run(29.0, y, h, [('check', 'ExercisePrescription'), '運動処方：種類（'])
    # The circled choice: the default word at the value size fits inside the
    # ellipse with its ends clear of the outline; a longer typed word shrinks.
    kx = 33.4 + text_width('運動処方：種類（', 13)
    ew = value_circle('ExerciseKind_1', 'ExerciseKind', kx, y, i, 'ウォーキング')
    s.run(kx + ew + 0.5, y, h, [('blank', 'ExerciseKindText', 112.0 - ew, {'align': 'left'}), '）'])
    y = ys[i + 1]
    s.run(33.4, y, h, ['時間（'])
    tx = 33.4 + text_width('時間（', 13)
    ew = value_circle('ExerciseTime_1', 'ExerciseTime', tx, y, i + 1, '３０分以上')
    s.run(tx + ew + 0.5, y, h, [('blank', 'ExerciseTimeText', 30.0, {'align': 'left'}), '）、頻度（',
                            ('circle', 'ExerciseFrequency_1', 'ほぼ毎日'), '・', ('circle', 'ExerciseFrequency_2', '週'), ' ',
                            ('blank', 'ExerciseDays', 9.0), '日）'], band=above_strength)
    y = ys[i + 2]
    x = s.run(33.4, y, h, ['強度（', ('circle', 'ExerciseIntensity_1', '息がはずむが会話が可能な強さ'), ' or ',
                           ('circle', 'ExerciseIntensity_2', '脈拍'), ('blank', 'ExercisePulse', 10.0), '拍/分', ' or '],
              band=strength_band)
    # The typed strength takes the rest of the line: its "）" stands under the
    # others, however much room the circles take.
    close = 29.0 + 3.5 + 0.9 + text_width('日常生活の活動量増加（', 13) + 106.0
    s.run(x, y, h, [('blank', 'ExerciseIntensityText', close - x, {'align': 'left'}), '）'])
    s.run(29.0, ys[i + 3], h, [('check', 'DailyActivity'), '日常生活の活動量増加（',
                               ('blank', 'DailyActivityText', 106.0, {'align': 'left'}), '）'])
    s.run(29.0, ys[i + 4], h, [('check', 'ExerciseCaution'), '運動時の注意事項など（',
                               ('blank', 'ExerciseCautionText', 106.0, {'align': 'left'}), '）'])

    # たばこ
    category('SmokingBox', 'たばこ', y_ex_end + 0.6)
    yt = y_ex_end + 4.25
    s.run(29.0, yt, 5.5, [('check', 'NonSmoker'), '非喫煙者である', ('gap', 6.0),
                          ('check', 'QuitSmokingBenefit'), '禁煙・節煙の有効性', ('gap', 6.0),
                          ('check', 'QuitSmokingMethod'), '禁煙の実施方法等'])

    # その他
    category('OtherLifestyleBox', 'その他', y_tab_end + 0.6)
    ys = [y_tab_end + 0.5 + k * 5.8 for k in range(3)]
    s.run(29.0, ys[0], 5.5, [('check', 'Work'), '仕事', ('gap', 6.0), ('check', 'Leisure'), '余暇',
                             ('gap', 6.0), ('check', 'Sleep'), '睡眠の確保（ ',
                             ('circle', 'SleepQuality', '質'), '・', ('circle', 'SleepQuantity', '量'), ' ）',
                             ('gap', 6.0), ('check', 'WeightLoss'), '減量'],
          band=lines_band(centres_of(ys, 5.5), 0, (y_tab_end, bottom), {0, 1}))
    s.run(29.0, ys[1], 5.5, [('check', 'HomeMeasurement'), '家庭での計測（', ('circle', 'HomeSteps', '歩数'), '、',
                             ('circle', 'HomeWeight', '体重'), '、', ('circle', 'HomeBloodPressure', '血圧'), '、',
                             ('circle', 'HomeWaist', '腹囲等'), '）'],
          band=lines_band(centres_of(ys, 5.5), 1, (y_tab_end, bottom), {0, 1}))
    s.run(29.0, ys[2], 5.5, [('check', 'OtherLifestyle'), 'その他（', ('blank', 'OtherLifestyleText', 138.3, {'align': 'left'}),
                             '）'])


def tests_block(s, top):
    """"【検査】": blood tests and the "【その他】" box (47.7 mm high)."""
    s.rect(0.5, top, 189.5, 47.7, frame=2)
    s.vline(8.5, top, top + 47.7)
    s.vertical_caption(0.5, top, 8, 47.7, '【検査】')
    y0 = top + 0.6
    s.run(10.5, y0, 5.0, ['【血液検査項目】', '（採血日：　　　月　　　日）'])
    mx = 10.5 + text_width('【血液検査項目】（採血日：', 13)
    s.value('BloodDrawMonth', mx, y0, 3 * em(13), 5.0, size=14)
    s.value('BloodDrawDay', mx + 4 * em(13), y0, 3 * em(13), 5.0, size=14)
    h = 4.6
    ys = [top + 6.1 + k * 4.65 for k in range(4)]
    s.run(10.0, ys[0], h, [('check', 'GlucoseBox'), '血糖', ('gap', 2.0), ('check', 'Fasting'), '空腹時',
                           ('gap', 1.5), ('check', 'AnyTime'), '随時', ('gap', 1.5), ('check', 'AfterMeal'),
                           '食後', '（', ('blank', 'HoursAfterMeal', 7.5), '）時間', '（', ('blank', 'Glucose', 12.0), 'mg/dl）'])
    s.run(121.0, ys[0], h, [('check', 'HbA1cBox'), 'HbA1ｃ：', '（', ('blank', 'HbA1c', 12.0), '%）'])
    s.run(10.0, ys[1], h, [('check', 'TotalCholesterolBox'), '総コレステロール', '（', ('blank', 'TotalCholesterol', 14.0), 'mg/dl）'])
    s.run(92.0, ys[1], h, [('check', 'TriglyceridesBox'), '中性脂肪', '（', ('blank', 'Triglycerides', 14.0), 'mg/dl）'])
    s.run(10.0, ys[2], h, [('check', 'HdlCholesterolBox'), 'HDLコレステロール', '（', ('blank', 'HdlCholesterol', 14.0), 'mg/dl）'])
    s.run(92.0, ys[2], h, [('check', 'LdlCholesterolBox'), 'LDLコレステロール', '（', ('blank', 'LdlCholesterol', 14.0), 'mg/dl）'])
    s.run(10.0, ys[3], h, [('check', 'OtherBloodTestBox'), 'その他(', ('blank', 'OtherBloodTest', 150.0, {'align': 'left'}), ')'])
    s.caption(10.0, top + 24.7, '※血液検査結果を手交している場合は記載不要', h=4.6)
    # 【その他】
    bt = top + 30.6
    s.rect(9.5, bt, 178.5, 16.0)
    s.caption(10.0, bt + 0.3, '【その他】', h=5.0)
    s.run(12.0, bt + 5.4, 5.2, [('check', 'NutritionBox'), '栄養状態（', ('circle', 'Nutrition_1', '低栄養状態の恐れ'), '　　 ',
                                ('circle', 'Nutrition_2', '良好'), '　　', ('circle', 'Nutrition_3', '肥満'), ' ）'])
    s.run(12.0, bt + 10.6, 5.2, [('check', 'OtherTestBox'), 'その他（', ('blank', 'OtherTest', 150.0, {'align': 'left'}), '）'])


def note_line(s, y):
    s.caption(0.0, y, '※実施項目には、　にチェック、（　）内には具体的に記入', h=4.6)
    s.check('CheckBoxSample', 0.0 + GAP + 8 * em(13) + 0.0, y + 0.55)


def signatures(s, y, with_patient):
    if with_patient:
        s.rect(28.0, y, 75.0, 9.5)
        s.caption(28.3, y + 0.2, '患者署名', h=4.5)
    s.rect(105.0, y, 85.0, 9.5)
    s.caption(105.3, y + 0.2, '医師氏名', h=4.5)
    # The name ends 2.5 mm before the right frame; a long name shrinks to fit.
    s.value('Doctor', 126.0, y + 0.5, 61.5, 8.5, size=21, align='left', wrap=False)


def confirmation(s, y, box_name):
    s.check(box_name, 28.0, y + 0.5)
    s.text(32.4, y, 157.0, 4.4, '患者が療養計画書の内容について説明を受けた上で十分に理解したことを確認した。', name='ConfirmationText1')
    s.text(32.4, y + 4.4, 157.0, 4.4, '（なお、上記項目に担当医がチェックをした場合については患者氏名を省略しても差し支えない）',
           name='ConfirmationText2')


def plan_2024(kind):
    """kind: 'first' (2024 first visit), 'cont' (2024 continuation), '2026'."""
    names = {'first': 'plan2024_first', 'cont': 'plan2024_continuation', '2026': 'plan2026'}
    s = Sheet(names[kind], plan=True)

    s.reserve({'StampCaption%d' % n for n in range(95, 114)} | {'Shape%d' % n for n in range(12, 53)})

    # Heading.
    s.text(1.0, 0.0, 57.0, 6.0, '生活習慣病　療養計画書', size=19, bold=True)
    if kind == '2026':
        entry_date(s, 81.9, 100.4, 109.6, 122.4, 133.7)
        s.check('FirstPlan', 152.0, 1.0)
        s.caption(155.8, 0.5, '初回', size=14, h=5.5)
        s.check('ContinuedPlan', 170.0, 1.0)
        s.caption(173.8, 0.5, '継続', size=14, h=5.5)
    else:
        s.value('FirstOrContinuationWord', 59.0, 0.0, 22.0, 6.0, size=19, align='left')
        entry_date(s, 97.0, 115.5, 124.7, 137.5, 148.7)
        s.caption(164.0, 0.5, '（ 　 ）回目', size=14, h=5.5)
        s.value('ContinuationCount', 166.6, 0.5, 7.2, 5.5, size=14, wrap=False)

    patient_box(s)
    aim_band(s, 21.3)

    # Goals.
    goal_bottom = 90.8 if kind == 'first' else 97.5
    s.rect(0.5, 27.0, 189.5, goal_bottom - 27.0, frame=2)
    s.vline(8.5, 27.0, goal_bottom)
    s.vertical_caption(0.5, 27.0, 8, goal_bottom - 27.0, '【目標】')
    goal_lines(s, 27.8, 32.6, 'ＢＭＩ（' if kind == 'first' else 'ＢＭＩ:（')
    if kind == 'first':
        goal_box(s, 37.4, 42.0, 20.0, '【①達成目標】：患者と相談した目標', 'AchievementGoal')
        goal_box(s, 62.3, 67.0, 23.0, '【②行動目標】：患者と相談した目標', 'ActionGoal')
        stamp_grid(s, 90.0, 35.0, ['Shape46', 'Shape23', 'Shape27', 'Shape33', 'Shape42', 'Shape44', 'Shape47'])
    elif kind == 'cont':
        goal_box(s, 37.8, 42.5, 15.0, '【①目標の達成状況】', 'GoalStatus', box_x=13.7)
        goal_box(s, 57.9, 62.6, 12.0, '【②達成目標】：患者と相談した目標', 'AchievementGoal', box_x=13.7)
        goal_box(s, 76.0, 80.7, 16.0, '【③行動目標】：患者と相談した目標', 'ActionGoal', box_x=13.7)
        stamp_grid(s, 96.0, 38.0, ['Shape46', 'Shape25', 'Shape32', 'Shape39', 'Shape42', 'Shape44', 'Shape47'])
    else:
        goal_box(s, 37.0, 41.6, 12.0, '【①達成目標】：患者と相談した目標', 'AchievementGoal')
        goal_box(s, 53.1, 57.7, 16.0, '【②行動目標】：患者と相談した目標', 'ActionGoal')
        goal_box(s, 75.9, 80.5, 16.0, '【目標の達成状況】（継続の場合のみ）', 'GoalStatus')
        stamp_grid(s, 96.0, 38.0, ['Shape46', 'Shape25', 'Shape32', 'Shape39', 'Shape42', 'Shape44', 'Shape47'])

    shift = 0.0 if kind == 'first' else 6.9
    guidance_block(s, 90.6 + shift, first_visit=(kind != 'cont'))
    tests_block(s, 197.7 + shift)
    note_line(s, 246.5 + shift + (0.0 if kind == 'first' else 0.0))
    signatures(s, 251.4 + shift + (0.0 if kind == 'first' else 0.0), with_patient=(kind != '2026'))
    if kind == 'first':
        confirmation(s, 262.0, 'Confirmation')
    elif kind == 'cont':
        confirmation(s, 268.1, 'ExplanationConfirmed')
    s.write()


def banded(s, bands):
    """Writes a list template: bands = [(kind, height, objects)], each objects
    a slice of s.objects."""
    s.write({'bands': [{'band': kind, 'height': height, 'objects': objects} for kind, height, objects in bands]})


def patient_list():
    """"患者一覧": header, one 7 mm row per REP row, page number."""
    s = Sheet('patient_list')
    g = GOTHIC_FONT
    s.text(0.0, 0.0, 190.0, 7.0, '患者一覧', size=19, bold=True, align='center', font=g)
    s.text(150.0, 1.5, 23.8, 5.0, '[DATE]', align='right', font=g, wrap=False)
    s.text(174.0, 1.5, 16.0, 5.0, '[TIME]', font=g, wrap=False)
    columns = [(19.0, 21.8, 'カルテ番号'), (41.0, 38.5, '患者氏名'), (80.0, 39.5, '生年月日'), (120.0, 23.5, '性別'),
               (144.0, 46.0, '生活習慣病')]
    for x, w, title in columns:
        s.text(x, 8.5, w, 5.5, title, font=g)
    s.hline(0.0, 190.0, 14.5)
    header = s.objects
    s.objects = []
    for number, (x, w, _) in enumerate(columns, start=1):
        # The chart number column takes ten digits at 12 px.
        s.text(x, 0.0, w, 7.0, '', name='LINE%d' % number, font=g, wrap=False, field='LINE%d' % number,
               size=12 if number == 1 else 13)
    detail = s.objects
    s.objects = []
    s.text(0.0, 1.0, 190.0, 6.0, '[PAGE#]', align='center', font=g)
    footer = s.objects
    banded(s, [('pageHeader', 16.0, header), ('detail', 7.0, detail), ('pageFooter', 8.0, footer)])


def staff_box(s, top, bottom, name, block):
    """"担当者の氏名" box with "印" of a 2022 guidance sub-block."""
    s.rect(138.0, top + 0.6, 51.5, bottom - top - 1.2)
    s.caption(138.2, top + 0.7, '担当者の氏名', size=13, h=4.0)
    # The name sits below the caption, clear of the frame.
    vh = min(6.0, (bottom - 0.9) - (top + 4.8))
    s.value(name, 139.0, bottom - 0.9 - vh, 42.0, vh, size=15, wrap=False)
    s.caption(183.2, bottom - 0.9 - vh, '印', size=13, h=vh)
    s.labels[name] = '【%s】担当者の氏名' % block


def lines_band(centres, k, block=None, circled=()):
    """The band a circle on the line k of lines centred at centres may take:
    from the ink of the line above to the ink of the line below (filled
    values there at their 14 px), or the block's rule (top, bottom) for its
    first and last lines. Where the neighbouring line has circles too
    (circled: their line numbers), each line takes half the room between
    them, so that circles drawn on both lines keep apart."""
    reach = INK_HALF * em(14)
    top = centres[k - 1] + reach if k > 0 else block[0] + PX
    bottom = centres[k + 1] - reach if k + 1 < len(centres) else block[1] - PX
    if k - 1 in circled:
        top = max(top, (centres[k - 1] + centres[k]) / 2 - OUTSIDE_CLEARANCE / 2)
    if k + 1 in circled:
        bottom = min(bottom, (centres[k] + centres[k + 1]) / 2 + OUTSIDE_CLEARANCE / 2)
    return top, bottom


def centres_of(ys, h):
    return [y + h / 2 for y in ys]


GUIDANCE_2022_END = 137.5   # the 2022 guidance lines end before the staff boxes (138)


def plan_2022():
    s = Sheet('plan2022', plan=True)
    # Dense lines: each circle takes the room between the ink of the lines
    # above and below it (see lines_band) and no more beside its word.
    s.snug_circles = True
    s.labels.update({
        'Height': '【検査項目】身長', 'Weight': '【検査項目】体重（現在）', 'GoalWeight': '【検査項目】体重（目標）',
        'BmiFromHeightAndWeight': '【検査項目】ＢＭＩ', 'Waist': '【検査項目】腹囲（現在）', 'GoalWaist': '【検査項目】腹囲（目標）',
        'Systolic': '【検査項目】血圧（現在）', 'Diastolic': '【検査項目】血圧（現在）',
        'GoalSystolic': '【検査項目】血圧（目標）', 'GoalDiastolic': '【検査項目】血圧（目標）', 'OtherTest': '【検査項目】その他',
        'HbA1c': '【血液検査項目】HbA1c（現在）', 'GoalHbA1c': '【血液検査項目】HbA1c（目標）',
        'AchievementGoal': '【①達成目標】', 'ActionGoal': '【②行動目標】',
        'Problems': '【療養を行うにあたっての問題点】', 'OtherFacilities': '【他の施設の利用状況について】',
    })
    # Heading, patient and aim band as on the 2024 sheets.
    s.text(1.0, 0.0, 57.0, 6.0, '生活習慣病　療養計画書', size=19, bold=True)
    s.value('FirstOrContinuationWord', 59.0, 0.0, 22.0, 6.0, size=19, align='left')
    entry_date(s, 97.0, 115.5, 124.7, 137.5, 148.7)
    s.caption(164.0, 0.5, '（ 　 ）回目', size=14, h=5.5)
    s.value('ContinuationCount', 166.6, 0.5, 7.2, 5.5, size=14, wrap=False)
    patient_box(s)
    aim_band(s, 21.2)

    # 【検査・項目】 (27-77)
    top, bottom = 27.0, 77.0
    s.rect(0.5, top, 189.5, bottom - top, frame=2)
    s.vline(8.5, top, bottom)
    s.vline(95.5, top, bottom)
    s.vertical_caption(0.5, top, 8, bottom - top, '【検査・項目】')
    h = 4.9
    ys = [top + 0.4 + k * 4.95 for k in range(10)]
    s.caption(9.5, ys[0], '【検査項目】', h=h)
    s.run(10.0, ys[1], h, [('check', 'Height_Filled'), '身長', ('at', 30.0), '（', ('blank', 'Height', 12.0), 'cm）'])
    s.run(10.0, ys[2], h, [('check', 'WeightBox'), '体重', ('at', 30.0), '現在（', ('blank', 'Weight', 10.0), 'kg）',
                           '→目標（', ('blank', 'GoalWeight', 10.0), 'kg）'])
    s.run(10.0, ys[3], h, [('check', 'BmiBox'), 'ＢＭＩ', ('at', 30.0), '（', ('blank', 'BmiFromHeightAndWeight', 12.0), '）'])
    s.run(10.0, ys[4], h, [('check', 'WaistBox'), '腹囲', ('at', 30.0), '現在（', ('blank', 'Waist', 10.0), 'cm）',
                           '→目標（', ('blank', 'GoalWaist', 10.0), 'cm）'])
    # The wider circles need the bracket a millimetre left of the others'.
    end = s.run(10.0, ys[5], h, [('check', 'NutritionBox'), '栄養状態', ('at', 29.0), '（',
                                 ('circle', 'Nutrition_1', '低栄養状態の恐れ'), '・', ('circle', 'Nutrition_2', '良好'), '・',
                                 ('circle', 'Nutrition_3', '肥満'), '）'], band=lines_band(centres_of(ys, h), 5))
    if end > 95.45:
        raise SystemExit('plan2022: 栄養状態 runs into the column rule (%.2f)' % end)
    # Value boxes wide enough for three full-width digits or a range such
    # as 100-120 at the smallest size of a one-line box.
    s.run(10.0, ys[6], h, [('check', 'BloodPressureBox'), '収縮期／拡張期血圧', ('at', 46.0), '現在（',
                           ('blank', 'Systolic', 10.0), '／', ('blank', 'Diastolic', 10.0), 'mmHg）'])
    s.run(46.0, ys[7], h, ['目標（', ('blank', 'GoalSystolic', 10.0), '／', ('blank', 'GoalDiastolic', 10.0), 'mmHg）'])
    s.run(10.0, ys[8], h, [('check', 'ExerciseEcg'), '運動負荷心電図'])
    s.run(10.0, ys[9], h, [('check', 'OtherTest_Filled'), 'その他（', ('blank', 'OtherTest', 60.0, {'align': 'left'}), '）'])

    x0 = 97.0
    s.run(x0, ys[0], h, ['【血液検査項目】', '（採血日：　　　月　　　日）'])
    mx = x0 + text_width('【血液検査項目】（採血日：', 13)
    s.value('BloodDrawMonth', mx, ys[0], 3 * em(13), h, size=14)
    s.value('BloodDrawDay', mx + 4 * em(13), ys[0], 3 * em(13), h, size=14)
    s.run(x0, ys[1], h, [('check', 'GlucoseBox'), '血糖', ('at', 125.0), '（', ('blank', 'Glucose', 12.0), 'mg/dl）'])
    s.run(x0 + 4.4, ys[2], h, [('check', 'Fasting'), '空腹時', ('gap', 1.5), ('check', 'AnyTime'), '随時',
                               ('gap', 1.5), ('check', 'AfterMeal'), '食後', '（', ('blank', 'HoursAfterMeal', 7.5), '）時間'])
    s.run(x0, ys[3], h, [('check', 'HbA1c_Filled'), 'HbA1ｃ', ('at', 125.0), '現在（', ('blank', 'HbA1c', 12.5), '%）',
                         '→目標（', ('blank', 'GoalHbA1c', 12.5), '%）'])
    for k, (box, label, name) in enumerate((('TotalCholesterol_Filled', '総コレステロール', 'TotalCholesterol'),
                                            ('Triglycerides_Filled', '中性脂肪', 'Triglycerides'),
                                            ('HdlCholesterol_Filled', 'HDLコレステロール', 'HdlCholesterol'),
                                            ('LdlCholesterol_Filled', 'LDLコレステロール', 'LdlCholesterol'))):
        s.run(x0, ys[4 + k], h, [('check', box), label, ('at', 140.0), '（', ('blank', name, 14.0), 'mg/dl）'])
    s.run(x0, ys[8], h, [('check', 'OtherBloodTest_Filled'), 'その他（', ('blank', 'OtherBloodTest', 70.0, {'align': 'left'}), '）'])

    # 【問　診】 and the goals (box 182 x 36 at x 8, y 77).
    s.rect(8.0, 77.0, 182.0, 36.0, frame=2)
    s.run(9.5, 77.6, 4.8, ['【問　診】', ('gap', 2.0), ('check', 'InterviewDiet'), '食事の状況', ('gap', 3.0),
                           ('check', 'InterviewExercise'), '運動の状況', ('gap', 3.0), ('check', 'InterviewSmoking'), 'たばこ',
                           ('gap', 3.0), ('check', 'InterviewDental'), '歯科の受診状況', ('gap', 3.0),
                           ('check', 'InterviewOtherLife'), 'その他の生活'])
    s.caption(9.5, 82.3, '【①達成目標】：患者と相談した目標', h=4.0)
    s.text(10.0, 86.35, 178.0, 9.15, '', name='AchievementGoal', size=14, bold=True, align='left', valign='top', frame=1)
    s.caption(9.5, 95.55, '【②行動目標】：患者と相談した目標', h=4.0)
    s.text(10.0, 99.6, 127.0, 12.7, '', name='ActionGoal', size=14, bold=True, align='left', valign='top', frame=1)
    s.rect(139.0, 99.6, 50.0, 12.7)
    s.caption(139.2, 99.8, '医師氏名', h=4.0)
    # The name takes the whole width below the caption, so that a long name
    # is not shrunk more than it must.
    s.value('Doctor', 140.0, 105.6, 42.5, 6.0, size=16, wrap=False)
    s.caption(182.8, 105.6, '印', size=13, h=6.0)

    # 【重点を置く領域と指導項目】 (112.8-214)
    top, bottom = 112.8, 214.0
    s.rect(0.5, top, 189.5, bottom - top, frame=2)
    s.vline(8.5, top, bottom)
    s.vline(27.5, top, bottom)
    s.vertical_caption(0.5, top, 8, bottom - top, '【重点を置く領域と指導項目】')
    ends = [152.8, 182.0, 196.0]
    for y in ends:
        s.hline(8.5, 190.0, y)

    def category(name, label, y):
        s.check(name, 10.0, y + 1.25)
        s.caption(14.0, y, label, size=14, h=6.0)

    # 食事
    category('DietBox', '食事', top + 0.6)
    # The four lines with circles (3 to 6) are set wider apart than the others,
    # each taking half the room between them for its circles.
    h = 4.8
    centres = [top + 0.5 + h / 2]
    for pitch in (4.2, 4.2, 4.6, 5.69, 5.69, 5.69, 4.5):
        centres.append(centres[-1] + pitch)
    ys = [c - h / 2 for c in centres]
    meal_circles = {3, 4, 5, 6}
    s.run(29.0, ys[0], h, [('check', 'DietAmount'), '食事摂取量を適正にする', ('at', 85.0),
                           ('check', 'LessSalt'), '食塩調味料を控える'])
    s.run(29.0, ys[1], h, [('check', 'DietFibre'), '野菜・きのこ・海藻など食物繊維の摂取を増やす'])
    s.run(29.0, ys[2], h, [('check', 'DietLessOil'), '油を使った料理（揚げ物や炒め物等）の摂取を減らす'])
    guidance_lines = []
    for k, box, label in ((3, 'Alcohol', '節酒：'), (4, 'Snack', '間食：')):
        guidance_lines.append(s.run(
            29.0, ys[k], h, [('check', box), label + '減らす（', ('circle', box + 'KindOrAmount_1', '種類'),
                             '・', ('circle', box + 'KindOrAmount_2', '量'), '：', ('blank', box + 'Item', 28.0), 'を週',
                             ('blank', box + 'TimesAWeek', 7.0), '回）'], band=lines_band(centres, k, circled=meal_circles)))
    # The typed way of eating takes the rest of its line.
    close = GUIDANCE_2022_END - em(13)
    guidance_lines.append(s.run(
        29.0, ys[5], h, [('check', 'EatingWay'), '食べ方：（', ('circle', 'EatingWayChoice_1', 'ゆっくり食べる'), '・',
                         ('circle', 'EatingWayChoice_2', 'その他'), '（',
                         ('blank_to', 'EatingWayText', close, {'align': 'left'}), '）'],
        band=lines_band(centres, 5, circled=meal_circles)))
    guidance_lines.append(s.run(
        29.0, ys[6], h, [('check', 'MealTimes'), '食事時間：', ('circle', 'Breakfast', '朝食'), '・',
                         ('circle', 'Lunch', '昼食'), '・', ('circle', 'Dinner', '夕食'), 'を規則正しくとる'],
        band=lines_band(centres, 6, circled=meal_circles)))
    s.run(29.0, ys[7], h, [('check', 'EatingOutText_Filled'), '外食の際の注意事項（',
                           ('blank', 'EatingOutText', 22.0, {'align': 'left'}), '）', ('at', 96.0),
                           ('check', 'OtherDiet'), 'その他（', ('blank', 'OtherDietText', 20.0, {'align': 'left'}),
                           '）'])
    staff_box(s, top, ends[0], 'DietStaff', '食事')

    # 運動
    ex = ends[0]
    category('ExerciseBox', '運動', ex + 0.6)
    # The four lines with circles start clear of the rule above and leave
    # the long strength the most room, so that circles on neighbouring lines
    # keep apart; the two lines without circles below them are set closer.
    # The pulse goes to the line below the long strength, with the typed
    # strength after it.
    h = 4.8
    h_rest = 4.3
    centres = [ex + 3.25]
    for pitch in (4.85, 5.3, 5.05, 4.45, h_rest):
        centres.append(centres[-1] + pitch)
    ys = [c - h / 2 for c in centres[:4]] + [c - h_rest / 2 for c in centres[4:]]
    block = (ex, ends[1])
    guidance_lines.append(s.run(
        29.0, ys[0], h, [('check', 'ExercisePrescription'), '運動処方：種類（', ('circle', 'ExerciseKind_1', 'ウォーキング'), '・',
                         ('blank_to', 'ExerciseKindText', close, {'align': 'left'}), '）'], band=lines_band(centres, 0, block)))
    guidance_lines.append(s.run(
        33.4, ys[1], h, ['時間（', ('circle', 'ExerciseTime_1', '３０分以上'), '・', ('blank', 'ExerciseTimeText', 12.2),
                         '）、頻度（', ('circle', 'ExerciseFrequency_1', 'ほぼ毎日'), '・週 ', ('blank', 'ExerciseDays', 4.8),
                         '日）'], band=lines_band(centres, 1)))
    # The long strength's circle is kept flatter (5.3 mm) and wider, so that
    # the circles on the lines above and below it keep clear of it.
    flat = 5.3 / 2 + PEN / 2 + OUTSIDE_CLEARANCE
    guidance_lines.append(s.run(33.4, ys[2], h, ['強度（', ('circle', 'ExerciseIntensity_1', '息がはずむが会話が可能な強さ')],
                                band=(centres[2] - flat, centres[2] + flat)))
    guidance_lines.append(s.run(
        33.4 + text_width('強度（', 13), ys[3], h,
        [' or ', ('circle', 'ExerciseIntensity_2', '脈拍'), ('blank', 'ExercisePulse', 10.0), '拍/分', ' or ',
         ('blank_to', 'ExerciseIntensityText', close, {'align': 'left'}), '）'], band=lines_band(centres, 3)))
    s.run(29.0, ys[4], h_rest, [('check', 'DailyActivityText_Filled'), '日常生活の活動量増加（例：１日１万歩・',
                                ('blank', 'DailyActivityText', 34.0, {'align': 'left'}), '）'])
    s.run(29.0, ys[5], h_rest, [('check', 'ExerciseCautionText_Filled'), '運動時の注意事項など（',
                                ('blank', 'ExerciseCautionText', 60.0, {'align': 'left'}), '）'])
    staff_box(s, ex, ends[1], 'ExerciseStaff', '運動')

    # たばこ
    category('SmokingBox', 'たばこ', ends[1] + 0.6)
    s.run(29.0, ends[1] + 4.25, 5.5, [('check', 'NonSmoker'), '非喫煙者である', ('gap', 3.0),
                                      ('check', 'QuitSmokingBenefit'), '禁煙・節煙の有効性', ('gap', 3.0),
                                      ('check', 'QuitSmokingMethod'), '禁煙の実施方法等'])
    staff_box(s, ends[1], ends[2], 'SmokingStaff', 'たばこ')

    # その他
    category('OtherLifestyleBox', 'その他', ends[2] + 0.6)
    ys = [ends[2] + 0.4 + k * 5.8 for k in range(3)]
    other_circles = {0, 1}
    block = (ends[2], bottom)
    guidance_lines.append(s.run(
        29.0, ys[0], 5.5, [('check', 'Work'), '仕事', ('gap', 3.0), ('check', 'Leisure'), '余暇',
                           ('gap', 3.0), ('check', 'Sleep'), '睡眠の確保（', ('circle', 'SleepQuality', '質'), '・',
                           ('circle', 'SleepQuantity', '量'), '）', ('gap', 3.0), ('check', 'WeightLoss'), '減量'],
        band=lines_band(centres_of(ys, 5.5), 0, block, other_circles)))
    guidance_lines.append(s.run(
        29.0, ys[1], 5.5, [('check', 'HomeMeasurement'), '家庭での計測（', ('circle', 'HomeSteps', '歩数'), '、',
                           ('circle', 'HomeWeight', '体重'), '、', ('circle', 'HomeBloodPressure', '血圧'), '、',
                           ('circle', 'HomeWaist', '腹囲等'), '）'], band=lines_band(centres_of(ys, 5.5), 1, block, other_circles)))
    for end in guidance_lines:
        if end > GUIDANCE_2022_END + 0.01:
            raise SystemExit('plan2022: guidance line %d runs into the staff box (%.2f)' % (guidance_lines.index(end), end))
    s.run(29.0, ys[2], 5.5, [('check', 'OtherLifestyleText_Filled'), 'その他（', ('blank', 'OtherLifestyleText', 86.0, {'align': 'left'}),
                             '）'])
    staff_box(s, ends[2], bottom, 'OtherLifestyleStaff', 'その他')

    # 【服薬指導】 (214-225)
    s.rect(0.5, 214.0, 189.5, 11.0, frame=2)
    s.vline(27.5, 214.0, 225.0)
    s.caption(2.0, 216.8, '【服薬指導】', h=5.0)
    s.run(29.0, 216.8, 5.0, [('check', 'NoPrescription'), '処方なし', ('gap', 6.0), ('check', 'MedicineExplained'),
                             '薬の説明'])
    staff_box(s, 214.0, 225.0, 'MedicationStaff', '服薬指導')

    # Further items (225-262): label column 56 mm, value column.
    rows = [(225.0, 234.0), (234.0, 243.0), (243.0, 248.0), (248.0, 253.0), (253.0, 262.0)]
    s.rect(0.5, 225.0, 189.5, 37.0, frame=2)
    s.vline(56.5, 225.0, 262.0)
    for _, y in rows[:-1]:
        s.hline(0.5, 190.0, y)
    # The label column is too narrow for the first label on one line at
    # the captions' size: it takes two lines.
    s.caption(1.0, 225.5, '【療養を行うにあたっての', h=4.0)
    s.caption(1.0, 229.5, '問題点】', h=4.0)
    s.text(57.0, 225.3, 132.5, 8.5, '', name='Problems', size=14, bold=True, align='left', valign='top')
    s.caption(1.0, 236.5, '【他の施設の利用状況について】', h=4.0)
    s.text(57.0, 234.3, 132.5, 8.5, '', name='OtherFacilities', size=14, bold=True, align='left', valign='top')

    def yes_no(question, y, h):
        s.run(60.0, y, h, [('check', question + 'Yes'), '有', ('gap', 8.0), ('check', question + 'No'),
                           '無'])

    s.caption(1.0, 243.5, '【特定健康診査の受診の有無】', h=4.0)
    yes_no('HealthCheck', 243.2, 4.6)
    s.caption(1.0, 248.5, '【特定保健指導の利用の有無】', h=4.0)
    yes_no('HealthGuidance', 248.2, 4.6)
    # Two lines in the 9 mm row, the second clear of the block's 2 px frame.
    s.caption(1.0, 253.4, '【保険者からの情報提供の求め', h=4.0)
    s.caption(1.0, 257.45, 'に対する協力の同意】', h=4.0)
    yes_no('Consent', 255.2, 4.6)

    s.rect(105.0, 263.0, 84.5, 9.5)
    s.caption(105.3, 263.2, '医師氏名', h=4.5)
    s.value('SecondDoctor', 135.0, 265.7, 45.0, 6.0, size=16, wrap=False)
    s.caption(182.8, 265.7, '印', size=13, h=6.0)
    s.write()


BLUE = '#2b4f93'

# Columns of the simulation list: (x, width, title lines, group title, alignment).
SIMULATION_COLUMNS = [
    (0.7, 21.0, 'カルテ番号', None, 'center'),
    (21.7, 29.0, '患者氏名', None, 'center'),
    (50.7, 17.0, '公費\n番号', None, 'center'),
    (67.7, 13.0, '負担\n割合', None, 'center'),
    (80.7, 21.0, '対象疾患', None, 'center'),
    (101.7, 20.0, '生活習慣病\n管理料(点)', None, 'right'),
    (121.7, 19.0, 'データ提供\n評価（点）', None, 'right'),
    (140.7, 22.0, '医学管理料等', '包括対象（点）', 'right'),
    (162.7, 16.0, '注射', '包括対象（点）', 'right'),
    (178.7, 17.0, '検査等', '包括対象（点）', 'right'),
    (195.7, 17.0, '現在', '総点数', 'right'),
    (212.7, 17.0, '包括', '総点数', 'right'),
    (229.7, 16.3, '総額', '差額（円）', 'right'),
    (246.0, 31.0, '負担', '差額（円）', 'right'),
]


def simulation_list():
    """"生活習慣病管理料置換えシミュレーション": A4 landscape, one 6 mm row per REP row."""
    s = Sheet('simulation_list', orientation='landscape')
    g = GOTHIC_FONT
    white = '#ffffff'
    s.text(0.0, 0.0, 277.0, 5.0, '生活習慣病管理料置換えシミュレーション', size=16, bold=True, font=g)
    s.text(0.0, 8.0, 22.0, 5.0, '対象年月：', font=g)
    s.text(22.0, 8.0, 100.0, 5.0, '', name='M1', font=g, bold=True)
    # Counts: two rows, captions in blue boxes, values M2/M4 left, M3/M5 right (wide).
    for row, caption in enumerate(('総レセプト件数：', '算定済件数：')):
        y = 13.0 + row * 6.0
        s.text(0.0, y, 40.0, 6.0, caption, font=g, fill=BLUE, color=white, bold=True, frame=1)
        s.text(40.0, y, 45.0, 6.0, '', name='M%d' % (2 + 2 * row), font=g, align='right', frame=1)
        s.text(90.0, y, 40.0, 6.0, caption, font=g, fill=BLUE, color=white, bold=True, frame=1)
        s.text(130.0, y, 147.0, 6.0, '', name='M%d' % (3 + 2 * row), font=g, frame=1)
    for row, caption in enumerate(('対象件数（患者レセプト数）', '差額合計（対象レセプト全体）', '差額合計（プラスレセプトのみ）')):
        y = 26.0 + row * 6.0
        s.text(0.0, y, 75.0, 6.0, caption, font=g, fill=BLUE, color=white, bold=True, frame=1)
        s.text(75.0, y, 202.0, 6.0, '', name='M%d' % (6 + row), font=g, frame=1)
    s.text(0.0, 44.7, 277.0, 5.0, '', name='M9', font=g)
    # Column titles.
    top, mid, bottom = 53.0, 59.5, 66.0
    groups = {}
    for x, w, title, group, _ in SIMULATION_COLUMNS:
        if group:
            groups.setdefault(group, [x, x + w])[1] = x + w
            s.text(x, mid, w, bottom - mid, title, font=g, fill=BLUE, color=white, align='center', frame=1, size=12)
        else:
            s.text(x, top, w, bottom - top, title, font=g, fill=BLUE, color=white, align='center', frame=1, size=12)
    for group, (x1, x2) in groups.items():
        s.text(x1, top, x2 - x1, mid - top, group, font=g, fill=BLUE, color=white, align='center', frame=1, size=12)
    header = s.objects
    s.objects = []
    for number, (x, w, _, _, align) in enumerate(SIMULATION_COLUMNS, start=1):
        s.text(x, 0.0, w, 6.0, '', name='LINE%d' % number, font=g, wrap=False, align=align, field='LINE%d' % number,
               size=12 if number == 1 else 13)
    s.hline(0.7, 277.0, 6.0, frame=0.5)
    detail = s.objects
    s.objects = []
    s.text(0.0, 1.0, 277.0, 6.0, '[PAGE#]', align='center', font=g)
    footer = s.objects
    banded(s, [('pageHeader', 67.0, header), ('detail', 6.0, detail), ('pageFooter', 8.0, footer)])


def simulation_year():
    """"年間集計": A4 landscape. The title and the two lines of conditions; the
    table and the chart are made by the fill step (SimulationYearPrint) from
    the hidden patterns: a header cell, the cells of a month, of a month not
    imported and of the totals, placed in columns as wide as their texts, and
    the bar chart below the table."""
    s = Sheet('simulation_year', orientation='landscape')
    g = GOTHIC_FONT
    s.labels.update({'Conditions': '期間', 'Patients': '対象患者数', 'HeaderCell': '見出し',
                     'MonthCell': '月', 'MissingCell': '取込なしの月', 'TotalsCell': '合計'})
    s.text(0.0, 0.0, 277.0, 8.0, '生活習慣病管理料置換えシミュレーション　年間集計', name='Title', size=18.67,
           bold=True, font=g, wrap=False)
    s.text(0.0, 9.0, 277.0, 5.0, '', name='Conditions', size=12, font=g, wrap=False)
    s.text(0.0, 14.0, 277.0, 5.0, '', name='Patients', size=12, font=g, wrap=False)
    # Cell patterns at the table's top (21 mm); 7.5 pt type, hairline frames.
    cell = dict(size=10, font=g, frame=0.5, visible=False)
    s.text(0.0, 21.0, 20.0, 9.0, '', name='HeaderCell', bold=True, align='center', fill='#2f5597',
           color='#ffffff', **cell)
    s.text(0.0, 30.0, 20.0, 6.0, '', name='MonthCell', wrap=False, **cell)
    s.text(0.0, 36.0, 20.0, 6.0, '', name='MissingCell', wrap=False, color='#a0a0a4', **cell)
    s.text(0.0, 42.0, 20.0, 6.0, '', name='TotalsCell', wrap=False, bold=True, fill='#e8eef8', **cell)
    s.add({'name': 'Chart', 'kind': 'chart', 'rect': [0.0, 112.0, 277.0, 78.0], 'size': 11, 'font': g,
           'frame': 0.5})
    s.write()


if __name__ == '__main__':
    if len(sys.argv) > 1:
        OUT = sys.argv[1]
    simulation_year()
    simulation_list()
    plan_2022()
    patient_list()
    plan_2024('first')
    plan_2024('cont')
    plan_2024('2026')
