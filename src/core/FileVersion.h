#pragma once

// Version marks of executables and file times.
//
// Windows keeps a file version in the version resource of an executable. Our
// executables carry a version mark instead (cmake/version_mark.cpp.in, embedded
// by tesmarin_add_version_mark): a zero-padded block of text
//
//     @(#)TESMARIN-VERSIONINFO <block size>\n
//     FileVersion=1.2.0.5\n
//     ProductVersion=...\n ...
//     @(#)END\n
//
// found by scanning the file.

#include <QDateTime>
#include <QString>

namespace tesmarin {

// The FileVersion of the first version mark in the file (for example
// "1.2.0.5"); blockSize = the block size written in its header. A missing file,
// a file without a mark or with only an incomplete one (the block runs past
// the end of the file, or has no end line) give "" and 0. A mark without a
// FileVersion line gives "" with its block size.
QString readVersionMark(const QString& path, int& blockSize);

// Opens the file for reading, creating it empty when it does not exist, and
// gives its creation, last-access and last-modification times (local time).
// False when the file cannot be created or opened. Where the file system does
// not record a creation time, the last-modification time stands for it.
bool readFileTimes(const QString& path, QDateTime& created, QDateTime& accessed, QDateTime& modified);

// The file version for display: characters 1–5 are the version, characters
// 7–8 the build, padded with zeros to three digits: "1.2.0.5" →
// "1.2.0(build:005)", "1.2.0.15" → "1.2.0(build:015)". An empty build part
// gives an empty text.
QString shortVersionText(const QString& fileVersion);

} // namespace tesmarin
