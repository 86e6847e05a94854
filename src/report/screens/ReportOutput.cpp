/*
 * Sends reports to printers and to Qt's print preview, and writes PDF files from that preview. All
 * painting goes through paintOnPrinter, which opens a QPainter on the printer, lets the caller
 * paint, ends the job and, when the printer wrote a PDF file, corrects that file's text maps
 * through fixPrintedPdf. printReport and printReportWithDialog apply the report's page layout
 * before painting. previewReport builds a modal QPrintPreviewDialog whose paintRequested repaints
 * the report through paintOnPrinter, and adds the tool-bar buttons and, for a series, its place
 * and "中止" before exec. The "PDF出力" button goes through exportPdfFromPreview, which asks for a
 * path, forces a .pdf suffix and reports the outcome in a message box.
 */
#include "report/screens/ReportOutput.h"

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
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QWidget>
#include <algorithm>

namespace tesmarin {

namespace {

// Sets the text map of a PDF file written by a printer right, in place.
bool fixPrintedPdf(const QString& filePath, QString* error) {
    // Prefixes the reason with the file's native path, so "C:/out/a.pdf" with reason R reads
    // "C:\out\a.pdf: R" on Windows, and returns false so each failure path is a single return.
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
    // When this returns zero, nothing in the file was changed, so no write happens at all.
    if (fixRadicalsInToUnicodeMaps(pdf) == 0)
        return true;
    // The corrected bytes replace the whole file; a non-empty result from saveWholeFile is its
    // failure reason.
    if (const QString reason = saveWholeFile(filePath, pdf); !reason.isEmpty())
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
    // Everything paint draws, across all its pages, lands in this one job between begin and end.
    paint(painter);
    if (!painter.end()) {
        if (error != nullptr)
            *error = QStringLiteral("印刷を終えられません: ") + printer.printerName();
        return false;
    }
    // Only a PDF printer with an output file leaves a file on disk to correct; other printers are
    // done once end succeeds.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return fixPrintedPdf(printer.outputFileName(), error);
    return true;
}

bool printReport(const Report& report, QPrinter& printer) {
    // With fullPage false, the painter's origin is the printable area inside the margins, so the
    // layout's margins take effect.
    printer.setFullPage(false);
    printer.setPageLayout(report.pageLayout());
    // No error pointer is passed, so any reason is dropped and only the false result reaches the
    // caller.
    return paintOnPrinter(printer, [&](QPainter& painter) { report.paintAll(painter, printer); });
}

bool printReportWithDialog(const Report& report, QPrinter& printer, QWidget* parent) {
    printer.setPageLayout(report.pageLayout());
    QPrintDialog dialog(&printer, parent);
    // The dialog offers no page range; printReport paints every page regardless.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printReport(report, printer);
}

void addPreviewButtons(QPrintPreviewDialog& dialog, const std::function<void()>& exportPdf) {
    // Qt's preview tool bar gets the export and a way out, as text buttons
    // after its print button.
    auto* tools = dialog.findChild<QToolBar*>();
    // A preview without a tool bar child gets no extra buttons.
    if (tools == nullptr)
        return;
    addPreviewButtons(*tools, dialog, exportPdf);
}

void addPreviewButtons(QToolBar& tools, QDialog& dialog, const std::function<void()>& exportPdf) {
    tools.addSeparator();
    // An empty exportPdf adds no export button; "閉じる" is added either way.
    if (exportPdf) {
        QAction* exportAction = tools.addAction(QStringLiteral("PDF出力"));
        exportAction->setObjectName(QStringLiteral("actionPdfExport"));
        QObject::connect(exportAction, &QAction::triggered, &dialog, exportPdf);
    }
    QAction* close = tools.addAction(QStringLiteral("閉じる"));
    close->setObjectName(QStringLiteral("actionClose"));
    // Rejecting makes exec return the same result as closing the preview window.
    QObject::connect(close, &QAction::triggered, &dialog, &QDialog::reject);
}

QString exportReportPdfFromPreview(const Report& report, const PreviewPdf& pdf, QWidget* parent) {
    return exportPdfFromPreview(pdf, parent, [&](const QString& path, QString* error) {
        // The lambda holds report by reference, which stays valid because exportPdfFromPreview
        // runs within this call.
        return exportReportPdf(report, path, pdf.settings, error);
    });
}

QString exportPdfFromPreview(const PreviewPdf& pdf, QWidget* parent,
                             const std::function<bool(const QString& path, QString* error)>& write) {
    QString path = FileDialog::getSaveFileName(parent, QStringLiteral("PDF出力"), pdf.proposedPath,
                                               QStringLiteral("PDF ファイル (*.pdf)"));
    // An empty path is a cancelled dialog, or an empty queued answer in tests: nothing is written
    // and no message is shown.
    if (path.isEmpty())
        return QString();
    // The suffix check ignores case: "plan.PDF" is kept as it is, "plan" becomes "plan.pdf" and
    // "plan.txt" becomes "plan.txt.pdf".
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    QString error;
    // write fills error, which is shown after the fixed first line of the warning.
    if (!write(path, &error)) {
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

namespace {

void addSeriesControls(QPrintPreviewDialog& dialog, const PreviewSeries& series) {
    // With number 2 and count 5, this gives "2 / 5", used in both the title and the tool-bar
    // label.
    const QString place = QStringLiteral("%1 / %2").arg(series.number).arg(series.count);
    dialog.setWindowTitle(QStringLiteral("印刷プレビュー（") + place + QStringLiteral("）"));
    auto* tools = dialog.findChild<QToolBar*>();
    if (tools == nullptr)
        return;
    // First on the tool bar, so a narrow window never folds them away.
    QAction* first = tools->actions().value(0);
    auto* label = new QLabel(QStringLiteral(" ") + place + QStringLiteral(" 枚 "), tools);
    label->setObjectName(QStringLiteral("seriesPlace"));
    label->setToolTip(QStringLiteral("「閉じる」で次の計画書を表示します"));
    // The label, the stop action and the separator are each inserted before the tool bar's first
    // action, so they appear in that order ahead of Qt's own buttons.
    tools->insertWidget(first, label);
    auto* stop = new QAction(QStringLiteral("中止"), tools);
    stop->setObjectName(QStringLiteral("actionStopSeries"));
    stop->setToolTip(QStringLiteral("残りの計画書を表示せずに終わります"));
    tools->insertAction(first, stop);
    tools->insertSeparator(first);
    // The stop callback is copied into the connection, so it does not depend on series outliving
    // this call.
    const std::function<void()> stopSeries = series.stop;
    // The series' stop runs before the preview is rejected, so the caller has seen the stop by the
    // time exec returns.
    QObject::connect(stop, &QAction::triggered, &dialog, [stopSeries, &dialog] {
        if (stopSeries)
            stopSeries();
        dialog.reject();
    });
}

} // namespace

void previewReport(const Report& report, QPrinter& printer, QWidget* parent, const PreviewPdf* pdf,
                   const PreviewSeries* series) {
    printer.setFullPage(false);
    printer.setPageLayout(report.pageLayout());
    QPrintPreviewDialog dialog(&printer, parent);
    // Qt emits paintRequested for each preview refresh and for printing from the preview; target
    // is whichever printer it asks for, and report stays valid because exec returns within this
    // call.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&report](QPrinter* target) {
        paintOnPrinter(*target, [&](QPainter& painter) { report.paintAll(painter, *target); });
    });
    if (pdf != nullptr) {
        // The button works from its own copy of the offer, not through the caller's pointer.
        const PreviewPdf offer = *pdf;
        addPreviewButtons(dialog,
                          [&report, offer, &dialog] { exportReportPdfFromPreview(report, offer, &dialog); });
    } else {
        addPreviewButtons(dialog, {});
    }
    if (series != nullptr)
        addSeriesControls(dialog, *series);
    // Most of the screen, so that the whole tool bar and a readable sheet
    // are shown, as the preview of prepared pages does.
    if (QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For an available area of 1920×1040, the width is min(1728, 1280) = 1280 and the height
        // is 936.
        dialog.resize(std::min(area.width() * 9 / 10, 1280), area.height() * 9 / 10);
    }
    dialog.exec();
}

} // namespace tesmarin
