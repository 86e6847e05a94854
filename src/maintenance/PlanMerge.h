#pragma once

// Moving the plans written on a second workstation ("他端末(サブ)") into this
// workstation's clinic database ("本端末(メイン)"): the transfer copy on the
// sub workstation, the two lists on the main one and the adding of the marked
// rows. Plain classes; the screen MergeWindow and tesmarin-admin merge use them.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tesmarin {

class Connections;
class ClinicStores;
class MergeSourceReader;

// The transfer file's name in the chosen folder.
QString transferFileName(); // "Sub_TESMARIN.FDB"

// What copying this workstation's database to the transfer folder gave.
struct TransferCopyResult {
    enum class Status {
        Copied,     // a consistent copy that opened and was read back
        NoDatabase, // Data/DataBaseName does not name a TESMARIN.FDB
        Failed,     // error says why; an older transfer file stays as it was
    };
    Status status = Status::Failed;
    QString target;
    QString error;
};

// "媒体選択" on the sub workstation: copies the clinic database into
// folder/Sub_TESMARIN.FDB while it stays in use, with the back-up's online
// copy (the database in backup mode during the copy, the copy checked by
// opening and reading it before it takes the file's name).
TransferCopyResult copyToTransferFolder(const QString& folder);

// The transfer file of a folder: the file named "Sub_TESMARIN.FDB" (in any
// letter case); empty when the folder has none. Files that only contain the
// name, such as the unfinished "Sub_TESMARIN.FDB.part" of an interrupted
// copy, are not taken.
QString findTransferFile(const QString& folder);

// One row of the sub or main list.
struct MergeRow {
    bool marked = false;
    QString displayNo; // shownChartNumber of the chart number
    QString name;      // PATIENT_NM
    QString sexText;   // "男", "女"
    QString diseaseText;
    QString dateText; // KDATE in short era form
    int mainDisease = 0;
    QString birthday;
    QString patientNo; // trimmed
    int sex = 0;
    QString kana;
    QString kdate; // as stored
};

// What mergeMarkedPlans did.
struct MergeResult {
    int patientsAdded = 0;
    int plansAdded = 0;
    // Rows whose plan was added (their indexes in the list passed).
    QList<int> addedRows;
    // Rows that could not be added, as "カルテ番号 … 作成日 …" lines; the
    // engine's reason is in Log/SYSTEM.log.
    QStringList failures;
    // Stopped on request before every marked row was gone through: the rows
    // already added stay (each row is committed on its own), the counts say
    // how many, and rowsLeft how many marked rows were not gone through.
    bool cancelled = false;
    int rowsLeft = 0;
    bool anythingAdded() const { return patientsAdded > 0 || plansAdded > 0; }
};

// The merge between this workstation's clinic database and one transfer
// copy. The copy is opened by openSource and closed with the object.
class PlanMerge {
public:
    PlanMerge(Connections& dataModule, ClinicStores& clinic);
    ~PlanMerge();
    PlanMerge(const PlanMerge&) = delete;
    PlanMerge& operator=(const PlanMerge&) = delete;

    // Opens the transfer copy; a different file than the open one closes the
    // old connection first. The copy is validated by the engine first; a
    // damaged one gives damagedTransferFileMessage(). Returns an empty text
    // when the copy can be read, otherwise the reason (the copy stays closed).
    QString openSource(const QString& file);
    // The same for a copy that another PlanMerge of this process validated
    // and holds open (the screen's, when its merge runs on a worker thread
    // with connections of its own): the engine's validation cannot run on
    // a file in use and is not repeated.
    QString openValidatedSource(const QString& file);
    bool hasSource() const;
    QString sourceFile() const { return m_sourceFile; }

    // Plans of the copy that this database lacks (no plan with the same
    // chart number and creation date), each with the copy's patient, marked.
    QList<MergeRow> listSourcePlans();
    // Every plan of this database with this database's patient.
    QList<MergeRow> listOwnPlans();

    // Adds the marked rows. Per row, as one unit: the patient when this
    // database does not know the chart number and the copy does, then the
    // plan when this database does not have its key and the copy does (with
    // RDATE/RTIME of now). An existing patient or plan is never changed. A
    // row whose unit fails adds nothing and is listed in failures. A stop
    // request of the work running on this thread (WorkControl::ofThisThread)
    // is seen between two rows, never inside one; the control counts the
    // marked rows gone through out of all marked rows.
    MergeResult mergeMarkedPlans(const QList<MergeRow>& rows);

    // Told, on mergeMarkedPlans' thread, the number of marked rows gone through
    // after each one (tests stop the merge between rows of their choice).
    void setRowObserver(std::function<void(int rowsDone)> observer) { m_rowObserver = std::move(observer); }

private:
    QString openSourceConnection(const QString& file, bool validate);

    Connections& m_dataModule;
    ClinicStores& m_clinic;
    std::unique_ptr<MergeSourceReader> m_source;
    QString m_sourceFile;
    std::function<void(int)> m_rowObserver;
};

// "転送ファイルが壊れています": the transfer copy failed the engine's validation.
QString damagedTransferFileMessage();

// What the screen says when the merge was stopped on request: the counts
// of what was added and how many marked rows were not gone through.
QString mergeStoppedMessage(const MergeResult& result);

// The label of the system back-up made before the merge.
QString mergeBackupLabel(); // "[統合]統合ボタン押下前"

} // namespace tesmarin
