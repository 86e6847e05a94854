/*
 * Checks values typed into forms and turns database refusals into messages for the user.
 * FieldCheck calls chain: each returns the same object and does nothing once a problem is
 * recorded, so the first failing check's message is kept. Text widths come from a ColumnWidths
 * built from the table definitions. LineProblems gathers per-line messages of a file, writing out
 * only a limited number and counting the rest. Engine error text is mapped to a reason by
 * substring tests, and the raw text goes either to Log/SYSTEM.log or into the message itself.
 */
#include "db/InputCheck.h"

#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstring>

namespace tesmarin {

// Counts code points rather than UTF-16 units: each low surrogate closes a pair, so a
// supplementary kanji followed by "a" (3 units) counts as 2.
qsizetype characterCount(const QString& text) {
    qsizetype count = text.size();
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            --count;
    }
    return count;
}

bool isBlank(const QString& text) {
    // QString::trimmed() takes every Unicode blank, U+3000 among them.
    return text.trimmed().isEmpty();
}

// Tab and newline are Other_Control, so a single-line field holding them is refused too.
bool hasControlCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A well-formed pair is stepped over whole, so only characters outside pairs reach the
        // category test below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || c == QChar::ReplacementCharacter)
            return true;
        // Line and paragraph separators break a line as a control would; an
        // unassigned code point cannot be typed.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Other_NotAssigned || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

// A column seen again under the same table name takes the later width instead of adding a second
// entry. The assert flags, in debug builds, a table name with no text columns.
ColumnWidths::ColumnWidths(const QList<TableDef>& tables, const char* tableName) {
    for (const TableDef& table : tables) {
        if (QLatin1String(table.name) != QLatin1String(tableName))
            continue;
        for (const ColumnDef& column : table.columns) {
            if (column.kind != ColumnKind::Text)
                continue;
            const auto known = std::find_if(m_widths.begin(), m_widths.end(), [&](const auto& entry) {
                return std::strcmp(entry.first, column.name) == 0;
            });
            if (known != m_widths.end())
                known->second = column.width;
            else
                m_widths.emplace_back(column.name, column.width);
        }
    }
    Q_ASSERT_X(!m_widths.empty(), "ColumnWidths", tableName);
}

// -1 marks a column without a text width; text() asserts on it in debug builds and skips the
// length test otherwise.
int ColumnWidths::width(const char* column) const {
    for (const auto& [name, width] : m_widths) {
        if (std::strcmp(name, column) == 0)
            return width;
    }
    return -1;
}

// For required fields: a value of only blanks, full-width spaces included, is missing, and control
// characters are refused before the length test. text() alone checks neither.
FieldCheck& FieldCheck::key(const QString& label, const char* column, const QString& value) {
    if (!ok())
        return *this;
    if (isBlank(value))
        m_problem = label + QStringLiteral("がありません");
    else if (hasControlCharacter(value))
        m_problem = label + QStringLiteral("に制御文字か読めない文字が含まれています");
    else
        text(label, column, value);
    return *this;
}

FieldCheck& FieldCheck::text(const QString& label, const char* column, const QString& value) {
    if (!ok())
        return *this;
    const int width = m_widths.width(column);
    Q_ASSERT_X(width >= 0, "FieldCheck::text", column);
    // With a width of 10, ten kanji pass even when some are surrogate pairs.
    if (width >= 0 && characterCount(value) > width)
        m_problem = label + QStringLiteral("が%1文字を超えています").arg(width);
    return *this;
}

// After trimming, only an optional sign and ASCII digits are accepted, so "1,000", full-width
// digits or a lone "+" are not numbers. value is written only on success, so the caller's previous
// value stays on failure.
FieldCheck& FieldCheck::integer(const QString& label, const QString& text, qint64 minimum, qint64 maximum,
                                int& value) {
    if (!ok())
        return *this;
    const QString trimmed = text.trimmed();
    const qsizetype digitsFrom = trimmed.startsWith(u'-') || trimmed.startsWith(u'+') ? 1 : 0;
    const bool digits =
        trimmed.size() > digitsFrom && std::all_of(trimmed.begin() + digitsFrom, trimmed.end(),
                                                   [](QChar c) { return c >= u'0' && c <= u'9'; });
    const QString range = QStringLiteral("が範囲外です (%1～%2)").arg(minimum).arg(maximum);
    if (!digits) {
        m_problem =
            label + (isBlank(text) ? QStringLiteral("がありません") : QStringLiteral("が数字ではありません"));
        return *this;
    }
    bool fits = false;
    const qint64 number = parseInteger(trimmed, &fits); // fails only beyond 64 bits
    if (!fits || number < minimum || number > maximum) {
        m_problem = label + range;
        return *this;
    }
    // The clamp keeps the conversion defined when the caller's bounds reach beyond int; with
    // bounds inside int it changes nothing.
    value = int(std::clamp<qint64>(number, INT_MIN, INT_MAX));
    return *this;
}

// Like the checks, this keeps an earlier problem rather than replacing it.
FieldCheck& FieldCheck::fail(const QString& problem) {
    if (ok())
        m_problem = problem;
    return *this;
}

QString lineProblem(qint64 lineNumber, const QString& problem) {
    return QStringLiteral("%1 行目: ").arg(lineNumber) + problem;
}

QString tooLongLineProblem(qsizetype maxLineBytes) {
    return QStringLiteral("1 行が長すぎます (%1 バイトを超えています)").arg(maxLineBytes);
}

// Every problem is counted, but only the first describedLimit are written out, so a file with many
// bad lines still gives a message of bounded size.
void LineProblems::add(qint64 lineNumber, const QString& problem) {
    ++m_count;
    if (m_described.size() < describedLimit)
        m_described.append(lineProblem(lineNumber, problem));
}

// E.g. 25 problems with 20 described end in "ほか 5 件".
QString LineProblems::summary() const {
    QString text = m_described.join(u'\n');
    if (m_count > m_described.size())
        text += QStringLiteral("\nほか %1 件").arg(m_count - m_described.size());
    return text;
}

// The tests run top down and the first match wins, so text naming both a duplicate key and a lock
// conflict reports the duplicate. The broad lost-connection words are tried last, after the
// narrower tests.
QString databaseRefusalReason(const QString& engineText) {
    const auto has = [&](const char* words) {
        return engineText.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    if (isDuplicateKey(engineText))
        return QStringLiteral("すでに登録されています");
    if (has("string right truncation") || has("string truncation"))
        return QStringLiteral("値が長すぎます");
    if (has("Malformed string") || has("transliterate") || has("character set"))
        return QStringLiteral("データベースに保存できない文字が含まれています");
    if (has("numeric overflow") || has("out of range") || has("conversion error"))
        return QStringLiteral("数値が範囲外です");
    if (isDiskFull(engineText))
        return QStringLiteral("ディスクの空きがないか、ディスクに書き込めません");
    if (has("lock conflict") || has("deadlock") || has("update conflicts") || has("lock time-out"))
        return QStringLiteral("ほかの端末が同じデータを更新中です。しばらくしてからやり直してください");
    if (isLostConnection(engineText))
        return QStringLiteral("データベースとの接続が切れました");
    return QStringLiteral("データベースのエラーです");
}

bool isDuplicateKey(const QString& engineText) {
    for (const char* words : {"PRIMARY or UNIQUE KEY", "duplicate key", "unique constraint"}) {
        if (engineText.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// These phrases also match write failures and reports of a corrupt file, which is why the reason
// given covers being unable to write as well as a full disk.
bool isDiskFull(const QString& engineText) {
    for (const char* words : {"No space left", "disk full", "Error while trying to write",
                              "operation for file", "database file appears corrupt", "Disk quota"}) {
        if (engineText.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isLostConnection(const QString& engineText) {
    for (const char* words : {"connection", "network", "shutdown"}) {
        if (engineText.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Returns whether the line was written. It gives false when the log folder is missing or appending
// throws FileError. simplified() folds multi-line engine text into one log line.
bool logDatabaseRefusal(const QString& context, const QString& engineText) {
    const QString folder = ProgramFolder::logFolder();
    if (!QFileInfo(folder).isDir())
        return false;
    try {
        appendLogLine(QDir(folder).filePath(QStringLiteral("SYSTEM.log")),
                      context + QStringLiteral(": ") + engineText.simplified());
        return true;
    } catch (const FileError&) {
        // The caller puts the engine's text in its message instead.
        return false;
    }
}

// logged should be what logDatabaseRefusal returned: when false, the engine's own text is shown,
// so the detail is not lost.
QString databaseRefusalMessage(const QString& engineText, bool logged) {
    if (logged)
        return databaseRefusalReason(engineText) + QStringLiteral(" (詳細は Log/SYSTEM.log)");
    return databaseRefusalReason(engineText) +
           QStringLiteral("\n（Log/SYSTEM.log に書けないため、データベースの返答をここに示します: ") +
           engineText.simplified() + QStringLiteral("）");
}

} // namespace tesmarin
