#pragma once

#include <QString>

namespace tesmarin {

// The checksum written beside every back-up when it is taken. Firebird 3
// keeps no checksums of its pages, so a byte changed on the medium (inside
// a name, say) leaves a database the engine's validation finds sound; the
// checksum finds it. The file is "<back-up>.sha256" with one line in the
// form of sha256sum ("<64 hex digits>  <file name>"), so "sha256sum -c"
// checks it too.
QString checksumFilePath(const QString& backupFile);

// The SHA-256 of a file's bytes in lowercase hex; empty when the file cannot
// be read (error then says why).
QString fileSha256(const QString& path, QString* error = nullptr);

// Writes the checksum file of a back-up for the digest (replacing one of the
// same name, never leaving a cut file). Empty on success, otherwise the
// reason.
QString writeChecksumFile(const QString& backupFile, const QString& digest);

// A file compared with the checksum recorded for a back-up.
struct ChecksumCheck {
    enum class Verdict {
        Matches,     // the file's bytes are those the back-up had when taken
        NotRecorded, // no checksum file (a back-up of an older version, a copy from elsewhere)
        Differs,     // the bytes changed since, or the checksum file is unreadable or malformed
    };
    Verdict verdict = Verdict::Differs;
    QString reason; // for Differs and NotRecorded, in Japanese

    bool refused() const { return verdict == Verdict::Differs; }
};

// Compares file (the back-up itself or a copy of it) with the checksum
// recorded beside backupFile.
ChecksumCheck checkAgainstRecordedChecksum(const QString& backupFile, const QString& file);

} // namespace tesmarin
