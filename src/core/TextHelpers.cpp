#include "core/TextHelpers.h"

#include "core/AppSettings.h"
#include "core/Errors.h"
#include "core/Settings.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace tesmarin {

namespace {

constexpr qsizetype kStrConvMaxOutput = 1024;

constexpr char16_t kHalfVoiced = u'\uFF9E';     // ﾞ
constexpr char16_t kHalfSemiVoiced = u'\uFF9F'; // ﾟ
constexpr char16_t kCombVoiced = u'\u3099';
constexpr char16_t kCombSemiVoiced = u'\u309A';
constexpr char16_t kWideVoiced = u'\u309B';     // ゛
constexpr char16_t kWideSemiVoiced = u'\u309C'; // ゜

enum class Translit { Wide, Narrow, ToKatakana, ToHiragana, NarrowAscii };

// One transliterator per kind and thread (creating one costs far more than
// using it; instances are not shared between threads).
const icu::Transliterator* transliterator(Translit kind) {
    struct Cache {
        std::unique_ptr<icu::Transliterator> items[5];
        bool tried[5] = {false, false, false, false, false};
    };
    thread_local Cache cache;
    const int index = static_cast<int>(kind);
    if (!cache.tried[index]) {
        cache.tried[index] = true;
        // Kana conversion is limited to full-width kana, as the Windows
        // mapping does; half-width katakana is left to the width conversion.
        // The small ヵ ヶ and ゕ ゖ stay as they are (ICU would write ヵ ヶ as
        // か け, and ゕ ゖ have no Shift_JIS code).
        const char16_t* id = nullptr;
        switch (kind) {
        case Translit::Wide:
            id = u"Halfwidth-Fullwidth";
            break;
        case Translit::Narrow:
            id = u"Fullwidth-Halfwidth";
            break;
        case Translit::ToKatakana:
            id = u"[\u3041-\u3094\u309D\u309E] Hiragana-Katakana";
            break;
        case Translit::ToHiragana:
            id = u"[\u30A1-\u30F4\u30FD\u30FE] Katakana-Hiragana";
            break;
        case Translit::NarrowAscii:
            // Full-width ASCII and the ideographic space only: one
            // character for one, kana untouched.
            id = u"[\uFF01-\uFF5E\u3000] Fullwidth-Halfwidth";
            break;
        }
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> created(
            icu::Transliterator::createInstance(icu::UnicodeString(id), UTRANS_FORWARD, status));
        if (U_SUCCESS(status))
            cache.items[index] = std::move(created);
    }
    return cache.items[index].get();
}

bool transliterate(Translit kind, QString& text) {
    const icu::Transliterator* t = transliterator(kind);
    if (!t)
        return false;
    if (text.isEmpty())
        return true;
    icu::UnicodeString buffer(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    t->transliterate(buffer);
    text = QString(reinterpret_cast<const QChar*>(buffer.getBuffer()), buffer.length());
    return true;
}

bool isHalfWidthKatakana(QChar c) {
    return c.unicode() >= 0xFF66 && c.unicode() <= 0xFF9D;
}

// Full width. ICU joins ｶﾞ into ガ but turns a voiced mark that cannot join
// into a combining mark; Windows gives the spacing marks ゛゜ there. So the
// voiced marks are handled here and the runs between them go through ICU.
bool toWide(QString& text) {
    QString result;
    result.reserve(text.size());
    QString run;
    QChar previousInput;
    for (QChar c : std::as_const(text)) {
        if (c != kHalfVoiced && c != kHalfSemiVoiced) {
            run.append(c);
            previousInput = c;
            continue;
        }
        if (!transliterate(Translit::Wide, run))
            return false;
        result += run;
        run.clear();
        const bool voiced = c == kHalfVoiced;
        bool joined = false;
        if (isHalfWidthKatakana(previousInput) && !result.isEmpty()) {
            const QString pair = QString(result.back()) + QChar(voiced ? kCombVoiced : kCombSemiVoiced);
            const QString composed = pair.normalized(QString::NormalizationForm_C);
            if (composed.size() == 1) {
                result.back() = composed.front();
                joined = true;
            }
        }
        if (!joined)
            result.append(QChar(voiced ? kWideVoiced : kWideSemiVoiced));
        previousInput = c;
    }
    if (!transliterate(Translit::Wide, run))
        return false;
    result += run;
    text = result;
    return true;
}

// Half width: ICU writes ガ as ｶﾞ; the spacing and combining marks ゛゜ become ﾞﾟ.
bool toNarrow(QString& text) {
    if (!transliterate(Translit::Narrow, text))
        return false;
    for (QChar& c : text) {
        if (c == kWideVoiced || c == kCombVoiced)
            c = QChar(kHalfVoiced);
        else if (c == kWideSemiVoiced || c == kCombSemiVoiced)
            c = QChar(kHalfSemiVoiced);
    }
    return true;
}

// Simple (one-to-one) case mapping per code point, as the Windows mapping does
// ("ß" stays "ß"; full-width letters change too).
QString mapCase(const QString& text, bool upper) {
    QString result;
    result.reserve(text.size());
    for (char32_t cp : text.toUcs4()) {
        const char32_t mapped = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
        if (QChar::requiresSurrogates(mapped)) {
            result.append(QChar(QChar::highSurrogate(mapped)));
            result.append(QChar(QChar::lowSurrogate(mapped)));
        } else {
            result.append(QChar(char16_t(mapped)));
        }
    }
    return result;
}

} // namespace

QString convertWidthAndKana(const QString& text, int flags) {
    const bool upper = flags & kStrConvUpperCase;
    const bool lower = flags & kStrConvLowerCase;
    const bool wide = flags & kStrConvWide;
    const bool narrow = flags & kStrConvNarrow;
    const bool katakana = flags & kStrConvKatakana;
    const bool hiragana = flags & kStrConvHiragana;
    if ((upper && lower) || (wide && narrow) || (katakana && hiragana))
        return {};

    QString result = text;
    if (upper || lower)
        result = mapCase(result, upper);
    // Widen before the kana conversion (ｶﾞ → ガ → が), narrow after it
    // (が → ガ → ｶﾞ).
    if (wide && !toWide(result))
        return {};
    if (katakana && !transliterate(Translit::ToKatakana, result))
        return {};
    if (hiragana && !transliterate(Translit::ToHiragana, result))
        return {};
    if (narrow && !toNarrow(result))
        return {};

    if (result.size() > kStrConvMaxOutput) {
        qsizetype cut = kStrConvMaxOutput;
        if (result.at(cut - 1).isHighSurrogate())
            --cut;
        result.truncate(cut);
    }
    return result;
}

QString halfWidthNumberText(const QString& text) {
    QString result = text.trimmed();
    // The width mapping of ICU covers the full-width digits, "．", "－", "＋"
    // and the ideographic space; other characters pass unchanged.
    if (!transliterate(Translit::Narrow, result))
        return text.trimmed();
    return result.trimmed();
}

QString halfWidthAscii(const QString& text) {
    QString result = text;
    if (!transliterate(Translit::NarrowAscii, result))
        return text;
    return result;
}

bool parseTypedDecimal(const QString& text, double* value) {
    bool ok = false;
    const double parsed = QLocale::c().toDouble(halfWidthNumberText(text), &ok);
    ok = ok && std::isfinite(parsed);
    if (value != nullptr)
        *value = ok ? parsed : 0;
    return ok;
}

bool isTypedNumber(const QString& text, bool decimals) {
    const QString typed = halfWidthNumberText(text);
    qsizetype digitsBefore = 0;
    qsizetype digitsAfter = 0;
    bool point = false;
    for (const QChar c : typed) {
        if (c >= u'0' && c <= u'9') {
            ++(point ? digitsAfter : digitsBefore);
        } else if (c == u'.' && decimals && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digitsBefore > 0 && (!point || digitsAfter > 0);
}

qint64 parseInteger(const QString& text, bool* ok) {
    if (ok)
        *ok = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i == n)
        return 0;
    // Accumulate as a negative number so that the minimum value fits.
    qint64 value = 0;
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c.unicode() - u'0';
        if (value < (smallest + digit) / 10)
            return 0;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == smallest)
            return 0;
        value = -value;
    }
    if (ok)
        *ok = true;
    return value;
}

qint64 parseIntegerStrict(const QString& text) {
    bool ok = false;
    const qint64 value = parseInteger(text, &ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QString groupDigits(qint64 number) {
    // The digits of the absolute value (as unsigned: the minimum has no
    // positive counterpart).
    const quint64 magnitude = number < 0 ? quint64(0) - quint64(number) : quint64(number);
    const QString digits = QString::number(magnitude);
    QString result;
    result.reserve(digits.size() + digits.size() / 3 + 1);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            result.append(u',');
        result.append(digits.at(i));
    }
    if (number < 0)
        result.prepend(u'-');
    return result;
}

QString groupDigits(const QString& number) {
    const QString t = number.trimmed();
    if (t.isEmpty())
        return {};
    return groupDigits(parseIntegerStrict(t));
}

namespace {

// Calls piece(first, last, quoted) for every piece of the line between
// commas, in order; quoted: the piece holds a double quote, which is not
// part of its text.
template <typename Piece> void forEachCommaPiece(const QString& line, Piece piece) {
    const QChar* const text = line.constData();
    const qsizetype size = line.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && text[i] != QLatin1Char(','))
            continue;
        const QChar* const first = text + start;
        const QChar* const last = text + i;
        start = i + 1;
        piece(first, last, std::find(first, last, QLatin1Char('"')) != last);
    }
}

// The piece's text without its quotes, into `into` (an empty text, never a
// null one, when nothing is left).
void setPiece(QString& into, const QChar* first, const QChar* last, bool quoted) {
    if (!quoted && first != last) {
        into.setUnicode(first, last - first);
        return;
    }
    // An empty piece where the text is empty already (most pieces of the
    // master files' lines are empty).
    if (first == last && !into.isNull() && into.isEmpty())
        return;
    if (into.isNull() || !into.isDetached()) {
        into = QString(QLatin1String(""));
        if (first == last)
            return;
    } else {
        into.resize(0);
    }
    for (const QChar* c = first; c != last; ++c) {
        if (*c != QLatin1Char('"'))
            into.append(*c);
    }
}

} // namespace

bool splitCommaLine(const QString& line, QStringList& list) {
    // One pass over the line, one text per piece: receipt and master files
    // run to hundreds of thousands of lines of dozens of pieces, most of
    // them empty, and a split of a quote-free copy of each line costs more
    // than everything else done with the line. An empty piece is an empty
    // text, never a null one (a null text is stored as NULL).
    list.reserve(list.size() + 1 + std::count(line.cbegin(), line.cend(), QLatin1Char(',')));
    forEachCommaPiece(line, [&](const QChar* first, const QChar* last, bool quoted) {
        QString piece;
        setPiece(piece, first, last, quoted);
        list.append(std::move(piece));
    });
    return true;
}

void splitCommaLineInto(const QString& line, QStringList& list) {
    qsizetype count = 0;
    forEachCommaPiece(line, [&](const QChar* first, const QChar* last, bool quoted) {
        if (count == list.size())
            list.emplaceBack();
        setPiece(list[count++], first, last, quoted);
    });
    list.resize(count);
}

void circledNumber(int number, QString& result) {
    if (number >= 1 && number <= 20)
        result = QChar(char16_t(0x2460 + number - 1));
    else if (number >= 21 && number <= 30)
        result = QStringLiteral("?");
}

QString cutChartNumber(const QString& chartNo, int startPos, int endPos) {
    const QString t = chartNo.trimmed();
    if (startPos >= 0 && endPos > 0 && startPos < endPos) {
        const qsizetype from = startPos > 0 ? startPos - 1 : 0;
        return t.mid(from, qsizetype(endPos) - startPos + 1).trimmed();
    }
    return t;
}

QString shownChartNumber(const QString& chartNo) {
    const int startPos = settings::readInt(settings::param::chartShownFrom);
    const int endPos = settings::readInt(settings::param::chartShownTo);
    return cutChartNumber(chartNo, startPos, endPos);
}

QString composedText(const QString& text) {
    const bool hasMark = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        // Most characters are below the first mark: one comparison.
        if (u < 0x0300)
            return false;
        return (u <= 0x036F) || (u >= 0x1AB0 && u <= 0x1AFF) || (u >= 0x1DC0 && u <= 0x1DFF) ||
               (u >= 0x20D0 && u <= 0x20FF) || u == 0x3099 || u == 0x309A || (u >= 0xFE20 && u <= 0xFE2F);
    });
    return hasMark ? text.normalized(QString::NormalizationForm_C) : text;
}

} // namespace tesmarin
