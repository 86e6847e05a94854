#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tesmarin {

class ClinicStores;
class MasterStore;

// How a load of the disease master changes the codes of one disease kind:
// codes of the file that take the kind and codes stored with the kind that
// the file gives another kind or none. Codes the file does not hold keep
// their kind.
struct DiseaseKindChange {
    int kind = 0;        // 1 糖尿病, 2 高血圧症, 3 脂質異常症
    qint64 before = 0;   // diseases stored with the kind before the load
    qint64 entering = 0; // codes that take the kind
    qint64 leaving = 0;  // codes that lose it
    qint64 after() const { return before + entering - leaving; }
    // The load would take more than half of the kind's codes away.
    bool losesMostCodes() const { return before > 0 && leaving * 2 > before; }
    // "糖尿病: 65 件 → 60 件（追加 2 件、除外 7 件）".
    QString text() const;
};

// Whether a disease load that takes more than half of a kind's codes away
// goes ahead.
enum class DiseaseKindLosses { Refuse, Accept };

// What one load did. After a complete load every line read is counted once:
// lines == written + leftOut + skipped.
struct MasterLoadResult {
    // The count the loader reports and writes into master.log: the lines
    // read, or for loadOrcaProcedures and loadBasicMaster the rows inserted.
    qint64 count = 0;
    qint64 lines = 0;    // lines read from the file (a header line too)
    qint64 written = 0;  // rows stored (committed), replacing ones included
    qint64 replaced = 0; // of written: rows that replaced the rows of their key
    // Lines the loader's rules leave out: a header line, names beginning
    // "ZZZ", records of another kind, rows present already, phrases without
    // text.
    qint64 leftOut = 0;
    // Lines not stored because they cannot be a row of the table (a key that
    // is blank or holds a control character, a value longer than its column,
    // a number that is not one or out of range, a line longer than the
    // reader's cap, a phrase already registered); the first few are
    // described in skippedLines ("12 行目: 病名コードがありません").
    qint64 skipped = 0;
    QStringList skippedLines;
    // The disease load: per kind, the codes that enter and leave it (filled
    // before anything is stored, also when the load is refused for them).
    QList<DiseaseKindChange> kindChanges;
    // The disease load was refused because it would take more than half of
    // a kind's codes away; nothing is stored.
    bool refusedForKindLosses = false;
    // Problems that did not stop the load (master.log could not be written).
    QStringList warnings;
    // Empty on success. A file that cannot be read names the file and the
    // cause; a row that the database refuses names its line and the reason
    // in Japanese (the engine's text goes to Log/SYSTEM.log); the rows
    // before it stay.
    QString error;
    // The user stopped the load (キャンセル) where a transaction begins: the
    // lines before it are stored and committed, error says so.
    bool cancelled = false;

    bool ok() const { return error.isEmpty(); }
};

// Called after each line with the number of lines processed so far.
using MasterProgress = std::function<void(qint64 linesProcessed)>;

// The loaders that fill the master database from files (and loadPhrases2022, the
// 2022 phrases of the clinic database). Input files are CP932 text, one
// record per line split at commas (TextFileReader, with its cap on the
// length of a line); a line too short for a position reads it as empty.
// Every line's key and values are checked (InputCheck.h) before the database
// sees them. Rows are written in transactions of rowsPerTransaction rows;
// every loader stamps its rows with today's date and the current time of the
// load and, when it completes, appends its line to master.log in the program
// folder: title, file path, " ", count, "件" (loadOmitCodes and setMasterVersion write
// none). Run as long work (WorkControl::ofThisThread()), a load stops on a
// stop request where a transaction begins, keeping the rows committed
// before it; such a load is not complete and writes no line.
class MasterLoader {
public:
    // clinic is needed only by loadPhrases2022.
    explicit MasterLoader(MasterStore& master, ClinicStores* clinic = nullptr);

    void setProgress(MasterProgress progress) { m_progress = std::move(progress); }
    void setRowsPerTransaction(int rows) { m_rowsPerTransaction = rows; }

    // Diseases (tbl_byomei, kind "1"): code, name, special-disease source
    // class, date. The three list files give in position 0 the codes of
    // diabetes, hypertension and dyslipidaemia (SSKBN 1, 2, 3; a later list
    // wins). Names beginning "ZZZ" are left out; each code's rows are
    // replaced. Before anything is stored, a list is refused when it holds
    // no code, when it holds more than half of the master's codes (those of
    // the disease file and those stored: the disease master given as a
    // list) or codes the master lacks; the
    // disease file is refused when it has no names (a list given as the
    // master). The changes of every kind are worked out against the stored
    // kinds, and a load that would take more than half of a kind's codes
    // away is refused unless losses is Accept.
    MasterLoadResult loadDiseases(const QString& file, const QString& diabetesFile,
                                  const QString& hypertensionFile, const QString& dyslipidaemiaFile,
                                  DiseaseKindLosses losses = DiseaseKindLosses::Refuse);
    // Modifiers (tbl_byomei, kind "2") from the modifier master: code in
    // position 2, name in position 6. A row replaces the modifier of the same
    // code (kind "2"), whether it came from the default master, an earlier
    // load or an earlier line of the same file.
    MasterLoadResult loadModifiers(const QString& file);
    // Procedure master exported from ORCA (tbl_srymst), header line first.
    // Rows whose code and validity period are present are left out.
    MasterLoadResult loadOrcaProcedures(const QString& file);
    // National basic master files of kind S, Y, T and C (tbl_srymst). A row
    // is inserted only when no row of its code is valid today or the valid
    // one is priced "0", and its key is not present yet.
    MasterLoadResult loadBasicMaster(const QString& file);
    // Excluding codes (tbl_omit). SSKBN is 2 when the file path contains
    // "オンライン" or "コロナ", else 1. Each code's rows are replaced.
    MasterLoadResult loadOmitCodes(const QString& file);
    // 2022 phrases of the clinic database (TEIKEI): category, number, phrase.
    // A category and number already present before the load are left as
    // they are; one repeated within the file is reported as skipped.
    MasterLoadResult loadPhrases2022(const QString& file);
    // 2024 phrases of the master (TEIKEI2024): kind, subject, label, phrase;
    // numbered after the highest number of their (kind, subject). A phrase
    // already present under its kind and subject is not added again.
    MasterLoadResult loadPhrases2024(const QString& file);
    // Replaces the version row.
    MasterLoadResult setMasterVersion(const QString& version);

    // Log titles.
    static QString titleDiseases() { return QStringLiteral("傷病名セット "); }
    static QString titleModifiers() { return QStringLiteral("修飾語セット "); }
    static QString titleOrcaProcedures() { return QStringLiteral("ORCAマスターセット "); }
    static QString titleBasicMaster() { return QStringLiteral("診療マスターセット "); }
    static QString titlePhrases2022() { return QStringLiteral("定型文セット "); }
    static QString titlePhrases2024() { return QStringLiteral("定型文2024セット "); }

private:
    MasterStore& m_master;
    ClinicStores* m_clinic;
    MasterProgress m_progress;
    int m_rowsPerTransaction = 2000;
};

// The nine-character code of a comment record: part1, part2, as many "0" as
// make nine characters, part3 (parts trimmed). Longer parts are joined
// without zeros.
QString procedureCode(const QString& part1, const QString& part2, const QString& part3);

// The line that a completed load appends to master.log.
QString masterLogLine(const QString& title, const QString& file, qint64 count);

} // namespace tesmarin
