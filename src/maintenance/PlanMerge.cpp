/*
 * Moves treatment plans from a transfer copy into this workstation's database. The free functions
 * copy the clinic database into a transfer folder and find that copy again. PlanMerge holds one
 * reader connection to a copy, lists the copy's plans missing here and adds the marked rows, each
 * in its own transaction. openSource or openValidatedSource must succeed first: without a source,
 * listSourcePlans and mergeMarkedPlans return empty results. Merge progress goes to the thread's
 * WorkControl and to the optional row observer.
 */
#include "maintenance/PlanMerge.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/DiseaseKind.h"
#include "core/TextHelpers.h"
#include "core/WorkControl.h"
#include "db/ClinicStoreRows.h"
#include "db/ClinicStores.h"
#include "db/DatabaseValidation.h"
#include "db/DbError.h"
#include "db/InputCheck.h"
#include "db/MergeSourceReader.h"
#include "maintenance/BackUp.h"
#include "maintenance/DatabaseFile.h"

#include <QDir>
#include <QFileInfo>

namespace tesmarin {

namespace {

// Only codes 1 and 2 have a text; any other code gives an empty text.
QString sexText(int sex) {
    if (sex == 1)
        return QStringLiteral("男");
    if (sex == 2)
        return QStringLiteral("女");
    return QString();
}

MergeRow rowOf(const StoredPlan& plan, const PatientRecord& patient, bool marked) {
    MergeRow row;
    row.marked = marked;
    // The chart number is trimmed before it is shown. When the patient lookup found nothing, the
    // patient fields keep PatientRecord's defaults.
    row.patientNo = plan.PATIENT_NO.trimmed();
    row.displayNo = shownChartNumber(row.patientNo);
    row.name = patient.PATIENT_NM;
    row.sex = patient.SEX;
    row.sexText = sexText(patient.SEX);
    row.mainDisease = patient.SYUBYO;
    row.diseaseText = diseaseKindName(patient.SYUBYO);
    row.kdate = plan.KDATE;
    row.dateText = formatEraShortOrMonth(plan.KDATE);
    row.birthday = patient.BIRTHDAY;
    row.kana = patient.PATIENT_KN;
    return row;
}

bool sameFile(const QString& a, const QString& b) {
    // canonicalFilePath is empty for a path that does not exist, so a target not yet created never
    // counts as the database. The isEmpty check keeps two missing paths from comparing equal.
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString transferFileName() {
    return QStringLiteral("Sub_TESMARIN.FDB");
}

QString mergeStoppedMessage(const MergeResult& result) {
    return QStringLiteral("統合を中止しました。\n中止するまでに取り込んだ患者数：%"
                          "1\n中止するまでに取り込んだ療養計画数：%2\n"
                          "取り込まなかった対象：%3件")
        .arg(result.patientsAdded)
        .arg(result.plansAdded)
        .arg(result.rowsLeft);
}

QString mergeBackupLabel() {
    return QStringLiteral("[統合]統合ボタン押下前");
}

TransferCopyResult copyToTransferFolder(const QString& folder) {
    TransferCopyResult result;
    const ClinicDatabaseFile database = clinicDatabaseFile();
    // The test is a substring match, so a configured path ending in TESMARIN.FDB passes; a name
    // without it gives NoDatabase with no target set.
    if (!database.configuredName.contains(QLatin1String("TESMARIN.FDB"))) {
        result.status = TransferCopyResult::Status::NoDatabase;
        return result;
    }
    result.target = QDir(folder).filePath(transferFileName());
    // The check runs only for a local database. Canonical paths make a link or a differently
    // written path to the database file count as the same file.
    if (!database.onAnotherComputer() && sameFile(database.localPath, result.target)) {
        result.error = QStringLiteral("コピー先がこの端末のデータベースそのものです: ") + result.target;
        return result;
    }
    // An empty error means success; otherwise the status stays Failed and the error says why.
    result.error = copyClinicDatabase(database, result.target);
    if (result.error.isEmpty())
        result.status = TransferCopyResult::Status::Copied;
    return result;
}

QString findTransferFile(const QString& folder) {
    if (folder.isEmpty())
        return QString();
    QStringList names;
    listBackupFiles(folder, names);
    // The whole name must match, ignoring case, so "Sub_TESMARIN.FDB.part" is passed over. The
    // first match in the listed names is returned.
    for (const QString& name : names) {
        if (name.compare(transferFileName(), Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(name);
    }
    return QString();
}

PlanMerge::PlanMerge(Connections& dataModule, ClinicStores& clinic)
    : m_dataModule(dataModule), m_clinic(clinic) {}

PlanMerge::~PlanMerge() {
    if (m_source)
        m_source->close();
}

bool PlanMerge::hasSource() const {
    return m_source != nullptr;
}

QString damagedTransferFileMessage() {
    return QStringLiteral("転送ファイルが壊れています");
}

namespace {

// Where the merge source connection opens the copy: with the embedded engine,
// or through the server on this computer when the workstation uses one.
FirebirdLocation transferFileLocation(const QString& file) {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    const bool serverConfigured = !settings::readText(settings::data::clinicServer).trimmed().isEmpty();
    return FirebirdLocation{serverConfigured ? QStringLiteral("localhost") : QString(), file,
                            credentials.user, credentials.password, credentials.role};
}

} // namespace

QString PlanMerge::openSource(const QString& file) {
    return openSourceConnection(file, true);
}

QString PlanMerge::openValidatedSource(const QString& file) {
    return openSourceConnection(file, false);
}

QString PlanMerge::openSourceConnection(const QString& file, bool validate) {
    // Reopening the file already open returns at once, without validating it again.
    if (m_source && file == m_sourceFile)
        return QString();
    // The old reader is dropped before the new file is tried, so a failed open leaves no source at
    // all, even when one was open before.
    if (m_source) {
        m_source->close();
        m_source.reset();
        m_sourceFile.clear();
    }
    // A damaged copy (a scrambled page on the medium) can still be opened
    // and then reads as a database without plans; the engine's validation
    // tells it apart before anything of it is listed.
    const DatabaseValidation validation =
        validate ? validateFirebirdDatabase(transferFileLocation(file)) : DatabaseValidation();
    if (validate && !validation.sound()) {
        logDatabaseRefusal(damagedTransferFileMessage() + QStringLiteral(" ") + file,
                           validation.findings.join(QStringLiteral(" / ")));
        return damagedTransferFileMessage();
    }
    auto source = std::make_unique<MergeSourceReader>(m_dataModule, file);
    // When the connection did not open, its error text is returned and the reader is closed and
    // discarded, so m_source stays empty.
    if (!source->connection().isOpen()) {
        const QString reason = source->connection().openError();
        source->close();
        return reason;
    }
    m_source = std::move(source);
    m_sourceFile = file;
    return QString();
}

QList<MergeRow> PlanMerge::listSourcePlans() {
    QList<MergeRow> rows;
    if (!m_source)
        return rows;
    StoredPlanList plans;
    m_source->listPlans(plans);
    for (const StoredPlan& plan : plans) {
        StoredPlan here;
        here.PATIENT_NO = plan.PATIENT_NO;
        here.KDATE = plan.KDATE;
        // A plan counts as present when this database has one with the same chart number and
        // KDATE; such plans are left off the list.
        if (m_clinic.plans.find(here))
            continue;
        PatientRecord patient;
        patient.PATIENT_NO = plan.PATIENT_NO;
        // The result of the lookup is not checked: a copy without this patient still gives a row,
        // with empty patient fields.
        m_source->findPatient(patient);
        rows.append(rowOf(plan, patient, true));
    }
    return rows;
}

QList<MergeRow> PlanMerge::listOwnPlans() {
    QList<MergeRow> rows;
    StoredPlanList plans;
    m_clinic.plans.listAll(plans);
    for (const StoredPlan& plan : plans) {
        PatientRecord patient;
        patient.PATIENT_NO = plan.PATIENT_NO;
        m_clinic.patients.find(patient);
        // The rows of this database's own list are built unmarked.
        rows.append(rowOf(plan, patient, false));
    }
    return rows;
}

MergeResult PlanMerge::mergeMarkedPlans(const QList<MergeRow>& rows) {
    MergeResult result;
    if (!m_source)
        return result;
    SqlConnection& db = m_clinic.connection();
    WorkControl* control = WorkControl::ofThisThread();
    // The marked rows are counted first so the control's total is known. For example, 3 marked
    // rows out of 5 give a total of 3.
    int marked = 0;
    for (const MergeRow& row : rows)
        marked += row.marked ? 1 : 0;
    if (control != nullptr) {
        control->setTotal(marked);
        control->setDone(0);
    }
    int gone = 0;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const MergeRow& row = rows.at(index);
        if (!row.marked)
            continue;
        // The stop request is checked before each marked row, so a row already started finishes.
        // Stopping after 1 of 3 marked rows gives rowsLeft = 3 - 1 = 2.
        if (control != nullptr && control->cancelRequested()) {
            result.cancelled = true;
            result.rowsLeft = marked - gone;
            return result;
        }
        bool patientAdded = false;
        bool planAdded = false;
        // The patient and the plan of a row are one unit: a plan is never
        // added without its patient.
        const bool ok = db.inTransaction([&] {
            patientAdded = false;
            planAdded = false;
            const QDateTime now = Clock::now();
            const QString date = stampDate(now);
            const QString time = stampTime(now);

            PatientRecord here;
            here.PATIENT_NO = row.patientNo;
            if (!clinicrows::getPatient(db, here)) {
                PatientRecord there;
                there.PATIENT_NO = row.patientNo;
                if (m_source->findPatient(there)) {
                    PatientRecord added;
                    added.PATIENT_NO = row.patientNo.trimmed();
                    // Name, kana, sex and birthday come from the row, trimmed; LKBN and SYUBYO
                    // come from the copy's record. RDATE and RTIME are stamped with now.
                    added.PATIENT_NM = row.name.trimmed();
                    added.PATIENT_KN = row.kana.trimmed();
                    added.SEX = row.sex;
                    added.BIRTHDAY = row.birthday.trimmed();
                    added.LKBN = there.LKBN;
                    added.SYUBYO = there.SYUBYO;
                    added.RDATE = date;
                    added.RTIME = time;
                    db.changeUncommitted(clinicrows::patientInsertStatement(),
                                         clinicrows::patientInsertParams(added));
                    patientAdded = true;
                }
            }

            StoredPlan existing;
            existing.PATIENT_NO = row.patientNo;
            existing.KDATE = row.kdate;
            // A plan already here ends the unit successfully with nothing inserted. A patient
            // added just before is still committed, and the row is neither a failure nor an added
            // plan.
            if (clinicrows::getTesmarin(db, existing))
                return true;
            StoredPlan plan;
            plan.PATIENT_NO = row.patientNo;
            plan.KDATE = row.kdate;
            // A plan no longer found in the copy also ends the unit without failure or insertion.
            if (!m_source->findPlan(plan))
                return true;
            plan.RDATE = date;
            plan.RTIME = time;
            db.changeUncommitted(clinicrows::tesmarinInsertStatement(),
                                 clinicrows::tesmarinInsertParams(plan));
            planAdded = true;
            return true;
        });
        // Failed rows count as gone too, so the progress reaches the total set above.
        ++gone;
        if (control != nullptr)
            control->setDone(gone);
        if (m_rowObserver)
            m_rowObserver(gone);
        if (!ok) {
            // The date shown falls back to the stored KDATE when it has no short era form.
            result.failures.append(QStringLiteral("カルテ番号 ") + row.displayNo +
                                   QStringLiteral("　作成日 ") +
                                   (row.dateText.isEmpty() ? row.kdate : row.dateText));
            continue;
        }
        if (patientAdded)
            ++result.patientsAdded;
        if (planAdded) {
            ++result.plansAdded;
            // The index is the position in the list passed, unmarked rows included. For example,
            // rows [unmarked, marked] record index 1.
            result.addedRows.append(static_cast<int>(index));
        }
    }
    return result;
}

} // namespace tesmarin
