/*
 * Writes one or more reports, or any painting callback, as a PDF file. exportReportPdf wraps its
 * single report in a list for exportReportsPdf, which hands exportPagesPdf a callback that paints
 * each report in turn. exportPagesPdf draws everything through a QPdfWriter into an in-memory
 * buffer, passes the bytes to fixRadicalsInToUnicodeMaps, and only then gives them to
 * saveWholeFile. Every failure goes through one lambda that puts the native-separator file path in
 * front of the reason.
 */
#include "report/ReportPdf.h"

#include "core/FileErrorText.h"
#include "core/SaveFileCommit.h"
#include "report/PdfTextMap.h"
#include "report/Report.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace tesmarin {

namespace {

// Escapes the markup characters, so a title such as "A<B" stays plain element text inside the XMP
// packet.
QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The XMP packet with the author (dc:creator) and the creating program, which
// the writer's own document information has no field for.
QByteArray xmpMetadata(const PdfSettings& settings) {
    // %3 appears twice, and arg fills both with the creator, so CreatorTool and Producer always
    // match.
    const QString xmp =
        QStringLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                       "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
                       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                       "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
                       " xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
                       "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
                       "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                       "<xmp:CreatorTool>%3</xmp:CreatorTool>\n"
                       "<pdf:Producer>%3</pdf:Producer>\n"
                       "</rdf:Description>\n"
                       "</rdf:RDF>\n"
                       "</x:xmpmeta>\n"
                       "<?xpacket end='w'?>")
            .arg(xmlEscaped(settings.title), xmlEscaped(settings.author), xmlEscaped(settings.creator));
    return xmp.toUtf8();
}

} // namespace

bool exportReportPdf(const Report& report, const QString& filePath, const PdfSettings& settings,
                     QString* error) {
    return exportReportsPdf({&report}, filePath, settings, error);
}

bool exportReportsPdf(const QList<const Report*>& reports, const QString& filePath,
                      const PdfSettings& settings, QString* error) {
    // An empty list fails before anything is written, because the first report's page layout is
    // needed to set up the writer.
    if (reports.isEmpty()) {
        if (error != nullptr)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(filePath),
                                                  QStringLiteral("帳票がありません"));
        return false;
    }
    return exportPagesPdf(
        reports.first()->pageLayout(),
        [&reports](QPainter& painter, QPdfWriter& writer) {
            for (qsizetype i = 0; i < reports.size(); ++i) {
                // The layout is set before newPage, so the new page takes the next report's paper.
                // Reversing the two calls would start it on the previous report's paper.
                if (i > 0) {
                    writer.setPageLayout(reports.at(i)->pageLayout());
                    writer.newPage();
                }
                reports.at(i)->paintAll(painter, writer);
            }
            // Always true here, so a report is never given up part way.
            return true;
        },
        filePath, settings, error);
}

bool exportPagesPdf(const QPageLayout& layout, const std::function<bool(QPainter&, QPdfWriter&)>& paint,
                    const QString& filePath, const PdfSettings& settings, QString* error) {
    auto failed = [&](const QString& reason) {
        if (error != nullptr)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(filePath), reason);
        return false;
    };
    if (filePath.isEmpty())
        return failed(QStringLiteral("ファイル名がありません"));
    if (QFileInfo(filePath).isDir())
        return failed(QStringLiteral("同じ名前のフォルダがあります"));

    // Drawn into memory first: the text map of the fonts is put right before
    // anything reaches the disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this block. Reading the buffer only after it closes means
        // the PDF has been finished.
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setResolution(settings.resolution);
        writer.setPageLayout(layout);
        writer.setTitle(settings.title);
        writer.setCreator(settings.creator);
        writer.setDocumentXmpMetadata(xmpMetadata(settings));
        QPainter painter;
        if (!painter.begin(&writer))
            return failed(QStringLiteral("PDF を書き始められません"));
        // The painter is ended before giving up, so the writer is not destroyed with an active
        // painter.
        if (!paint(painter, writer)) {
            painter.end();
            return failed(QStringLiteral("PDF を書き終えられません"));
        }
        if (!painter.end())
            return failed(QStringLiteral("PDF を書き終えられません"));
    }
    QByteArray pdf = buffer.data();
    fixRadicalsInToUnicodeMaps(pdf);

    // saveWholeFile returns an empty string on success; any other text becomes the reason reported
    // in error.
    if (const QString reason = saveWholeFile(filePath, pdf); !reason.isEmpty())
        return failed(reason);
    return true;
}

} // namespace tesmarin
