#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace tesmarin {

// Ends the writing of a QSaveFile: the file takes its name only when every
// byte was written. QSaveFile keeps small writes in a buffer that commit()
// writes out when it closes the file, and Qt 6.4 then renames the temporary
// file over the target even when that last write failed (a full disk): the
// target became an empty or cut file. So the buffer is written out first
// and a failure there abandons the temporary file, keeping the target as it
// was. Empty on success, otherwise the reason.
QString commitSaveFile(QSaveFile& file);

// Writes the bytes as the whole content of the file through a QSaveFile and
// commitSaveFile: the file is replaced only when every byte reached the
// disk. Empty on success, otherwise the reason (in Japanese).
QString saveWholeFile(const QString& filePath, const QByteArray& bytes);

} // namespace tesmarin
