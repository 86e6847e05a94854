#pragma once

#include "orca/OrcaReader.h"
#include "orca/OrcaSettings.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tesmarin {

class OrcaConnection;

// One generated line of the receipt file: the record identifier and its
// values.
struct ReceiptFileRecord {
    QString RecNo;
    QStringList Data; // Data1 .. Data43
};

// The month choice of the import screen.
namespace OrcaMonth {
// The month proposed on a day: after the 10th the current month, until the
// 10th the previous one ("yyyymm").
QString proposed(const QDate& today);
QString current(const QDate& today);
QString previous(const QDate& today);
// "04月対象" for "202404".
QString radioCaption(const QString& yyyymm);
// The two-digit era year and the month of a "yyyymm" ("06", "04").
QString eraYearOf(const QString& yyyymm);
// The era years offered by the year list: in 2019 "30" "31" "01" "02", in
// 2020 "31" "01" "02" "03", later those of a year ago, now and a year ahead.
QStringList eraYearChoices(const QDate& today);
// "yyyymm" of a two-digit era year and a month ("6" or "06"): 30 and 31
// are Heisei years (2018, 2019), smaller ones Reiwa years. Empty when the
// year or month is not a number or the month is not 1 to 12.
QString fromEraYear(const QString& eraYear, const QString& month);
} // namespace OrcaMonth

// The file letter of a payer kind: "1" -> "S", "2" -> "K", "6" -> "R";
// empty for any other kind.
QString orcaFileLetter(const QString& payerKind);
// "社保", "国保", "後期高齢者".
QString orcaPayerName(const QString& payerKind);

// What one run produced.
struct OrcaRunResult {
    bool connected = false;
    bool fileWritten = false;
    QString file;
    int count = 0; // receipt records read from the receipt system
    // Values written with "〓" for characters Shift_JIS cannot hold, one line
    // each naming the patient and the value (also in the log).
    QStringList warnings;
    // What to tell the user when the receipt system could not be reached.
    QString openError;
    // The run was stopped on request ("中止"): no receipt file was written,
    // STATUS is "8" and COUNT "0".
    bool cancelled = false;
};

// What the screen says when a run was stopped on request.
QString orcaExportStoppedMessage();

// The receipt file's bytes: each line in CP932 ended by CR LF. A CR or LF
// inside a line (the receipt system stores its records with their line end)
// is left out, so the file holds a CR only before its LF. A character CP932
// cannot hold is written as "〓" and reported in warnings with the chart
// number of the receipt it belongs to and the value it was in.
QByteArray encodeReceiptFile(const QStringList& lines, QStringList* warnings);

// Builds a month's receipt file from the receipt records the receipt system
// keeps (the logic behind OrcaImportWindow; tesmarin-admin orca-export runs it
// without a window). The run reports its progress in the log and its
// outcome in section ORCA of the settings file.
class OrcaReceiptExport {
public:
    // outputFolder: where the file is written (the program folder).
    OrcaReceiptExport(OrcaConnection& dataModule, OrcaSettings settings, QString logPath,
                      QString outputFolder);
    ~OrcaReceiptExport();

    // One import of a month ("yyyymm") and payer kind ("1", "2", "6").
    // Throws FileError when the file cannot be written (nothing is left
    // behind; the error flag stays set) and DbError when a query fails.
    // A connection that cannot be made is shown through the messenger.
    OrcaRunResult exportMonthWithMessages(const QString& month, const QString& payerKind);

    // The same run without a message: a connection that cannot be made is
    // in the result's openError. It may run on a worker thread; the work
    // control of that thread (WorkControl::ofThisThread) gets the progress
    // (receipt records written out of the total read) and a status line per
    // step, and its stop request ends the run at the next step or every few
    // hundred rows read: then the receipt file is not written (an older one
    // stays as it was), the access is closed, STATUS is "8", COUNT "0", the
    // error flag stays set and the result says cancelled.
    OrcaRunResult exportMonth(const QString& month, const QString& payerKind);

    // True until a run completes.
    bool errorFlag() const { return m_bErr; }
    // Closes the receipt system's connection.
    void closeAccess();
    // The settings written when the screen closes: COUNT "0" when the error
    // flag is still set, STATUS "9" when it is empty.
    static void finishStatus(bool errorFlag);

    // The pieces of the run, for the run itself and the tests. They need an
    // open access object (exportMonthWithMessages opens it).
    int connectOrca();
    void addOutcomeDates(OrcaReceiptLines& receipts, const OrcaOutcomes& outcomes);
    QStringList outsidePrescriptionLines(const OrcaReceiptLines& receipts, const OrcaDrugRecords& drugs);
    ReceiptFileRecord clinicRecord() const;
    ReceiptFileRecord closingRecord(int receipts, qint64 totalPoints) const;
    ReceiptFileRecord drugRecord(const OrcaDrugRecord& drug) const;
    // The payer kind of a patient's insurance combination: "039" and "040"
    // -> "6", "060" and "067" -> "2", anything else -> "1".
    QString insuranceCombinationText(qint64 patientId, int combinationNo);
    static QString receiptFileLine(const ReceiptFileRecord& line);

    // Told each step's status line as the run reaches it, on the run's
    // thread (tests stop the run at a step of their choice).
    void setStepObserver(std::function<void(const QString& step)> observer) {
        m_stepObserver = std::move(observer);
    }

    const OrcaClinicRecord& clinicInfo() const { return m_clinic; }
    QString filePath() const { return m_filePath; }

private:
    static QString combinationKindOf(const QString& insuranceNo);
    void rememberCombinations();
    void rememberPatientsOf(const OrcaReceiptLines& receipts);
    // findPatientId, answered from the patients of the receipt list where it can.
    qint64 patientOfChart(const QString& chartNo, QString& kanaName);
    void log(const QString& text);
    void reportStep(const QString& status);
    void writeFile(const QStringList& lines);
    QStringList m_warnings;
    void writeComparisons(const QStringList& lines);

    OrcaConnection& m_dataModule;
    OrcaSettings m_settings;
    QString m_logPath;
    QString m_outputFolder;
    QString m_month;
    QString m_payerKind;
    QString m_filePath;
    bool m_bErr = false;
    OrcaClinicRecord m_clinic;
    std::unique_ptr<OrcaReader> m_orca;
    // The payer kind of "ptid/combination"; after rememberCombinations every
    // combination of the month's patients.
    QHash<QString, QString> m_combinationKinds;
    bool m_combinationsRead = false;
    // Chart number -> patient id and kana name.
    QHash<QString, std::pair<qint64, QString>> m_patientsByChart;
    QString m_kanaName; // of the patient of the current receipt
    std::function<void(const QString&)> m_stepObserver;
};

} // namespace tesmarin
