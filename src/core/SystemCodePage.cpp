#include "core/SystemCodePage.h"

#include "core/TextHelpers.h"

namespace tesmarin {

namespace {

// The Unicode forms other programs use for characters that CP932 holds under
// another code point, and their CP932 form.
char32_t cp932Variant(char32_t c) {
    switch (c) {
    case 0x301C:
        return 0xFF5E; // WAVE DASH → FULLWIDTH TILDE
    case 0x2016:
        return 0x2225; // DOUBLE VERTICAL LINE → PARALLEL TO
    case 0x2212:
        return 0xFF0D; // MINUS SIGN → FULLWIDTH HYPHEN-MINUS
    case 0x2014:
        return 0x2015; // EM DASH → HORIZONTAL BAR
    case 0x00A2:
        return 0xFFE0; // CENT SIGN
    case 0x00A3:
        return 0xFFE1; // POUND SIGN
    case 0x00AC:
        return 0xFFE2; // NOT SIGN
    case 0x00A5:
        return U'\\'; // YEN SIGN (Windows best fit)
    default:
        return c;
    }
}

// "〓" in CP932.
constexpr char substituteBytes[] = "\x81\xAC";

} // namespace

SystemCodePageEncoder::SystemCodePageEncoder() {
    m_encoder.emplace("CP932", QStringEncoder::Flag::Stateless);
}

QByteArray SystemCodePageEncoder::encodeStrict(QStringView text, bool* ok) {
    QByteArray bytes = m_encoder->encode(text);
    *ok = m_encoder->isValid() && !m_encoder->hasError();
    // The error count stays with the converter, and neither resetState()
    // (which closes ICU's converter) nor assigning a new encoder (whose
    // converter keeps reporting to the old address) clears it: a fresh one
    // is built in place after a failure.
    if (!*ok)
        m_encoder.emplace("CP932", QStringEncoder::Flag::Stateless);
    return bytes;
}

bool SystemCodePageEncoder::encodeExactly(QStringView text, QByteArray& bytes) {
    bool ok = false;
    bytes = encodeStrict(text, &ok);
    return ok;
}

bool SystemCodePageEncoder::canEncode(QStringView text) {
    QList<char32_t> lost;
    encode(text, &lost);
    return lost.isEmpty();
}

QByteArray SystemCodePageEncoder::encode(QStringView text, QList<char32_t>* lost) {
    bool ok = false;
    QByteArray bytes = encodeStrict(text, &ok);
    if (ok)
        return bytes;
    // Decomposed kana ("か" and U+3099) are written composed ("が").
    const QString composed = composedText(text.toString());
    if (composed.size() != text.size()) {
        bytes = encodeStrict(composed, &ok);
        if (ok)
            return bytes;
    }
    // Slow path: one character at a time.
    bytes.clear();
    bytes.reserve(composed.size() * 2);
    const QList<uint> codePoints = composed.toUcs4();
    for (const uint codePoint : codePoints) {
        const char32_t mapped = cp932Variant(static_cast<char32_t>(codePoint));
        const QString one = QString::fromUcs4(&mapped, 1);
        bool oneOk = false;
        const QByteArray encoded = encodeStrict(one, &oneOk);
        if (oneOk && !encoded.isEmpty()) {
            bytes += encoded;
        } else {
            bytes += substituteBytes;
            if (lost != nullptr)
                lost->append(static_cast<char32_t>(codePoint));
        }
    }
    return bytes;
}

QByteArray encodeSystemCodePage(QStringView text, QList<char32_t>* lost) {
    SystemCodePageEncoder encoder;
    return encoder.encode(text, lost);
}

QString lostCharactersText(const QList<char32_t>& lost) {
    QList<char32_t> once;
    for (const char32_t character : lost)
        if (!once.contains(character))
            once.append(character);
    QString text;
    for (const char32_t character : once) {
        if (!text.isEmpty())
            text += QStringLiteral("、");
        // The code point too: where the text itself is written in the
        // system code page the character shows as "〓".
        text += QString::fromUcs4(&character, 1) + QStringLiteral(" (U+") +
                QStringLiteral("%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper() +
                QLatin1Char(')');
    }
    return text;
}

} // namespace tesmarin
