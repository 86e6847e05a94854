#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringView>
#include <optional>

namespace tesmarin {

// Text written in the system code page (CP932, Windows Shift_JIS): receipt
// files, CSV files, the settings file and the logs. Every writer goes through
// this encoder so a file never holds bytes that are not a CP932 character.
//
// Characters that CP932 holds under another code point are first mapped to
// it (WAVE DASH 〜 to ～, − to －, ‖ to ∥, — to ―, ¢ £ ¬ to their full-width
// forms, ¥ to "\" as the Windows best-fit table does). A character still
// missing (鷗, 𠮷, emoji, é ...) is written as the conventional substitute
// "〓" (0x81AC); the converter's own substitute would be the bytes FC FC,
// which read back as an invalid character. The characters replaced are
// reported so the caller can tell the user what was lost.
class SystemCodePageEncoder {
public:
    SystemCodePageEncoder();
    SystemCodePageEncoder(const SystemCodePageEncoder&) = delete;
    SystemCodePageEncoder& operator=(const SystemCodePageEncoder&) = delete;

    // The CP932 bytes of the text. lost, when given, receives each character
    // that became "〓" (in order, repeated as often as it occurs).
    QByteArray encode(QStringView text, QList<char32_t>* lost = nullptr);
    // True when the text can be written without a substitute.
    bool canEncode(QStringView text);
    // The bytes of a text whose every character CP932 holds as it is; false
    // (bytes then of no use) when any character would need mapping or the
    // substitute. The quick way for long texts, which encode() converts one
    // character at a time once a character is missing.
    bool encodeExactly(QStringView text, QByteArray& bytes);

private:
    QByteArray encodeStrict(QStringView text, bool* ok);
    std::optional<QStringEncoder> m_encoder;
};

// The substitute of a character CP932 cannot hold.
inline constexpr char32_t systemCodePageSubstitute = U'\u3013'; // 〓

// One-off encoding with a fresh encoder (settings, logs, short texts).
QByteArray encodeSystemCodePage(QStringView text, QList<char32_t>* lost = nullptr);

// "鷗 (U+9DD7)" / "鷗 (U+9DD7)、𠮷 (U+20BB7)": the lost characters of a text
// for a message, each once, with their code points (the message may itself
// be written in the system code page).
QString lostCharactersText(const QList<char32_t>& lost);

} // namespace tesmarin
