#include "orca/OrcaReceiptExport.h"

#include "core/DateHelpers.h"
#include "core/Errors.h"
#include "core/Messenger.h"
#include "core/Settings.h"
#include "core/SystemCodePage.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>

namespace tesmarin {

namespace {

// The disease code of a disease written by name only.
constexpr const char* uncodedDiseaseCode = "0000999";

QString twoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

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
    const QString trimmed = text.trimmed();
    if (trimmed.size() != 7)
        return trimmed;
    try {
        return IFGetHzk5(trimmed);
    } catch (const ConversionError&) {
        return QString();
    }
}

// The number of values each generated record carries.
int valueCountOf(const QString& recordId, int given) {
    if (recordId == QLatin1String("IR"))
        return 8;
    if (recordId == QLatin1String("IY") || recordId == QLatin1String("SI") || recordId == QLatin1String("TO"))
        return 43;
    if (recordId == QLatin1String("GO"))
        return 3;
    return given;
}

// The number of values below which a stored record gets one empty value
// appended.
int minimumValuesOf(const QString& recordId) {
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
// stays as it was when writing fails).
void writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("ファイルを作成できません: ") + QDir::toNativeSeparators(path) +
                        QStringLiteral(" (") + file.errorString() + QStringLiteral(")"));
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw FileError(QStringLiteral("ファイルを書き込めません: ") + QDir::toNativeSeparators(path) +
                        QStringLiteral(" (") + file.errorString() + QStringLiteral(")"));
    }
    if (!file.commit())
        throw FileError(QStringLiteral("ファイルを書き込めません: ") + QDir::toNativeSeparators(path) +
                        QStringLiteral(" (") + file.errorString() + QStringLiteral(")"));
}

} // namespace

QByteArray encodeReceiptFile(const QStringList& lines, QStringList* warnings) {
    SystemCodePageEncoder encoder;
    QByteArray bytes;
    QString chartNo;
    for (QString line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) {
            line.remove(QLatin1Char('\r'));
            line.remove(QLatin1Char('\n'));
        }
        if (line.startsWith(QLatin1String("RE,")))
            chartNo = line.section(QLatin1Char(','), 13, 13).trimmed();
        QList<char32_t> lost;
        bytes += encoder.encode(line, &lost);
        bytes += "\r\n";
        if (lost.isEmpty() || warnings == nullptr)
            continue;
        const QStringList values = line.split(QLatin1Char(','));
        const QString recordId = values.value(0).trimmed();
        for (int position = 0; position < int(values.size()); ++position) {
            QList<char32_t> lostHere;
            encoder.encode(values.at(position), &lostHere);
            if (lostHere.isEmpty())
                continue;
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

QString previous(const QDate& today) {
    return today.addMonths(-1).toString(QStringLiteral("yyyyMM"));
}

QString proposed(const QDate& today) {
    return today.day() > 10 ? current(today) : previous(today);
}

QString radioCaption(const QString& yyyymm) {
    return yyyymm.mid(4, 2) + QStringLiteral("月対象");
}

QString eraYearOf(const QString& yyyymm) {
    const QDate first = firstDayOf(yyyymm);
    return first.isValid() ? twoDigits(eraYear(first)) : QString();
}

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
    const int year = yearNumber >= 30 ? 1988 + yearNumber : 2018 + yearNumber;
    return QString::number(year) + IFGetHitoketa(QString::number(month));
}

} // namespace OrcaMonth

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

OrcaReceiptExport::OrcaReceiptExport(TDMDB& dataModule, OrcaSettings settings, QString logPath,
                                     QString outputFolder)
    : m_dataModule(dataModule), m_settings(std::move(settings)), mstLogPath(std::move(logPath)),
      m_outputFolder(std::move(outputFolder)) {}

OrcaReceiptExport::~OrcaReceiptExport() = default;

void OrcaReceiptExport::closeAccess() {
    mclOrca.reset();
}

void OrcaReceiptExport::finishStatus(bool errorFlag) {
    if (errorFlag)
        OrcaStatus::setCount(0);
    if (OrcaStatus::status().isEmpty())
        OrcaStatus::setStatus(QStringLiteral("9"));
}

void OrcaReceiptExport::log(const QString& text) {
    WrtLog(mstLogPath, text);
}

OrcaRunResult OrcaReceiptExport::OrcaSet(const QString& month, const QString& payerKind) {
    OrcaRunResult result;
    m_bErr = true;
    OrcaStatus::clear();
    mstNgt = month;
    mstSKKbn = payerKind;
    m_combinationKinds.clear();
    gclSstRec = TMInfSstinfRecord();
    if (!firstDayOf(month).isValid() || orcaFileLetter(payerKind).isEmpty())
        throw ConversionError(QStringLiteral("診療年月または提出先が正しくありません: ") + month +
                              QStringLiteral(" ") + payerKind);

    OrcaStatus::setNgt(IFGetHzk3(month) + orcaPayerName(payerKind));
    m_filePath = QDir(m_outputFolder).filePath(month + orcaFileLetter(payerKind) + QStringLiteral(".csv"));
    result.file = m_filePath;
    OrcaStatus::setFile(m_filePath);

    int error = 1;
    mclOrca = std::make_unique<TPGDataAccess>(m_dataModule, m_settings.server, error, mstLogPath,
                                              m_settings.password, m_settings.user, QStringLiteral("UTF8"));
    mclOrca->setHospNum(m_settings.hospNum);
    if (error != 0) {
        messenger().show(QStringLiteral("メッセージ"), mclOrca->openError(), MessageIcon::None);
        mclOrca.reset();
        OrcaStatus::setCount(0);
        OrcaStatus::setStatus(QStringLiteral("9"));
        return result;
    }
    result.connected = true;

    gclSstRec.mstDate = IFGetHzk19(month);
    mclOrca->IFGetSst(gclSstRec);

    m_warnings.clear();
    result.count = ConectOrca();
    result.fileWritten = result.count > 0;
    result.warnings = m_warnings;
    OrcaStatus::setCount(result.count);
    OrcaStatus::setStatus(QStringLiteral("1"));
    OrcaStatus::setEnd(QStringLiteral("1"));
    m_bErr = false;
    return result;
}

int OrcaReceiptExport::ConectOrca() {
    log(QStringLiteral("ORCA IP:") + m_settings.server + QStringLiteral(" ユーザーID:") + m_settings.user +
        QStringLiteral(" パスワード：") + maskedPassword(m_settings.password) + QStringLiteral(" まるめ：") +
        QString::number(m_settings.rounding) + QStringLiteral(" 医療機関識別番号：") +
        QString::number(m_settings.hospNum));
    log(mstNgt + mstSKKbn + QStringLiteral("情報を取得しています"));

    TReceDenList receipts;
    mclOrca->IFMakeReceList(mstNgt, mstSKKbn.toInt(), receipts, m_settings.rounding, gclSstRec.mstSyoho);
    if (receipts.isEmpty()) {
        log(QStringLiteral("診療年月：") + mstNgt + QStringLiteral(" 提出先：") + mstSKKbn +
            QStringLiteral(" ") + gclSstRec.mstSyoho);
        return 0;
    }
    log(QStringLiteral("tbl_receden 対象件数:") + QString::number(receipts.size()) + QStringLiteral("件"));

    if (m_settings.fetchOutcomeDates) {
        log(mstNgt + mstSKKbn + QStringLiteral("転帰情報を取得しています"));
        TPtbyomeiList outcomes;
        mclOrca->IFMakeByomeiList(mstNgt, outcomes);
        log(mstNgt + mstSKKbn + QStringLiteral("転帰情報を書き込んでいます"));
        std::stable_sort(outcomes.begin(), outcomes.end(),
                         [](const TPtbyomei& a, const TPtbyomei& b) { return a.ptid < b.ptid; });
        log(mstNgt + mstSKKbn + QStringLiteral("転帰情報を書き込んでいます"));
        SetReceDenTnk(receipts, outcomes);
    }

    log(gclSstRec.mstSyoho == QLatin1String("0") ? QStringLiteral("院内処方内容取得")
                                                 : QStringLiteral("院外処方内容取得"));
    TSryRecordList drugs;
    if (m_settings.rounding != 0) {
        mclOrca->IFMakeYkziList(mstNgt, m_settings.rounding, drugs);
        log(QStringLiteral("tbl_sryact 対象件数：") + QString::number(drugs.size()) + QStringLiteral("件"));
    }
    log(QStringLiteral("カルテ番号sort"));
    std::stable_sort(drugs.begin(), drugs.end(),
                     [](const TSryRecord& a, const TSryRecord& b) { return a.minPtid < b.minPtid; });

    writeFile(SetReceDenGai(receipts, drugs));
    return int(receipts.size());
}

void OrcaReceiptExport::SetReceDenTnk(TReceDenList& receipts, const TPtbyomeiList& outcomes) {
    QStringList comparisons;
    qint64 patientId = 0;
    QString kanaName;
    for (TReceDen& receipt : receipts) {
        QStringList fields = receipt.recedata.split(QLatin1Char(','));
        const QString recordId = fields.value(0).trimmed();
        if (recordId == QLatin1String("RE")) {
            patientId = mclOrca->IFGetPtid(fields.value(13).trimmed(), kanaName);
            continue;
        }
        if (recordId != QLatin1String("SY") || fields.value(3).trimmed().isEmpty())
            continue;
        const QString code = fields.value(1).trimmed();
        const QString startDate = westernDate(fields.value(2));
        const QString name = fields.value(5).trimmed();
        bool changed = false;
        for (const TPtbyomei& outcome : outcomes) {
            if (outcome.ptid != patientId)
                continue;
            comparisons.append(QStringList{QString::number(patientId), kanaName,
                                           QString::number(outcome.ptid), outcome.byomei, outcome.khnbyomeicd,
                                           outcome.sryymd, outcome.tenkiymd}
                                   .join(QLatin1Char(',')));
            // A coded disease is the same by its code and start date. The
            // code of uncoded diseases ("0000999") is shared by all of them,
            // so those are the same only when their names agree too.
            const bool uncoded = code == QLatin1String(uncodedDiseaseCode);
            const bool sameDisease = code == outcome.khnbyomeicd && startDate == outcome.sryymd &&
                                     (!uncoded || name == outcome.byomei);
            if (!sameDisease)
                continue;
            // The outcome date goes to position 8, behind the comment.
            while (fields.size() < 9)
                fields.append(QString());
            fields[8] = outcome.tenkiymd;
            changed = true;
        }
        if (changed)
            receipt.recedata = fields.join(QLatin1Char(','));
    }
    writeComparisons(comparisons);
}

void OrcaReceiptExport::writeComparisons(const QStringList& lines) {
    writeAtomically(QDir(m_outputFolder).filePath(QStringLiteral("tnk.csv")),
                    encodeReceiptFile(lines, nullptr));
}

QStringList OrcaReceiptExport::SetReceDenGai(const TReceDenList& receipts, const TSryRecordList& drugs) {
    QStringList lines;
    lines.append(AddCsv(SetIR()));

    int receiptCount = 0;
    qint64 totalPoints = 0;
    QString chartNo;
    qint64 patientId = 0;
    QString inOutKind;
    bool served = true; // no patient yet

    auto writeDrugLines = [&]() {
        for (const TSryRecord& drug : drugs) {
            if (drug.minPtid != patientId || drug.mstNyugaikbn != inOutKind)
                continue;
            if (GetHkncmb(patientId, drug.minHkncombi) != mstSKKbn)
                continue;
            lines.append(AddCsv(SetTekiyo(drug)));
        }
        served = true;
    };

    for (const TReceDen& receipt : receipts) {
        if (!receipt.sjkbn.trimmed().isEmpty())
            continue;
        QStringList fields = receipt.recedata.split(QLatin1Char(','));
        const QString recordId = fields.value(0).trimmed();
        if (recordId == QLatin1String("RE")) {
            const QString newChartNo = fields.value(13).trimmed();
            if (newChartNo != chartNo && !served)
                writeDrugLines();
            if (newChartNo != chartNo) {
                QString kanaName;
                patientId = mclOrca->IFGetPtid(newChartNo, kanaName);
                chartNo = newChartNo;
                served = false;
                m_kanaName = kanaName;
            }
            inOutKind = receipt.nyugaikbn;
            ++receiptCount;
            totalPoints += receipt.totalten;
            while (fields.size() < 2)
                fields.append(QString());
            fields[1] = QString::number(receiptCount);
            while (fields.size() < 38)
                fields.append(QString());
            fields[36] = m_kanaName;
        } else if (recordId == QLatin1String("SI") && !served) {
            const QString code = fields.value(3).trimmed();
            if (code == QLatin1String("120002910") || code == QLatin1String("120002710"))
                writeDrugLines();
        }
        if (fields.size() < minimumValuesOf(recordId))
            fields.append(QString());
        lines.append(fields.join(QLatin1Char(',')));
    }
    if (!served)
        writeDrugLines();

    lines.append(AddCsv(SetGO(receiptCount, totalPoints)));
    return lines;
}

TReceCsv OrcaReceiptExport::SetIR() const {
    TReceCsv line;
    line.RecNo = QStringLiteral("IR");
    line.Data = {mstSKKbn,  gclSstRec.mstKenBng,         gclSstRec.mstTensu, gclSstRec.mstReceHspcd,
                 QString(), gclSstRec.mstName.trimmed(), IFGetHzk23(mstNgt), QStringLiteral("00")};
    return line;
}

TReceCsv OrcaReceiptExport::SetGO(int receipts, qint64 totalPoints) const {
    TReceCsv line;
    line.RecNo = QStringLiteral("GO");
    line.Data = {QString::number(receipts), QString::number(totalPoints), QStringLiteral("99")};
    return line;
}

TReceCsv OrcaReceiptExport::SetTekiyo(const TSryRecord& drug) const {
    TReceCsv line;
    line.RecNo = drug.mstCd.startsWith(QLatin1Char('6')) ? QStringLiteral("IY") : QStringLiteral("SI");
    line.Data.resize(43);
    line.Data[0] = drug.mstSryKbn;
    line.Data[1] = QStringLiteral("1");
    line.Data[2] = drug.mstCd;
    line.Data[3] = drug.mstSuryo;
    line.Data[5] = QString::number(drug.minZaikaisu);
    for (int day = 0; day < 31; ++day)
        line.Data[12 + day] = QString::number(drug.mstDay[std::size_t(day)]);
    return line;
}

QString OrcaReceiptExport::GetHkncmb(qint64 patientId, int combinationNo) {
    const QString key = QString::number(patientId) + QLatin1Char('/') + QString::number(combinationNo);
    const auto known = m_combinationKinds.constFind(key);
    if (known != m_combinationKinds.constEnd())
        return *known;
    THknCombi combination;
    mclOrca->IFGetHCmb(combinationNo, combination, patientId);
    QString kind = QStringLiteral("1");
    if (combination.hknnum == QLatin1String("039") || combination.hknnum == QLatin1String("040"))
        kind = QStringLiteral("6");
    else if (combination.hknnum == QLatin1String("060") || combination.hknnum == QLatin1String("067"))
        kind = QStringLiteral("2");
    m_combinationKinds.insert(key, kind);
    return kind;
}

QString OrcaReceiptExport::AddCsv(const TReceCsv& line) {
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

void OrcaReceiptExport::writeFile(const QStringList& lines) {
    QStringList warnings;
    const QByteArray bytes = encodeReceiptFile(lines, &warnings);
    for (const QString& warning : warnings)
        log(warning);
    m_warnings += warnings;
    writeAtomically(m_filePath, bytes);
}

} // namespace tesmarin
