/*
 * Builds a month's receipt file from the receipt records an OrcaReader returns and writes it into
 * the output folder. The file is CP932 text with CR LF line ends, and it appears whole or not at
 * all. exportMonth resets the per-run state, checks the month and payer kind, opens the reader and
 * reads the clinic. connectOrca then reads the receipt lines, can add outcome dates to SY records
 * (writing tnk.csv), reads drug records and insurance combinations, builds the lines in
 * outsidePrescriptionLines and writes them through writeFile. Patient and combination lookups are
 * cached per run, and a stop request raises OrcaReadStopped, which exportMonth turns into a
 * cancelled result.
 */
#include "orca/OrcaReceiptExport.h"

#include "core/DateHelpers.h"
#include "core/Errors.h"
#include "core/FileErrorText.h"
#include "core/Messenger.h"
#include "core/SaveFileCommit.h"
#include "core/Settings.h"
#include "core/SystemCodePage.h"
#include "core/WorkControl.h"
#include "db/OrcaConnection.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>

namespace tesmarin {

namespace {

// The disease code of a disease written by name only.
constexpr const char* uncodedDiseaseCode = "0000999";

// Pads to at least two digits, e.g. 6 -> "06"; 123 stays "123" because the field width does not
// cut.
QString twoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Example: "202404" -> 2024-04-01. Text that is not six characters or not numeric gives an invalid
// QDate, and so does a month such as 13, which QDate rejects.
QDate firstDayOf(const QString& yyyymm) {
    if (yyyymm.size() != 6)
        return QDate();
    bool yearOk = false;
    bool monthOk = false;
    const int year = yyyymm.left(4).toInt(&yearOk);
    const int month = yyyymm.mid(4).toInt(&monthOk);
    if (!yearOk || !monthOk)
        return QDate();
    return QDate(year, month, 1);
}

// A start date of a disease record: the seven-digit era form (GYYMMDD) or
// already yyyymmdd.
QString westernDate(const QString& text) {
    // Only seven-character text goes through receiptDateToYmd, so an eight-digit yyyymmdd comes
    // back trimmed as it is; a failed conversion gives an empty string.
    const QString trimmed = text.trimmed();
    if (trimmed.size() != 7)
        return trimmed;
    try {
        return receiptDateToYmd(trimmed);
    } catch (const ConversionError&) {
        return QString();
    }
}

// The number of values each generated record carries.
int valueCountOf(const QString& recordId, int given) {
    // receiptFileLine writes exactly this many values, padding with empties; any other record
    // keeps the number of values it was given.
    if (recordId == QLatin1String("IR"))
        return 8;
    if (recordId == QLatin1String("IY") || recordId == QLatin1String("SI") || recordId == QLatin1String("TO"))
        return 43;
    if (recordId == QLatin1String("GO"))
        return 3;
    return given;
}

// The record identifier of a stored record: its first value, trimmed.
QString recordIdOf(const QString& record) {
    // Example: " RE ,1,..." -> "RE"; a record without a comma is the whole text trimmed.
    const qsizetype comma = record.indexOf(QLatin1Char(','));
    return (comma < 0 ? record : record.left(comma)).trimmed();
}

// The value at a position of a record split at commas (empty when the record
// has fewer values), as QStringList::value of the split would give it.
QString valueAt(const QString& record, int position) {
    // Skips `position` commas instead of splitting the whole record, e.g. "SY,a,b" at position 2
    // -> "b", at position 3 -> empty.
    qsizetype start = 0;
    for (int i = 0; i < position; ++i) {
        start = record.indexOf(QLatin1Char(','), start);
        if (start < 0)
            return QString();
        ++start;
    }
    const qsizetype end = record.indexOf(QLatin1Char(','), start);
    return record.mid(start, end < 0 ? -1 : end - start);
}

// The number of values below which a stored record gets one empty value
// appended.
int minimumValuesOf(const QString& recordId) {
    // Only one comma is appended however many values are missing, e.g. an HO record with 14 values
    // becomes 15; unlisted records get 0 and are never extended.
    static const QHash<QString, int> minimum = {
        {QStringLiteral("HO"), 15}, {QStringLiteral("RO"), 14}, {QStringLiteral("KO"), 12},
        {QStringLiteral("SY"), 8},  {QStringLiteral("SI"), 44}, {QStringLiteral("IY"), 44},
        {QStringLiteral("TO"), 48}, {QStringLiteral("CO"), 5},
    };
    return minimum.value(recordId, 0);
}

// What a value of a receipt-file record holds, for the warning about a
// character that could not be written.
QString valueNameOf(const QString& recordId, int position) {
    // Positions count from 0 at the record identifier; any position not listed is named by its
    // number.
    if (recordId == QLatin1String("RE") && position == 4)
        return QStringLiteral("氏名");
    if (recordId == QLatin1String("RE") && position == 36)
        return QStringLiteral("カナ氏名");
    if (recordId == QLatin1String("SY") && position == 5)
        return QStringLiteral("傷病名");
    if (recordId == QLatin1String("IR") && position == 6)
        return QStringLiteral("医療機関名称");
    return QString::number(position) + QStringLiteral("番目の値");
}

// Writes the bytes; the file appears complete or not at all (an older file
// stays as it was when writing fails or the work is asked to stop before the
// file takes its name).
void writeAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and only commitSaveFile gives it the final name, so
    // every failure path before that leaves an older file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("ファイルを作成できません: ") + QDir::toNativeSeparators(path) +
                        QStringLiteral(" (") + fileErrorReason(file) + QStringLiteral(")"));
    // A short write is cancelled so that no partial file can be committed.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw FileError(QStringLiteral("ファイルを書き込めません: ") + QDir::toNativeSeparators(path) +
                        QStringLiteral(" (") + fileErrorReason(file) + QStringLiteral(")"));
    }
    // The stop check sits between writing and committing so a stop still leaves the older file in
    // place.
    try {
        stopIfRequested();
    } catch (const OrcaReadStopped&) {
        file.cancelWriting();
        throw;
    }
    if (const QString reason = commitSaveFile(file); !reason.isEmpty())
        throw FileError(QStringLiteral("ファイルを書き込めません: ") + QDir::toNativeSeparators(path) +
                        QStringLiteral(" (") + reason + QStringLiteral(")"));
}

} // namespace

// Tries one conversion of the whole text first; only when that fails does it encode again line by
// line to learn which values lost characters.
QByteArray encodeReceiptFile(const QStringList& lines, QStringList* warnings) {
    SystemCodePageEncoder encoder;
    // The whole file in one conversion; line by line only when a character
    // has to be substituted, to name where.
    QString text;
    // Two extra characters per line for the CR LF appended below.
    qsizetype length = 0;
    for (const QString& line : lines)
        length += line.size() + 2;
    text.reserve(length);
    for (const QString& line : lines) {
        // CR and LF inside a line are dropped so the only CR in the file is the one before each
        // LF.
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) {
            QString oneLine = line;
            oneLine.remove(QLatin1Char('\r'));
            oneLine.remove(QLatin1Char('\n'));
            text += oneLine;
        } else {
            text += line;
        }
        text += QLatin1String("\r\n");
    }
    QByteArray whole;
    if (encoder.encodeExactly(text, whole))
        return whole;

    // Slow path: each line is encoded with substitution, and the bytes match the fast path apart
    // from the substituted characters.
    QByteArray bytes;
    QString chartNo;
    for (QString line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) {
            line.remove(QLatin1Char('\r'));
            line.remove(QLatin1Char('\n'));
        }
        // The chart number comes from value 13 of the latest RE line, so warnings for the records
        // that follow name that patient; before any RE line it is empty.
        if (line.startsWith(QLatin1String("RE,")))
            chartNo = line.section(QLatin1Char(','), 13, 13).trimmed();
        QList<char32_t> lost;
        bytes += encoder.encode(line, &lost);
        bytes += "\r\n";
        // With no warnings list (as for tnk.csv) the per-value pass is skipped.
        if (lost.isEmpty() || warnings == nullptr)
            continue;
        // Each value is encoded again on its own to find the ones holding the lost characters.
        const QStringList values = line.split(QLatin1Char(','));
        const QString recordId = values.value(0).trimmed();
        for (int position = 0; position < int(values.size()); ++position) {
            QList<char32_t> lostHere;
            encoder.encode(values.at(position), &lostHere);
            if (lostHere.isEmpty())
                continue;
            // IR and GO lines belong to the clinic, all others to the current chart number.
            const QString owner = recordId == QLatin1String("IR") || recordId == QLatin1String("GO")
                                      ? QStringLiteral("医療機関")
                                      : QStringLiteral("カルテ番号 ") + chartNo;
            warnings->append(QStringLiteral("Shift_JISにない文字を「〓」にしました: ") + owner +
                             QStringLiteral(" ") + recordId + QStringLiteral(" ") +
                             valueNameOf(recordId, position) + QStringLiteral("「") + values.at(position) +
                             QStringLiteral("」の「") + lostCharactersText(lostHere) + QStringLiteral("」"));
        }
    }
    return bytes;
}

namespace OrcaMonth {

QString current(const QDate& today) {
    return today.toString(QStringLiteral("yyyyMM"));
}

// Example: 2024-01-15 -> "202312".
QString previous(const QDate& today) {
    return today.addMonths(-1).toString(QStringLiteral("yyyyMM"));
}

// The 10th still proposes the previous month: 2024-04-10 -> "202403", 2024-04-11 -> "202404".
QString proposed(const QDate& today) {
    return today.day() > 10 ? current(today) : previous(today);
}

// Takes the two month digits, so "202404" gives "04月対象".
QString radioCaption(const QString& yyyymm) {
    return yyyymm.mid(4, 2) + QStringLiteral("月対象");
}

// An invalid "yyyymm" gives an empty string rather than a year.
QString eraYearOf(const QString& yyyymm) {
    const QDate first = firstDayOf(yyyymm);
    return first.isValid() ? twoDigits(eraYear(first)) : QString();
}

// Fixed lists cover the era change; later years map year - 2018, e.g. in 2024 the loop gives "05",
// "06", "07".
QStringList eraYearChoices(const QDate& today) {
    const int year = today.year();
    if (year == 2019)
        return {QStringLiteral("30"), QStringLiteral("31"), QStringLiteral("01"), QStringLiteral("02")};
    if (year == 2020)
        return {QStringLiteral("31"), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};
    QStringList years;
    for (int y = year - 1; y <= year + 1; ++y)
        years.append(twoDigits(y >= 2019 ? y - 2018 : y - 1988));
    return years;
}

QString fromEraYear(const QString& eraYearText, const QString& monthText) {
    bool yearOk = false;
    bool monthOk = false;
    const int yearNumber = eraYearText.trimmed().toInt(&yearOk);
    const int month = monthText.trimmed().toInt(&monthOk);
    if (!yearOk || !monthOk || yearNumber < 1 || month < 1 || month > 12)
        return QString();
    // Example: "31" -> 2019, "06" with month "4" -> "202404".
    const int year = yearNumber >= 30 ? 1988 + yearNumber : 2018 + yearNumber;
    return QString::number(year) + padToTwoDigits(QString::number(month));
}

} // namespace OrcaMonth

// The letter names the file, e.g. month "202404" and kind "1" give "202404S.csv".
QString orcaFileLetter(const QString& payerKind) {
    if (payerKind == QLatin1String("1"))
        return QStringLiteral("S");
    if (payerKind == QLatin1String("2"))
        return QStringLiteral("K");
    if (payerKind == QLatin1String("6"))
        return QStringLiteral("R");
    return QString();
}

QString orcaPayerName(const QString& payerKind) {
    if (payerKind == QLatin1String("1"))
        return QStringLiteral("社保");
    if (payerKind == QLatin1String("2"))
        return QStringLiteral("国保");
    if (payerKind == QLatin1String("6"))
        return QStringLiteral("後期高齢者");
    return QString();
}

OrcaReceiptExport::OrcaReceiptExport(OrcaConnection& dataModule, OrcaSettings settings, QString logPath,
                                     QString outputFolder)
    : m_dataModule(dataModule), m_settings(std::move(settings)), m_logPath(std::move(logPath)),
      m_outputFolder(std::move(outputFolder)) {}

OrcaReceiptExport::~OrcaReceiptExport() = default;

// Drops the reader object; exportMonth also does this when opening fails or the run is stopped.
void OrcaReceiptExport::closeAccess() {
    m_orca.reset();
}

// COUNT is cleared only for a run that did not complete, and STATUS is filled with "9" only when
// nothing set it.
void OrcaReceiptExport::finishStatus(bool errorFlag) {
    if (errorFlag)
        OrcaStatus::setCount(0);
    if (OrcaStatus::status().isEmpty())
        OrcaStatus::setStatus(QStringLiteral("9"));
}

void OrcaReceiptExport::log(const QString& text) {
    appendLogLine(m_logPath, text);
}

// Tells the work control of this thread, when there is one, what the run is
// doing.
void OrcaReceiptExport::reportStep(const QString& status) {
    // Without a work control on this thread only the observer, when set, hears the step.
    if (WorkControl* control = WorkControl::ofThisThread())
        control->setStatus(status);
    if (m_stepObserver)
        m_stepObserver(status);
}

QString orcaExportStoppedMessage() {
    return QStringLiteral("ORCAデータ取込を中止しました。\nファイルは作成していません。");
}

// Only openError is shown here; exceptions from exportMonth pass through to the caller.
OrcaRunResult OrcaReceiptExport::exportMonthWithMessages(const QString& month, const QString& payerKind) {
    OrcaRunResult result = exportMonth(month, payerKind);
    if (!result.openError.isEmpty())
        messenger().show(QStringLiteral("メッセージ"), result.openError, MessageIcon::None);
    return result;
}

OrcaRunResult OrcaReceiptExport::exportMonth(const QString& month, const QString& payerKind) {
    OrcaRunResult result;
    // The flag is cleared only at the very end of a completed run, so any exception or early
    // return leaves it set.
    m_bErr = true;
    OrcaStatus::clear();
    m_month = month;
    m_payerKind = payerKind;
    // The caches are per month, so a second run on the same object must not reuse the previous
    // run's patients or combinations.
    m_combinationKinds.clear();
    m_combinationsRead = false;
    m_patientsByChart.clear();
    m_clinic = OrcaClinicRecord();
    // Checked before any status about the month or file is written; an unknown payer kind has no
    // file letter.
    if (!firstDayOf(month).isValid() || orcaFileLetter(payerKind).isEmpty())
        throw ConversionError(QStringLiteral("診療年月または提出先が正しくありません: ") + month +
                              QStringLiteral(" ") + payerKind);

    OrcaStatus::setMonthText(formatEraShortOrMonth(month) + orcaPayerName(payerKind));
    m_filePath = QDir(m_outputFolder).filePath(month + orcaFileLetter(payerKind) + QStringLiteral(".csv"));
    result.file = m_filePath;
    OrcaStatus::setFile(m_filePath);

    // A known problem with the clinic number stops the run before any connection is tried, with
    // STATUS "9" and COUNT "0".
    if (!m_settings.hospNumProblem.isEmpty()) {
        result.openError = m_settings.hospNumProblem;
        OrcaStatus::setCount(0);
        OrcaStatus::setStatus(QStringLiteral("9"));
        return result;
    }
    reportStep(QStringLiteral("ORCAに接続しています"));
    // Anything but 0 after the reader is built counts as a failed open, whose text openError()
    // gives.
    int error = 1;
    m_dataModule.setDatabaseName(m_settings.database);
    m_orca = std::make_unique<OrcaReader>(m_dataModule, m_settings.server, error, m_logPath,
                                          m_settings.password, m_settings.user, QStringLiteral("UTF8"));
    m_orca->setHospNum(m_settings.hospNum);
    if (error != 0) {
        result.openError = m_orca->openError();
        m_orca.reset();
        OrcaStatus::setCount(0);
        OrcaStatus::setStatus(QStringLiteral("9"));
        return result;
    }
    result.connected = true;

    // The clinic is read with the month's last day as its date before the receipt records.
    try {
        stopIfRequested();
        m_clinic.date = monthEndYmd(month);
        m_orca->readClinic(m_clinic);

        m_warnings.clear();
        // Warnings are cleared first so the result holds only this run's lines.
        result.count = connectOrca();
    } catch (const OrcaReadStopped&) {
        // Nothing was written: the receipt file takes its name last.
        log(m_month + m_payerKind + QStringLiteral("の取込を中止しました"));
        m_orca.reset();
        OrcaStatus::setCount(0);
        OrcaStatus::setStatus(QStringLiteral("8"));
        result.count = 0;
        result.cancelled = true;
        return result;
    }
    // Zero receipt lines return before writeFile, so no file is written then.
    result.fileWritten = result.count > 0;
    result.warnings = m_warnings;
    OrcaStatus::setCount(result.count);
    OrcaStatus::setStatus(QStringLiteral("1"));
    OrcaStatus::setEnd(QStringLiteral("1"));
    m_bErr = false;
    return result;
}

// Reads everything for the run and writes the file; it returns the number of receipt lines read,
// including those later skipped for sjkbn.
int OrcaReceiptExport::connectOrca() {
    log(QStringLiteral("ORCA IP:") + m_settings.server + QStringLiteral(" ユーザーID:") + m_settings.user +
        QStringLiteral(" パスワード：") + maskedPassword(m_settings.password) + QStringLiteral(" まるめ：") +
        QString::number(m_settings.rounding) + QStringLiteral(" 医療機関識別番号：") +
        QString::number(m_settings.hospNum));
    log(m_month + m_payerKind + QStringLiteral("情報を取得しています"));
    reportStep(QStringLiteral("レセプト情報を取得しています"));

    OrcaReceiptLines receipts;
    m_orca->listReceiptLines(m_month, m_payerKind.toInt(), receipts, m_settings.rounding, m_clinic.syoho);
    // Filled before the empty check so patientOfChart can answer from the receipt list.
    rememberPatientsOf(receipts);
    // Nothing is written for an empty month; an older file stays as it was.
    if (receipts.isEmpty()) {
        log(QStringLiteral("診療年月：") + m_month + QStringLiteral(" 提出先：") + m_payerKind +
            QStringLiteral(" ") + m_clinic.syoho);
        return 0;
    }
    log(QStringLiteral("tbl_receden 対象件数:") + QString::number(receipts.size()) + QStringLiteral("件"));
    stopIfRequested();

    if (m_settings.fetchOutcomeDates) {
        log(m_month + m_payerKind + QStringLiteral("転帰情報を取得しています"));
        reportStep(QStringLiteral("転帰情報を取得しています"));
        OrcaOutcomes outcomes;
        m_orca->listOutcomes(m_month, outcomes);
        stopIfRequested();
        log(m_month + m_payerKind + QStringLiteral("転帰情報を書き込んでいます"));
        // The stable sort keeps each patient's outcomes in the order read.
        std::stable_sort(outcomes.begin(), outcomes.end(),
                         [](const OrcaOutcome& a, const OrcaOutcome& b) { return a.ptid < b.ptid; });
        log(m_month + m_payerKind + QStringLiteral("転帰情報を書き込んでいます"));
        addOutcomeDates(receipts, outcomes);
    }

    log(m_clinic.syoho == QLatin1String("0") ? QStringLiteral("院内処方内容取得")
                                             : QStringLiteral("院外処方内容取得"));
    stopIfRequested();
    reportStep(QStringLiteral("処方内容を取得しています"));
    OrcaDrugRecords drugs;
    // With rounding 0 no drug records are read, so the file gets no drug lines and no combinations
    // are read.
    if (m_settings.rounding != 0) {
        m_orca->listOutsideDrugs(m_month, m_settings.rounding, drugs);
        log(QStringLiteral("tbl_sryact 対象件数：") + QString::number(drugs.size()) + QStringLiteral("件"));
    }
    log(QStringLiteral("カルテ番号sort"));
    std::stable_sort(drugs.begin(), drugs.end(),
                     [](const OrcaDrugRecord& a, const OrcaDrugRecord& b) { return a.ptid < b.ptid; });
    // Combinations are only needed to filter drug lines, so they are read only when there are
    // drugs.
    if (!drugs.isEmpty())
        rememberCombinations();
    stopIfRequested();

    reportStep(QStringLiteral("ファイルを作成しています"));
    writeFile(outsidePrescriptionLines(receipts, drugs));
    return int(receipts.size());
}

void OrcaReceiptExport::addOutcomeDates(OrcaReceiptLines& receipts, const OrcaOutcomes& outcomes) {
    // The outcomes of each patient, in the order given.
    QHash<qint64, QList<qsizetype>> outcomesOfPatient;
    for (qsizetype i = 0; i < outcomes.size(); ++i)
        outcomesOfPatient[outcomes.at(i).ptid].append(i);
    const QList<qsizetype> none;

    QStringList comparisons;
    qint64 patientId = 0;
    QString kanaName;
    // Points at the current patient's outcomes; `none` covers records before the first RE and
    // patients without outcomes.
    const QList<qsizetype>* patientOutcomes = &none;
    for (OrcaReceiptLine& receipt : receipts) {
        const QString recordId = recordIdOf(receipt.recedata);
        if (recordId == QLatin1String("RE")) {
            // The chart number is value 13 of an RE record.
            patientId = patientOfChart(valueAt(receipt.recedata, 13).trimmed(), kanaName);
            const auto found = outcomesOfPatient.constFind(patientId);
            patientOutcomes = found == outcomesOfPatient.constEnd() ? &none : &*found;
            continue;
        }
        // Only SY records of a patient with outcomes and a non-empty value 3 are compared.
        if (recordId != QLatin1String("SY") || patientOutcomes->isEmpty() ||
            valueAt(receipt.recedata, 3).trimmed().isEmpty())
            continue;
        QStringList fields = receipt.recedata.split(QLatin1Char(','));
        const QString code = fields.value(1).trimmed();
        const QString startDate = westernDate(fields.value(2));
        const QString name = fields.value(5).trimmed();
        bool changed = false;
        for (const qsizetype index : *patientOutcomes) {
            const OrcaOutcome& outcome = outcomes.at(index);
            // Every comparison is written to tnk.csv, matched or not.
            comparisons.append(QStringList{QString::number(patientId), kanaName,
                                           QString::number(outcome.ptid), outcome.byomei, outcome.khnbyomeicd,
                                           outcome.sryymd, outcome.tenkiymd}
                                   .join(QLatin1Char(',')));
            // A coded disease is the same by its code and start date. The
            // code of uncoded diseases ("0000999") is shared by all of them,
            // so those are the same only when their names agree too.
            const bool uncoded = code == QLatin1String(uncodedDiseaseCode);
            // Example: code "0000999" with the same start date still needs equal names; any other
            // code needs only code and date.
            const bool sameDisease = code == outcome.khnbyomeicd && startDate == outcome.sryymd &&
                                     (!uncoded || name == outcome.byomei);
            // When several outcomes match, the last one's date stays because each overwrites value
            // 8.
            if (!sameDisease)
                continue;
            // The outcome date goes to position 8, behind the comment.
            while (fields.size() < 9)
                fields.append(QString());
            fields[8] = outcome.tenkiymd;
            changed = true;
        }
        // Records without a match keep their exact stored text.
        if (changed)
            receipt.recedata = fields.join(QLatin1Char(','));
    }
    // tnk.csv is written before the receipt file and without warnings, even when there are no
    // comparisons.
    writeComparisons(comparisons);
}

void OrcaReceiptExport::writeComparisons(const QStringList& lines) {
    writeAtomically(QDir(m_outputFolder).filePath(QStringLiteral("tnk.csv")),
                    encodeReceiptFile(lines, nullptr));
}

// Lays out the file: the IR line, the receipt records with each patient's drug lines after them,
// then a GO line with the count of RE records and the total points.
QStringList OrcaReceiptExport::outsidePrescriptionLines(const OrcaReceiptLines& receipts,
                                                        const OrcaDrugRecords& drugs) {
    QStringList lines;
    lines.append(receiptFileLine(clinicRecord()));

    int receiptCount = 0;
    qint64 totalPoints = 0;
    QString chartNo;
    qint64 patientId = 0;
    QString inOutKind;
    // True while no drug lines are pending for the current patient.
    bool served = true; // no patient yet

    // The drugs of each patient, in the order given.
    QHash<qint64, QList<qsizetype>> drugsOfPatient;
    for (qsizetype i = 0; i < drugs.size(); ++i)
        drugsOfPatient[drugs.at(i).ptid].append(i);

    // Writes the current patient's drugs whose nyugaikbn matches the latest RE record and whose
    // combination maps to this run's payer kind, then marks them done so each patient's drugs are
    // written once.
    auto writeDrugLines = [&]() {
        const auto found = drugsOfPatient.constFind(patientId);
        const QList<qsizetype> indexes = found == drugsOfPatient.constEnd() ? QList<qsizetype>() : *found;
        for (const qsizetype index : indexes) {
            const OrcaDrugRecord& drug = drugs.at(index);
            if (drug.nyugaikbn != inOutKind)
                continue;
            if (insuranceCombinationText(patientId, drug.hkncombi) != m_payerKind)
                continue;
            lines.append(receiptFileLine(drugRecord(drug)));
        }
        served = true;
    };

    WorkControl* control = WorkControl::ofThisThread();
    if (control != nullptr) {
        control->setTotal(receipts.size());
        control->setDone(0);
    }
    qsizetype recordsDone = 0;
    for (const OrcaReceiptLine& receipt : receipts) {
        // Progress and the stop check run every 256 records, and only with a work control.
        if (control != nullptr && ++recordsDone % 256 == 0) {
            control->setDone(recordsDone);
            stopIfRequested();
        }
        // Records with a non-empty sjkbn are left out entirely and are not counted.
        if (!receipt.sjkbn.trimmed().isEmpty())
            continue;
        const QString recordId = recordIdOf(receipt.recedata);
        if (recordId != QLatin1String("RE")) {
            // Written as stored; split and joined again it would be the same
            // text.
            if (recordId == QLatin1String("SI") && !served) {
                const QString code = valueAt(receipt.recedata, 3).trimmed();
                if (code == QLatin1String("120002910") || code == QLatin1String("120002710"))
                    writeDrugLines();
            }
            // The value count is the comma count plus one.
            const qsizetype values = receipt.recedata.count(QLatin1Char(',')) + 1;
            lines.append(values < minimumValuesOf(recordId) ? receipt.recedata + QLatin1Char(',')
                                                            : receipt.recedata);
            continue;
        }
        QStringList fields = receipt.recedata.split(QLatin1Char(','));
        const QString newChartNo = fields.value(13).trimmed();
        // A new chart number first flushes the previous patient's pending drugs.
        if (newChartNo != chartNo && !served)
            writeDrugLines();
        // Consecutive RE records of one chart keep the patient and its drug state; each still
        // counts as a receipt.
        if (newChartNo != chartNo) {
            QString kanaName;
            patientId = patientOfChart(newChartNo, kanaName);
            chartNo = newChartNo;
            served = false;
            m_kanaName = kanaName;
        }
        inOutKind = receipt.nyugaikbn;
        ++receiptCount;
        totalPoints += receipt.totalten;
        while (fields.size() < 2)
            fields.append(QString());
        // Value 1 is renumbered 1, 2, 3... over the RE records written.
        fields[1] = QString::number(receiptCount);
        while (fields.size() < 38)
            fields.append(QString());
        // Value 36 gets the kana name from the patient lookup, e.g. an RE record of 20 values is
        // padded to 38 first.
        fields[36] = m_kanaName;
        lines.append(fields.join(QLatin1Char(',')));
    }
    // The last patient's drugs go in before the GO line.
    if (!served)
        writeDrugLines();

    lines.append(receiptFileLine(closingRecord(receiptCount, totalPoints)));
    if (control != nullptr)
        control->setDone(receipts.size());
    return lines;
}

// Value order: payer kind, kenBng, tensu, receHspcd, an empty value, the trimmed name, the
// following month and "00".
ReceiptFileRecord OrcaReceiptExport::clinicRecord() const {
    ReceiptFileRecord line;
    line.RecNo = QStringLiteral("IR");
    line.Data = {m_payerKind, m_clinic.kenBng,         m_clinic.tensu,          m_clinic.receHspcd,
                 QString(),   m_clinic.name.trimmed(), followingMonth(m_month), QStringLiteral("00")};
    return line;
}

ReceiptFileRecord OrcaReceiptExport::closingRecord(int receipts, qint64 totalPoints) const {
    ReceiptFileRecord line;
    line.RecNo = QStringLiteral("GO");
    line.Data = {QString::number(receipts), QString::number(totalPoints), QStringLiteral("99")};
    return line;
}

// Codes starting with '6' make IY records, others SI; values 4 and 6 to 11 stay empty and values
// 12 to 42 hold the 31 day counts.
ReceiptFileRecord OrcaReceiptExport::drugRecord(const OrcaDrugRecord& drug) const {
    ReceiptFileRecord line;
    line.RecNo = drug.cd.startsWith(QLatin1Char('6')) ? QStringLiteral("IY") : QStringLiteral("SI");
    line.Data.resize(43);
    line.Data[0] = drug.sryKbn;
    line.Data[1] = QStringLiteral("1");
    line.Data[2] = drug.cd;
    line.Data[3] = drug.suryo;
    line.Data[5] = QString::number(drug.zaikaisu);
    for (int day = 0; day < 31; ++day)
        line.Data[12 + day] = QString::number(drug.day[std::size_t(day)]);
    return line;
}

// Keys are "ptid/combination"; once all combinations are read, a miss is not queried and the
// default combination's hknnum decides, and that result is cached too.
QString OrcaReceiptExport::insuranceCombinationText(qint64 patientId, int combinationNo) {
    const QString key = QString::number(patientId) + QLatin1Char('/') + QString::number(combinationNo);
    const auto known = m_combinationKinds.constFind(key);
    if (known != m_combinationKinds.constEnd())
        return *known;
    OrcaInsuranceCombination combination;
    // Every combination of the month's patients is known once read: one
    // that is not there is not in the database either.
    if (!m_combinationsRead)
        m_orca->findInsuranceCombination(combinationNo, combination, patientId);
    const QString kind = combinationKindOf(combination.hknnum);
    m_combinationKinds.insert(key, kind);
    return kind;
}

// Any other number, empty included, maps to "1".
QString OrcaReceiptExport::combinationKindOf(const QString& insuranceNo) {
    if (insuranceNo == QLatin1String("039") || insuranceNo == QLatin1String("040"))
        return QStringLiteral("6");
    if (insuranceNo == QLatin1String("060") || insuranceNo == QLatin1String("067"))
        return QStringLiteral("2");
    return QStringLiteral("1");
}

// Uses the same key form as insuranceCombinationText, then marks the combinations as read so later
// misses skip the query.
void OrcaReceiptExport::rememberCombinations() {
    OrcaInsuranceCombinations combinations;
    m_orca->listInsuranceCombinations(m_month, combinations);
    for (const OrcaInsuranceCombination& combination : combinations)
        m_combinationKinds.insert(QString::number(combination.ptid) + QLatin1Char('/') +
                                      QString::number(combination.hkncombinum),
                                  combinationKindOf(combination.hknnum));
    m_combinationsRead = true;
}

// Lines without a chart number are skipped; a repeated chart number keeps the last line's patient.
void OrcaReceiptExport::rememberPatientsOf(const OrcaReceiptLines& receipts) {
    m_patientsByChart.clear();
    for (const OrcaReceiptLine& receipt : receipts)
        if (!receipt.ptnum.isEmpty())
            m_patientsByChart.insert(receipt.ptnum, {receipt.ptid, receipt.kananame});
}

qint64 OrcaReceiptExport::patientOfChart(const QString& chartNo, QString& kanaName) {
    // The receipt list carries each receipt's patient (chart number, id,
    // kana name) from the same tables; others are asked for once.
    const auto known = m_patientsByChart.constFind(chartNo);
    if (known != m_patientsByChart.constEnd()) {
        kanaName = known->second;
        return known->first;
    }
    // The answer is cached whatever it is, so each unknown chart asks the reader once.
    const qint64 patientId = m_orca->findPatientId(chartNo, kanaName);
    m_patientsByChart.insert(chartNo, {patientId, kanaName});
    return patientId;
}

// Each value is followed by a comma, so every line ends in one, e.g. GO with 5 receipts and 1234
// points -> "GO,5,1234,99,".
QString OrcaReceiptExport::receiptFileLine(const ReceiptFileRecord& line) {
    const int count = valueCountOf(line.RecNo, int(line.Data.size()));
    QString text = line.RecNo + QLatin1Char(',');
    for (int i = 0; i < count; ++i) {
        QString value = line.Data.value(i);
        // Values 13 to 43 (the day counts) are left empty when they are 0.
        if (i >= 12 && value == QLatin1String("0"))
            value.clear();
        text += value + QLatin1Char(',');
    }
    return text;
}

// Warnings go to the log and to the run's result before the bytes are written atomically.
void OrcaReceiptExport::writeFile(const QStringList& lines) {
    QStringList warnings;
    const QByteArray bytes = encodeReceiptFile(lines, &warnings);
    for (const QString& warning : warnings)
        log(warning);
    m_warnings += warnings;
    writeAtomically(m_filePath, bytes);
}

} // namespace tesmarin
