#pragma once

#include "master/MasterLoader.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tesmarin {

class SharedAccess;
class ClinicStores;
class MasterStore;

// "マスター作成": loads master files into the master database (and the 2022
// phrases into the clinic database) and sets the master version. Each load
// reads the file of the file box as long work beside the window (progress
// panel with the file's lines as the total, キャンセル keeping the rows
// committed before it); the count box shows the lines processed as they
// load and, at the end, the count written into master.log.
class MasterLoadWindow : public QDialog {
    Q_OBJECT
public:
    MasterLoadWindow(MasterStore& master, ClinicStores* clinic, QWidget* parent = nullptr);

    static void run(QWidget* parent, SharedAccess& access);

    // Clears every box and shows the current master version.
    void prepare();

    void chooseMasterFile();        // "ファイル選択"
    void loadDiseaseMaster();       // "病名セット" (loadDiseases)
    void loadModifierMaster();      // "修飾語セット" (loadModifiers)
    void loadOrcaProcedureMaster(); // "ＯＲＣＡマスタセット" (loadOrcaProcedures)
    void loadCommentMaster();       // "コメントマスタセット" (loadBasicMaster)
    void loadPhraseMaster2022();    // "定型文作成" (loadPhrases2022)
    void loadOmitCodeMaster();      // "除外情報" (loadOmitCodes)
    void loadPhraseMaster2024();    // "定型文2024作成" (loadPhrases2024)
    void writeMasterVersion();      // "Version Set"

    // How often the count box and the progress panel are painted during a
    // load (the load runs beside the window).
    void setCountPaintInterval(int milliseconds) { m_paintInterval = milliseconds; }

private:
    using Load = std::function<MasterLoadResult(MasterLoader&, const QString& file)>;
    // Runs one load on the file of the file box and tells the user how it
    // went.
    void runLoad(const Load& load);
    // Runs one load on a file as long work and returns what it did.
    MasterLoadResult loadFile(const Load& load, const QString& file);
    void showCount(qint64 count, bool paintNow);
    // Asks for one disease-list file into its box; false when cancelled.
    bool askListFile(const QString& question, QLineEdit* box);

    MasterStore& m_master;
    ClinicStores* m_clinic;
    int m_paintInterval = 100;

    QLineEdit* m_file = nullptr;
    QLineEdit* m_count = nullptr;
    QLineEdit* m_diabetesFile = nullptr;
    QLineEdit* m_hypertensionFile = nullptr;
    QLineEdit* m_dyslipidaemiaFile = nullptr;
    QLineEdit* m_version = nullptr;
};

} // namespace tesmarin
