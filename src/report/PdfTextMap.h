#pragma once

#include <QByteArray>

namespace tesmarin {

// Qt's PDF writer tells a reader which character each glyph stands for (the
// ToUnicode map of every embedded font) by the first code point that the font
// maps to the glyph. The IPAex faces map the Kangxi and CJK radicals to the
// glyphs of the ideographs they look like, and the radicals come first, so a
// reader would copy "生" as the radical "⽣" and could not find the word it
// searches for. This rewrites those entries to the ideographs, in place: the
// code points are the same length, so no offset of the file changes.
// Returns the number of entries changed.
int fixRadicalsInToUnicodeMaps(QByteArray& pdf);

} // namespace tesmarin
