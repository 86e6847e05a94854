#include "db/PositionalParameters.h"

namespace tesmarin {

QString positionalStatement(const QString& sql, QStringList& names) {
    QString text;
    text.reserve(sql.size());
    const qsizetype size = sql.size();
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNamePart = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    for (qsizetype i = 0; i < size;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal or a quoted name, copied as it is (a doubled quote
            // inside reads as the end and the start of two).
            const qsizetype end = sql.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the text, so nothing after it is rewritten; the
            // two comment branches below do the same.
            const qsizetype next = end < 0 ? size : end + 1;
            text += sql.mid(i, next - i);
            i = next;
        } else if (c == QLatin1Char('-') && i + 1 < size && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            // The newline itself is not part of the comment; the next pass copies it as ordinary
            // text.
            const qsizetype next = end < 0 ? size : end;
            text += sql.mid(i, next - i);
            i = next;
        } else if (c == QLatin1Char('/') && i + 1 < size && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype next = end < 0 ? size : end + 2;
            text += sql.mid(i, next - i);
            i = next;
        } else if (c == QLatin1Char(':') && i + 1 < size && isNameStart(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < size && isNamePart(sql.at(end)))
                ++end;
            // Appended to the caller's list, which is not cleared first.
            names.append(sql.mid(i + 1, end - i - 1));
            text += QLatin1Char('?');
            i = end;
        } else {
            text += c;
            ++i;
        }
    }
    return text;
}

} // namespace tesmarin
