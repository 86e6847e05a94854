#pragma once

#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QtGlobal>

namespace tesmarin {

// Writes a generated receipt file's text in the receipt system's encoding
// (CP932); a benchmark that cannot write its input stops.
inline void writeCp932File(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the receipt file %s", qPrintable(path));
    QStringEncoder encoder("CP932");
    file.write(encoder.encode(text));
}

} // namespace tesmarin
