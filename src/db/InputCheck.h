#pragma once

#include "db/TableDefinitions.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace tesmarin {

// Checks of the values that files from outside (receipt files, master files)
// bring into the databases, made before the database sees them, so a damaged
// line is refused with its line number and a reason a clinic can act on,
// instead of being stored unreadable or refused in the engine's words.
//
// Typical use by a reader, one line at a time:
//
//   const ColumnWidths widths = ColumnWidths::clinic("PATIENT");
//   ...
//   FieldCheck check(widths);
//   check.key(QStringLiteral("カルテ番号"), "PATIENT_NO", number)
//       .text(QStringLiteral("氏名"), "PATIENT_NM", name);
//   if (!check.ok())
//       problems.add(reader.lineNumber(), check.problem());
//       // "12 行目: カルテ番号が20文字を超えています"

// Characters as the engine counts them (a surrogate pair is one).
qsizetype characterCount(const QString& text);

// True when the text is empty after trimming blanks (the full-width blank
// U+3000 too).
bool isBlank(const QString& text);

// True when the text holds a character that cannot be seen or typed as part
// of a code or a number: a control character (C0, DEL, C1; among them the
// U+001A and U+001C that the CP932 decoder makes of damaged bytes and of the
// byte 0x1A), a format character, a lone surrogate or the replacement
// character U+FFFD.
bool hasControlCharacter(const QString& text);

// The widths (characters) of the text columns of one table, as the table
// definitions create them.
class ColumnWidths {
public:
    ColumnWidths(const QList<TableDef>& tables, const char* tableName);
    static ColumnWidths clinic(const char* tableName) { return ColumnWidths(clinicTables(), tableName); }
    static ColumnWidths master(const char* tableName) { return ColumnWidths(masterTables(), tableName); }

    // -1 when the table has no text column of that name.
    int width(const char* column) const;

private:
    // Column names of the table definitions (which live as long as the
    // program) with their widths: a line's checks look them up field by
    // field, a few dozen, and a scan of names finds one without making a
    // text of the name.
    std::vector<std::pair<const char*, int>> m_widths;
};

// The checks of the fields of one line, in the order they are called; the
// first problem is kept and later checks do nothing. Every problem is a
// Japanese sentence naming the field ("カルテ番号がありません").
class FieldCheck {
public:
    explicit FieldCheck(const ColumnWidths& widths) : m_widths(widths) {}

    // A key (a chart number, a code, a phrase category): not blank, no
    // control character, and it fits its column.
    FieldCheck& key(const QString& label, const char* column, const QString& value);
    // A text: it fits its column.
    FieldCheck& text(const QString& label, const char* column, const QString& value);
    // An integer: optional blanks around an optional sign and ASCII digits,
    // between minimum and maximum. value is set only when it passes.
    FieldCheck& integer(const QString& label, const QString& text, qint64 minimum, qint64 maximum,
                        int& value);
    // A problem the caller found itself.
    FieldCheck& fail(const QString& problem);

    bool ok() const { return m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }

private:
    const ColumnWidths& m_widths;
    QString m_problem;
};

// "12 行目: " followed by the problem.
QString lineProblem(qint64 lineNumber, const QString& problem);
// The problem of a line longer than the reader's cap (TextFileReader's
// Status::TooLong).
QString tooLongLineProblem(qsizetype maxLineBytes);

// The problems of one import: every one counted, the first few kept as text
// for the message that ends the import.
class LineProblems {
public:
    static constexpr qsizetype describedLimit = 20;

    void add(qint64 lineNumber, const QString& problem);
    qint64 count() const { return m_count; }
    const QStringList& described() const { return m_described; }
    // The described problems one per line, and "ほか N 件" for the rest.
    QString summary() const;

private:
    qint64 m_count = 0;
    QStringList m_described;
};

// What a refusal of the database engine means for the clinic, in Japanese:
// a key that is already registered, a value too long for its column, a
// character the database cannot hold, a number out of range, a record that
// another workstation is changing, a full disk, a lost connection; anything
// else is "a database error". The engine's own text belongs in the log
// (logDatabaseRefusal), not in front of the user.
QString databaseRefusalReason(const QString& engineText);

// Whether the engine's text says that the connection to the database is
// gone (a server restart, a lost network).
bool isLostConnection(const QString& engineText);

// Whether the engine's text says that the disk is full or cannot be
// written.
bool isDiskFull(const QString& engineText);
// Whether the engine's text says a row with the same key is stored already.
bool isDuplicateKey(const QString& engineText);

// Appends "<context>: <engine text>" to Log/SYSTEM.log of the program folder;
// false when the Log folder is missing or cannot be written (a full disk).
bool logDatabaseRefusal(const QString& context, const QString& engineText);

// The Japanese reason followed by where the engine's text was written, or,
// when it could not be written to the log (logged false), by the engine's
// text itself, so the cause is never lost.
QString databaseRefusalMessage(const QString& engineText, bool logged = true);

} // namespace tesmarin
