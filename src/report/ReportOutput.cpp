#include "report/ReportOutput.h"

#include "core/FileErrorText.h"
#include "core/Messenger.h"
#include "core/SaveFileCommit.h"
#include "report/PdfTextMap.h"
#include "report/Report.h"
#include "ui/FileDialog.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>

namespace tesmarin {

namespace {

QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The XMP packet with the author (dc:creator) and the creating program, which
// the writer's own document information has no field for.
QByteArray xmpMetadata(const PdfSettings& settings) {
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
    auto failed = [&](const QString& reason) {
        if (error != nullptr)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(filePath), reason);
        return false;
    };
    if (filePath.isEmpty())
        return failed(QStringLiteral("ファイル名がありません"));
    if (QFileInfo(filePath).isDir())
        return failed(QStringLiteral("同じ名前のフォルダがあります"));
    if (reports.isEmpty())
        return failed(QStringLiteral("帳票がありません"));

    // Drawn into memory first: the text map of the fonts is put right before
    // anything reaches the disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setResolution(settings.resolution);
        writer.setPageLayout(reports.first()->pageLayout());
        writer.setTitle(settings.title);
        writer.setCreator(settings.creator);
        writer.setDocumentXmpMetadata(xmpMetadata(settings));
        QPainter painter;
        if (!painter.begin(&writer))
            return failed(QStringLiteral("PDF を書き始められません"));
        for (qsizetype i = 0; i < reports.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(reports.at(i)->pageLayout());
                writer.newPage();
            }
            reports.at(i)->paintAll(painter, writer);
        }
        if (!painter.end())
            return failed(QStringLiteral("PDF を書き終えられません"));
    }
    QByteArray pdf = buffer.data();
    fixRadicalsInToUnicodeMaps(pdf);

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return failed(fileErrorReason(file));
    if (file.write(pdf) != pdf.size()) {
        const QString reason = fileErrorReason(file);
        file.cancelWriting();
        return failed(reason);
    }
    if (const QString reason = commitSaveFile(file); !reason.isEmpty())
        return failed(reason);
    return true;
}

namespace {

// Sets the text map of a PDF file written by a printer right, in place.
bool fixPrintedPdf(const QString& filePath, QString* error) {
    auto failed = [&](const QString& reason) {
        if (error != nullptr)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(filePath), reason);
        return false;
    };
    QFile written(filePath);
    if (!written.open(QIODevice::ReadOnly))
        return failed(fileErrorReason(written));
    QByteArray pdf = written.readAll();
    written.close();
    if (fixRadicalsInToUnicodeMaps(pdf) == 0)
        return true;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return failed(fileErrorReason(file));
    if (file.write(pdf) != pdf.size()) {
        const QString reason = fileErrorReason(file);
        file.cancelWriting();
        return failed(reason);
    }
    if (const QString reason = commitSaveFile(file); !reason.isEmpty())
        return failed(reason);
    return true;
}

} // namespace

bool paintOnPrinter(QPrinter& printer, const std::function<void(QPainter&)>& paint, QString* error) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error != nullptr)
            *error = QStringLiteral("印刷を始められません: ") + printer.printerName();
        return false;
    }
    paint(painter);
    if (!painter.end()) {
        if (error != nullptr)
            *error = QStringLiteral("印刷を終えられません: ") + printer.printerName();
        return false;
    }
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return fixPrintedPdf(printer.outputFileName(), error);
    return true;
}

bool printReport(const Report& report, QPrinter& printer) {
    printer.setFullPage(false);
    printer.setPageLayout(report.pageLayout());
    return paintOnPrinter(printer, [&](QPainter& painter) { report.paintAll(painter, printer); });
}

bool printReportWithDialog(const Report& report, QPrinter& printer, QWidget* parent) {
    printer.setPageLayout(report.pageLayout());
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printReport(report, printer);
}

void addPreviewButtons(QPrintPreviewDialog& dialog, const std::function<void()>& exportPdf) {
    // Qt's preview tool bar gets the export and a way out, as text buttons
    // after its print button.
    auto* tools = dialog.findChild<QToolBar*>();
    if (tools == nullptr)
        return;
    tools->addSeparator();
    if (exportPdf) {
        QAction* exportAction = tools->addAction(QStringLiteral("PDF出力"));
        exportAction->setObjectName(QStringLiteral("actionPdfExport"));
        QObject::connect(exportAction, &QAction::triggered, &dialog, exportPdf);
    }
    QAction* close = tools->addAction(QStringLiteral("閉じる"));
    close->setObjectName(QStringLiteral("actionClose"));
    QObject::connect(close, &QAction::triggered, &dialog, &QDialog::reject);
}

QString exportReportPdfFromPreview(const Report& report, const PreviewPdf& pdf, QWidget* parent) {
    QString path = FileDialog::getSaveFileName(parent, QStringLiteral("PDF出力"), pdf.proposedPath,
                                               QStringLiteral("PDF ファイル (*.pdf)"));
    if (path.isEmpty())
        return QString();
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    QString error;
    if (!exportReportPdf(report, path, pdf.settings, &error)) {
        messenger().show(QStringLiteral("エラー"),
                         QStringLiteral("PDFファイルを保存できませんでした。\n") + error,
                         MessageIcon::Warning);
        return QString();
    }
    messenger().show(QStringLiteral("情報"),
                     QStringLiteral("PDFファイルを保存しました。\n") + QDir::toNativeSeparators(path),
                     MessageIcon::Information);
    return path;
}

void previewReport(const Report& report, QPrinter& printer, QWidget* parent, const PreviewPdf* pdf) {
    printer.setFullPage(false);
    printer.setPageLayout(report.pageLayout());
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&report](QPrinter* target) {
        paintOnPrinter(*target, [&](QPainter& painter) { report.paintAll(painter, *target); });
    });
    if (pdf != nullptr) {
        const PreviewPdf offer = *pdf;
        addPreviewButtons(dialog,
                          [&report, offer, &dialog] { exportReportPdfFromPreview(report, offer, &dialog); });
    } else {
        addPreviewButtons(dialog, {});
    }
    dialog.exec();
}

} // namespace tesmarin
