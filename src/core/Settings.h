#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// The settings file user.ini of the program folder: a classic INI file in
// CP932 (a UTF-8 file, with or without byte-order mark, is read too). There
// is no cache: every read opens the file, every write rewrites it, keeping
// every other section, key, comment and unreadable line as it was.

// The value of [section] key, or the default when the file, section or key is
// missing. The value comes back as stored (callers trim and convert).
QString readSetting(const QString& section, const QString& key, const QString& defaultValue = QString());

// Stores the value (an empty value leaves the key present and empty). Creates
// the file and the section as needed, never the folder. Throws FileError when
// the file cannot be read or written (missing folder, read-only file or
// folder) or when the section or key name is empty. The file is replaced
// atomically and always written in CP932 with CR LF line ends; the rules for
// names, blanks, duplicates and unmappable characters are in Settings.cpp.
void writeSetting(const QString& section, const QString& key, const QString& value);

// The same on an explicit file (the restore program and tests use these).
QString readIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue = QString());
void writeIniString(const QString& file, const QString& section, const QString& key, const QString& value);

// Integer settings read with a fallback: a missing key or a non-number gives
// the default (surrounding blanks are ignored).
int readIniInt(const QString& section, const QString& key, int defaultValue);

// Appends one log line "<short date> <long time> <text>" ended by CR LF, in
// CP932 (2024/04/15 9:05:03 ...). Creates the file when missing, never the
// folder: a missing folder or another file error throws FileError.
void appendLogLine(const QString& filePath, const QString& text);

// Creates or replaces the file with the lines, each ended by CR LF, in CP932.
// Throws FileError when the file cannot be written.
void writeLogLines(const QString& filePath, const QStringList& lines);

} // namespace tesmarin
