/*
 * Recognises the kind of a master file from the shape of its records and explains why a file is
 * not the kind a loader expects. masterFileKindOfRecord trims every field and tests the patterns
 * in a fixed order, returning the first one that matches. masterFileKindProblem reads up to 20
 * non-blank records from an opened reader and stops at the first one the expected kind accepts. It
 * tallies the other recognised kinds, rewinds the reader, and builds a message naming the kind
 * seen most often.
 */
#include "master/MasterFileKind.h"

#include "core/TextFileReader.h"

#include <QHash>
#include <algorithm>

namespace tesmarin {

namespace {

// Records not accepted beyond this many end the look at a file.
constexpr int recordsLookedAt = 20;

// Only ASCII digits count, and the length must lie within the given bounds, so "１２" is rejected.
bool isDigits(const QString& text, qsizetype shortest, qsizetype longest) {
    return text.size() >= shortest && text.size() <= longest &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isLetters(const QString& text, qsizetype shortest, qsizetype longest) {
    return text.size() >= shortest && text.size() <= longest &&
           std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

// The kinds whose records a file of the expected kind may hold: a
// disease-kind list is often cut from the disease file itself. The disease
// file must have names: a list given in its place would empty them.
bool accepts(MasterFileKind expected, MasterFileKind found) {
    // A file given as a disease-kind list may hold disease-master records, but never the reverse.
    if (expected == found)
        return true;
    return expected == MasterFileKind::DiseaseCodes && found == MasterFileKind::Diseases;
}

} // namespace

QString masterFileKindName(MasterFileKind kind) {
    switch (kind) {
    case MasterFileKind::Diseases:
        return QStringLiteral("病名マスター（病名セット）");
    case MasterFileKind::DiseaseCodes:
        return QStringLiteral("病名コードの一覧（糖尿病・高血圧症・脂質異常症ファイル）");
    case MasterFileKind::Modifiers:
        return QStringLiteral("修飾語マスター（修飾語セット）");
    case MasterFileKind::OrcaProcedures:
        return QStringLiteral("ORCA の診療行為マスター（ＯＲＣＡマスタセット）");
    case MasterFileKind::BasicMaster:
        return QStringLiteral("基本マスター（コメントマスタセット）");
    case MasterFileKind::OmitCodes:
        return QStringLiteral("除外コードの一覧（除外情報）");
    case MasterFileKind::Phrases2022:
        return QStringLiteral("定型文のファイル（定型文作成）");
    case MasterFileKind::Phrases2024:
        return QStringLiteral("定型文 2024 のファイル（定型文2024作成）");
    case MasterFileKind::Receipts:
        return QStringLiteral("レセ電データ（UKE）");
    case MasterFileKind::Unknown:
        break;
    }
    return QStringLiteral("不明な形式");
}

// The order of the tests decides between overlapping shapes. "111000110,20240401,x" is
// OrcaProcedures (nine digits, then eight digits), while "111000110" alone is OmitCodes.
// "1234567,糖尿病,3" is Diseases, "1234567" alone is DiseaseCodes, and "1234567,5,x" matches nothing
// and is Unknown.
MasterFileKind masterFileKindOfRecord(const QStringList& record) {
    QStringList f;
    for (const QString& field : record)
        f.append(field.trimmed());
    const qsizetype n = f.size();
    const QString f0 = f.value(0);
    const QString f1 = f.value(1);
    const QString f2 = f.value(2);
    static const QStringList receiptRecords = {
        QStringLiteral("IR"), QStringLiteral("RE"), QStringLiteral("HO"),
        QStringLiteral("KO"), QStringLiteral("SY"), QStringLiteral("SI"),
        QStringLiteral("IY"), QStringLiteral("TO"), QStringLiteral("GO")};
    // A receipt record needs at least three fields, so a short "RE" line is tested against the
    // other shapes.
    if (n >= 3 && receiptRecords.contains(f0))
        return MasterFileKind::Receipts;
    if (f0.compare(QLatin1String("SRYCD"), Qt::CaseInsensitive) == 0)
        return MasterFileKind::OrcaProcedures; // its header line
    if (isDigits(f0, 1, 1) && f1 == QLatin1String("Z") && !f2.isEmpty())
        return MasterFileKind::Modifiers;
    static const QStringList basicKinds = {QStringLiteral("S"), QStringLiteral("Y"), QStringLiteral("T"),
                                           QStringLiteral("C"), QStringLiteral("B")};
    // A C record needs no numeric code in position 2, so "1,C,,x" is BasicMaster. "1,S,111000110"
    // also qualifies.
    if (isDigits(f0, 1, 1) && basicKinds.contains(f1) && (isDigits(f2, 1, 9) || f1 == QLatin1String("C")))
        return MasterFileKind::BasicMaster;
    if (isDigits(f0, 9, 9) && n >= 3 && isDigits(f1, 8, 8))
        return MasterFileKind::OrcaProcedures;
    if (isDigits(f0, 9, 9) && n <= 3)
        return MasterFileKind::OmitCodes;
    if (isDigits(f0, 7, 7)) {
        if (n >= 3 && !f1.isEmpty() && !isDigits(f1, 1, 100))
            return MasterFileKind::Diseases;
        if (n <= 2)
            return MasterFileKind::DiseaseCodes;
    }
    // "1,2,①,phrase" is Phrases2024 and "AB,3,phrase" is Phrases2022.
    if (n >= 4 && isDigits(f0, 1, 3) && isDigits(f1, 1, 3))
        return MasterFileKind::Phrases2024;
    if (n >= 3 && isLetters(f0, 1, 4) && isDigits(f1, 1, 10))
        return MasterFileKind::Phrases2022;
    return MasterFileKind::Unknown;
}

QString emptyFileProblem() {
    return QStringLiteral("空のファイルです。");
}

QString masterFileKindProblem(TextFileReader& reader, MasterFileKind expected) {
    QHash<MasterFileKind, int> others;
    bool matched = false;
    bool anyLine = false; // a line that is not blank, too long ones included
    int records = 0;
    qint64 firstLine = 0;
    QStringList fields;
    for (;;) {
        const TextFileReader::Status status = reader.nextFields(fields);
        if (status == TextFileReader::Status::End || status == TextFileReader::Status::Error)
            break;
        // A line that is too long still shows the file is not empty, but it is not classified.
        if (status == TextFileReader::Status::TooLong)
            anyLine = true;
        // A line whose fields are all blank is neither classified nor counted toward the 20.
        if (status != TextFileReader::Status::Line || fields.join(QString()).trimmed().isEmpty())
            continue;
        anyLine = true;
        // Keeps the line number of the first non-blank record, for the message that names where
        // the look began.
        if (firstLine == 0)
            firstLine = reader.lineNumber();
        const MasterFileKind kind = masterFileKindOfRecord(fields);
        if (accepts(expected, kind)) {
            matched = true;
            break;
        }
        if (kind != MasterFileKind::Unknown)
            ++others[kind];
        if (++records >= recordsLookedAt)
            break;
    }
    // A reading error or a failed rewind returns an empty problem, so the failure is reported
    // through the reader's error instead.
    if (!reader.error().isEmpty() || !reader.rewind())
        return QString();
    const QString nothingStored = QStringLiteral("何も登録していません。");
    if (!anyLine)
        return emptyFileProblem() + nothingStored;
    // records stays 0 only when every non-blank line was too long, so no verdict on the kind is
    // given.
    if (matched || records == 0)
        return QString();
    const QString wanted = masterFileKindName(expected) + QStringLiteral("のファイルではありません。");
    if (others.isEmpty())
        return wanted +
               QStringLiteral("先頭の %1 行（%2 行目から）に%3の形の行がありません。")
                   .arg(records)
                   .arg(firstLine)
                   .arg(masterFileKindName(expected)) +
               nothingStored;
    // max_element compares the counts, so it finds the kind seen most often. On a tie, the hash's
    // iteration order decides which kind wins.
    const auto most = std::max_element(others.begin(), others.end());
    return wanted + masterFileKindName(most.key()) + QStringLiteral("のようです。") + nothingStored;
}

} // namespace tesmarin
