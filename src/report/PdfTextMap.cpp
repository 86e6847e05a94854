/*
 * Rewrites, inside a PDF held in memory, the destination code points of ToUnicode CMaps that fall
 * in the radical blocks. A table built once from the two report faces pairs each radical with the
 * first ideograph that the same face draws with the same glyph. Kangxi radicals still unpaired
 * after both faces fall back to their NFKC form. fixRadicalsInToUnicodeMaps walks each
 * begincmap…endcmap section line by line and passes the destination part of each bfrange or bfchar
 * line to rewriteCodes, which replaces four-digit hex codes in place.
 */
#include "report/PdfTextMap.h"

#include "report/ReportFonts.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>

namespace tesmarin {

namespace {

constexpr char32_t kRadicalsFirst = 0x2E80; // CJK Radicals Supplement
constexpr char32_t kRadicalsLast = 0x2FDF;  // end of the Kangxi Radicals

bool isRadical(char32_t code) {
    return code >= kRadicalsFirst && code <= kRadicalsLast;
}

// For the radicals of a face: the ideograph drawn with the same glyph.
void addFace(const QString& family, QHash<char32_t, char32_t>& table) {
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    if (!raw.isValid())
        return;
    // A code that does not map to exactly one glyph gives 0, which is never stored or matched.
    auto glyphOf = [&raw](char32_t code) -> quint32 {
        const QString text = QString::fromUcs4(&code, 1);
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        return glyphs.size() == 1 ? glyphs.first() : 0;
    };
    // Keyed by glyph, so when two radicals share a glyph the later one replaces the earlier;
    // radicals already paired by an earlier face are left out, so the first face keeps priority.
    QHash<quint32, char32_t> radicalGlyphs;
    for (char32_t code = kRadicalsFirst; code <= kRadicalsLast; ++code) {
        const quint32 glyph = glyphOf(code);
        if (glyph != 0 && !table.contains(code))
            radicalGlyphs.insert(glyph, code);
    }
    // Scans the CJK Unified Ideographs block upward, so each radical gets the lowest ideograph
    // with its glyph; erasing a match stops later ideographs from overriding it, and the loop ends
    // early once every glyph is matched.
    for (char32_t code = 0x4E00; code <= 0x9FFF && !radicalGlyphs.isEmpty(); ++code) {
        const auto found = radicalGlyphs.constFind(glyphOf(code));
        if (found == radicalGlyphs.constEnd())
            continue;
        table.insert(found.value(), code);
        radicalGlyphs.erase(found);
    }
}

const QHash<char32_t, char32_t>& radicalTable() {
    // Built once on first use and shared by every call; the mincho face is read before the gothic
    // face.
    static const QHash<char32_t, char32_t> table = [] {
        QHash<char32_t, char32_t> result;
        const ReportFontFamilies& families = reportFontFamilies();
        addFace(families.mincho, result);
        addFace(families.gothic, result);
        // The Kangxi radicals that no face shares a glyph for: their
        // compatibility mapping.
        for (char32_t code = 0x2F00; code <= 0x2FD5; ++code) {
            if (result.contains(code))
                continue;
            const QString mapped = QString::fromUcs4(&code, 1).normalized(QString::NormalizationForm_KC);
            // Only a single UTF-16 unit is kept, because rewriteCodes writes exactly four hex
            // digits.
            if (mapped.size() == 1 && !mapped.at(0).isSurrogate())
                result.insert(code, mapped.at(0).unicode());
        }
        return result;
    }();
    return table;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Rewrites the four-digit destination codes "<XXXX>" of [from, to).
int rewriteCodes(QByteArray& pdf, qsizetype from, qsizetype to) {
    static const char digits[] = "0123456789ABCDEF";
    int changed = 0;
    // i + 5 < to keeps the closing '>' inside the range; codes longer than four digits are skipped
    // because the character five places after '<' is not '>'.
    for (qsizetype i = from; i + 5 < to; ++i) {
        if (pdf.at(i) != '<' || pdf.at(i + 5) != '>')
            continue;
        char32_t code = 0;
        bool valid = true;
        for (int k = 1; k <= 4 && valid; ++k) {
            const int value = hexValue(pdf.at(i + k));
            valid = value >= 0;
            code = code * 16 + char32_t(value < 0 ? 0 : value);
        }
        if (!valid || !isRadical(code))
            continue;
        const auto found = radicalTable().constFind(code);
        if (found == radicalTable().constEnd())
            continue;
        const char32_t replacement = found.value();
        // Writes the low nibble first, into the last digit: a replacement of 0x4E00 puts '0' at i
        // + 4, '0' at i + 3, 'E' at i + 2 and '4' at i + 1.
        for (int k = 0; k < 4; ++k)
            pdf[i + 4 - k] = digits[(replacement >> (4 * k)) & 0xF];
        ++changed;
        i += 5;
    }
    return changed;
}

} // namespace

int fixRadicalsInToUnicodeMaps(QByteArray& pdf) {
    int changed = 0;
    qsizetype position = 0;
    for (;;) {
        const qsizetype begin = pdf.indexOf("begincmap", position);
        if (begin < 0)
            break;
        const qsizetype end = pdf.indexOf("endcmap", begin);
        if (end < 0)
            break;
        // Only destinations change: the third value of a bfrange line (a code
        // or an array of codes) and the second of a bfchar line.
        qsizetype line = begin;
        QByteArray section;
        while (line < end) {
            qsizetype lineEnd = pdf.indexOf('\n', line);
            if (lineEnd < 0 || lineEnd > end)
                lineEnd = end;
            const QByteArray text = pdf.mid(line, lineEnd - line).trimmed();
            if (text.endsWith("beginbfrange"))
                section = "range";
            else if (text.endsWith("beginbfchar"))
                section = "char";
            else if (text.startsWith("endbf"))
                section.clear();
            else if (!section.isEmpty() && text.startsWith('<')) {
                // Skip the source codes: two for a range, one for a char.
                const int sources = section == "range" ? 2 : 1;
                qsizetype cursor = line;
                for (int s = 0; s < sources && cursor >= 0; ++s) {
                    // This search may run past the line; the check below then drops the line, so a
                    // malformed entry is left alone.
                    cursor = pdf.indexOf('>', cursor);
                    if (cursor >= 0)
                        ++cursor;
                }
                if (cursor >= 0 && cursor < lineEnd)
                    changed += rewriteCodes(pdf, cursor, lineEnd);
            }
            // When the last line ends at endcmap, this steps past end and closes the section;
            // rewriting never changes the length, so end and every other offset stay valid.
            line = lineEnd + 1;
        }
        position = end;
    }
    return changed;
}

} // namespace tesmarin
