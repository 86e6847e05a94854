/*
 * A modal dialog from which an operator loads the master files and sets the master version. The
 * user picks a file in the file box, then presses one of the load buttons. Each button wraps one
 * MasterLoader call in a Load callable and hands it to runLoad or loadFile. loadFile runs that
 * call through a LongWorkRunner with the worker thread's own databases, shows the line count as it
 * goes, and returns the result that tellOutcome reports. The disease load first asks for three
 * list files and may run twice: once refusing large kind losses, then, after the user agrees,
 * accepting them. Only the version button writes through the window's own MasterStore on this
 * thread.
 */
#include "master/screens/MasterLoadWindow.h"

#include "core/Messenger.h"
#include "db/ClinicStores.h"
#include "db/MasterStore.h"
#include "db/SharedAccess.h"
#include "db/WorkerDatabases.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
const QString screenTitle = QStringLiteral("マスター作成");
// Used by every file dialog; the filter accepts both upper- and lower-case extensions, since a
// filter pattern may be matched case-sensitively.
const QString fileFilter = QStringLiteral("CSV ファイル (*.csv *.CSV *.txt *.TXT);;すべてのファイル (*)");

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // With auto-default off, pressing Enter in a text box does not trigger whichever button last
    // had focus and start a load.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* makeBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The lines of a file (the total of a load's progress); -1 when it cannot
// be read, which the load itself then reports.
qint64 lineCountOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Lines end with LF or CR LF, in old files with CR alone.
    qint64 newlines = 0;
    qint64 returns = 0;
    char last = '\n';
    QByteArray chunk;
    // The file is read in 1 MiB chunks, so a large master file is never held whole in memory.
    while (!(chunk = file.read(1 << 20)).isEmpty()) {
        newlines += chunk.count('\n');
        returns += chunk.count('\r');
        // Only the final byte of the last chunk matters; it tells whether the last line ends with
        // a line break.
        last = chunk.back();
    }
    if (file.error() != QFileDevice::NoError)
        return -1;
    // CR is counted only when no LF exists: "a\r\nb\r\n" gives 2 LF and is counted by LF, while
    // "a\rb\r" gives 0 LF and 2 CR and is counted by CR.
    const qint64 ends = newlines > 0 ? newlines : returns;
    // A last line without a break still counts: "a\nb" gives 1 + 1 = 2. An empty file keeps last
    // at '\n' and gives 0.
    return ends + (last == '\n' || last == '\r' ? 0 : 1);
}

// What the user reads after a load: the error, or the completion with the
// lines that could not be stored and any problem that did not stop it.
void tellOutcome(const MasterLoadResult& result) {
    QStringList lines;
    MessageIcon icon = MessageIcon::Information;
    // A failed load still lists its skipped lines and warnings below the error, so the user sees
    // everything the loader recorded.
    if (!result.ok()) {
        lines.append(result.error);
        icon = MessageIcon::Warning;
    } else {
        lines.append(QStringLiteral("登録完了しました。"));
        for (const DiseaseKindChange& change : result.kindChanges)
            lines.append(change.text());
    }
    if (result.skipped > 0) {
        lines.append(QStringLiteral("登録できなかった行: %1 行").arg(result.skipped));
        lines.append(result.skippedLines);
        // Only the first few skipped lines are described; for example 25 skipped with 10 described
        // adds "…ほか 15 行".
        if (result.skipped > result.skippedLines.size())
            lines.append(QStringLiteral("…ほか %1 行").arg(result.skipped - result.skippedLines.size()));
        icon = MessageIcon::Warning;
    }
    if (!result.warnings.isEmpty()) {
        lines.append(result.warnings);
        icon = MessageIcon::Warning;
    }
    // Any warning, skipped line or error changes the title from the screen title to "警告".
    messenger().show(icon == MessageIcon::Warning ? QStringLiteral("警告") : screenTitle,
                     lines.join(QLatin1Char('\n')), icon);
}
} // namespace

MasterLoadWindow::MasterLoadWindow(MasterStore& master, ClinicStores* clinic, QWidget* parent)
    : QDialog(parent), m_master(master), m_clinic(clinic) {
    setObjectName(QStringLiteral("frmMasterLoad"));
    setWindowTitle(screenTitle);

    auto* layout = new QVBoxLayout(this);

    // The file to load and the count.
    auto* fileRow = new QGridLayout;
    m_file = makeBox("edtFile", this);
    m_file->setMinimumWidth(420);
    auto* select = makeButton("btnFileSelect", QStringLiteral("ファイル選択"), this);
    fileRow->addWidget(new QLabel(QStringLiteral("ファイル"), this), 0, 0);
    fileRow->addWidget(m_file, 0, 1);
    fileRow->addWidget(select, 0, 2);
    m_count = makeBox("edtCount", this);
    m_count->setReadOnly(true);
    m_count->setAlignment(Qt::AlignRight);
    m_count->setMaximumWidth(120);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(m_count);
    countRow->addWidget(new QLabel(QStringLiteral("件"), this));
    countRow->addStretch();
    fileRow->addLayout(countRow, 1, 1);
    layout->addLayout(fileRow);

    // The disease lists that "病名セット" asks for.
    auto* lists = new QGroupBox(QStringLiteral("病名の区分ファイル"), this);
    auto* listLayout = new QGridLayout(lists);
    m_diabetesFile = makeBox("edtDiabetesFile", lists);
    m_hypertensionFile = makeBox("edtHypertensionFile", lists);
    m_dyslipidaemiaFile = makeBox("edtDyslipidaemiaFile", lists);
    listLayout->addWidget(new QLabel(QStringLiteral("糖尿病"), lists), 0, 0);
    listLayout->addWidget(m_diabetesFile, 0, 1);
    listLayout->addWidget(new QLabel(QStringLiteral("高血圧症"), lists), 1, 0);
    listLayout->addWidget(m_hypertensionFile, 1, 1);
    listLayout->addWidget(new QLabel(QStringLiteral("脂質異常症"), lists), 2, 0);
    listLayout->addWidget(m_dyslipidaemiaFile, 2, 1);
    layout->addWidget(lists);

    // The loads.
    auto* loads = new QGridLayout;
    auto* byomei = makeButton("btnDiseaseSet", QStringLiteral("病名セット"), this);
    auto* modifier = makeButton("btnModifierSet", QStringLiteral("修飾語セット"), this);
    auto* orca = makeButton("btnOrcaMasterSet", QStringLiteral("ＯＲＣＡマスタセット"), this);
    auto* comment = makeButton("btnCommentMasterSet", QStringLiteral("コメントマスタセット"), this);
    auto* teikei = makeButton("btnPhraseSet", QStringLiteral("定型文作成"), this);
    auto* omit = makeButton("btnOmitSet", QStringLiteral("除外情報"), this);
    auto* teikei2024 = makeButton("btnPhrase2024Set", QStringLiteral("定型文2024作成"), this);
    loads->addWidget(byomei, 0, 0);
    loads->addWidget(modifier, 0, 1);
    loads->addWidget(orca, 0, 2);
    loads->addWidget(comment, 0, 3);
    loads->addWidget(teikei, 1, 0);
    loads->addWidget(omit, 1, 1);
    loads->addWidget(teikei2024, 1, 2);
    layout->addLayout(loads);

    // The master version.
    auto* versionRow = new QHBoxLayout;
    m_version = makeBox("edtVersion", this);
    m_version->setMaximumWidth(160);
    auto* versionSet = makeButton("btnVersionSet", QStringLiteral("Version Set"), this);
    auto* close = makeButton("btnClose", QStringLiteral("閉じる"), this);
    versionRow->addWidget(new QLabel(QStringLiteral("マスターVer."), this));
    versionRow->addWidget(m_version);
    versionRow->addWidget(versionSet);
    versionRow->addStretch();
    versionRow->addWidget(close);
    layout->addLayout(versionRow);

    connect(select, &QPushButton::clicked, this, &MasterLoadWindow::chooseMasterFile);
    connect(byomei, &QPushButton::clicked, this, &MasterLoadWindow::loadDiseaseMaster);
    connect(modifier, &QPushButton::clicked, this, &MasterLoadWindow::loadModifierMaster);
    connect(orca, &QPushButton::clicked, this, &MasterLoadWindow::loadOrcaProcedureMaster);
    connect(comment, &QPushButton::clicked, this, &MasterLoadWindow::loadCommentMaster);
    connect(teikei, &QPushButton::clicked, this, &MasterLoadWindow::loadPhraseMaster2022);
    connect(omit, &QPushButton::clicked, this, &MasterLoadWindow::loadOmitCodeMaster);
    connect(teikei2024, &QPushButton::clicked, this, &MasterLoadWindow::loadPhraseMaster2024);
    connect(versionSet, &QPushButton::clicked, this, &MasterLoadWindow::writeMasterVersion);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Clears the file boxes and shows the stored master version when the dialog opens.
    prepare();
}

void MasterLoadWindow::run(QWidget* parent, SharedAccess& access) {
    // The dialog writes to the master and clinic stores of the shared access; the clinic may be
    // nullptr, which only the 2022 phrase load needs.
    MasterLoadWindow dialog(*access.master(), access.clinic(), parent);
    dialog.exec();
}

void MasterLoadWindow::prepare() {
    // m_version is not among the cleared boxes; it is filled from the master just below.
    for (QLineEdit* box : {m_file, m_count, m_diabetesFile, m_hypertensionFile, m_dyslipidaemiaFile})
        box->clear();
    m_version->setText(m_master.masterVersion());
}

void MasterLoadWindow::chooseMasterFile() {
    const QString file = FileDialog::getOpenFileName(this, QStringLiteral("ファイル選択"),
                                                     m_file->text().trimmed(), fileFilter);
    if (!file.isEmpty())
        m_file->setText(file);
}

bool MasterLoadWindow::askListFile(const QString& question, QLineEdit* box) {
    messenger().show(screenTitle, question, MessageIcon::Information);
    // Each question is shown first as a message and then reused as the dialog's title; the box's
    // current path starts the dialog.
    const QString file = FileDialog::getOpenFileName(this, question, box->text().trimmed(), fileFilter);
    if (file.isEmpty())
        return false;
    box->setText(file);
    return true;
}

void MasterLoadWindow::showCount(qint64 count, bool paintNow) {
    m_count->setText(QString::number(count));
    // repaint paints the box at once instead of waiting for the event loop; this is used before
    // and after a load, while the runner's timer path does without it.
    if (paintNow)
        m_count->repaint();
}

void MasterLoadWindow::runLoad(const Load& load) {
    const QString file = m_file->text().trimmed();
    // An empty file box stops the load before any runner or database connection is made.
    if (file.isEmpty()) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("ファイルを選択してください"),
                         MessageIcon::Warning);
        return;
    }
    tellOutcome(loadFile(load, file));
}

MasterLoadResult MasterLoadWindow::loadFile(const Load& load, const QString& file) {
    // The count is reset to 0 before the run so that a previous load's count is not shown during
    // this one.
    showCount(0, true);
    // The load runs beside the window with connections of its own (the
    // clinic's only for the loads that write it); the count box and the
    // panel are painted from its control on the runner's timer.
    LongWorkRunner runner(
        this, {screenTitle, QStringLiteral("行"), true, QStringLiteral("登録済みの行は残ります")});
    runner.setRepaintInterval(m_paintInterval);
    // The count box shows lines processed, not rows stored; after the load it is replaced by
    // result.count.
    runner.setOnRepaint([this](const WorkControl& control) { showCount(control.done(), false); });
    // Only a bool is captured for the worker, never m_clinic itself, so the worker thread touches
    // none of the window's stores.
    const bool withClinic = m_clinic != nullptr;
    // run returns the load's result, so the references to load and file stay valid for as long as
    // the work uses them.
    const MasterLoadResult result = runner.run([&load, &file, withClinic](WorkControl& control) {
        // A file that cannot be read gives a total of -1; the load then reports the read error
        // itself.
        control.setTotal(lineCountOf(file));
        WorkerDatabases databases;
        MasterLoader loader(databases.master(), withClinic ? &databases.clinic() : nullptr);
        loader.setProgress([&control](qint64 lines) { control.setDone(lines); });
        return load(loader, file);
    });
    // A failed load leaves the count box as the progress left it; a cancelled one shows what it
    // reports for the lines committed before the stop.
    if (result.ok() || result.cancelled)
        showCount(result.count, true);
    return result;
}

void MasterLoadWindow::loadDiseaseMaster() {
    if (m_file->text().trimmed().isEmpty()) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("ファイルを選択してください"),
                         MessageIcon::Warning);
        return;
    }
    // The three lists are asked for in order; cancelling any dialog stops the load before anything
    // runs, and the boxes filled so far keep their paths.
    if (!askListFile(QStringLiteral("糖尿病ファイルを選択します"), m_diabetesFile) ||
        !askListFile(QStringLiteral("高血圧症ファイルを選択します"), m_hypertensionFile) ||
        !askListFile(QStringLiteral("脂質異常症ファイルを選択します"), m_dyslipidaemiaFile))
        return;
    // The load runs on another thread: the list files are read from their
    // boxes here.
    const auto diseases = [diabetes = m_diabetesFile->text().trimmed(),
                           hypertension = m_hypertensionFile->text().trimmed(),
                           dyslipidaemia = m_dyslipidaemiaFile->text().trimmed()](DiseaseKindLosses losses) {
        // Copying by value lets both runs, with Refuse and then with Accept, carry the same list
        // paths to the worker thread.
        return [=](MasterLoader& loader, const QString& file) {
            return loader.loadDiseases(file, diabetes, hypertension, dyslipidaemia, losses);
        };
    };
    const QString file = m_file->text().trimmed();
    MasterLoadResult result = loadFile(diseases(DiseaseKindLosses::Refuse), file);
    // A load that takes most of a kind's codes away is done only when the
    // user says so; nothing was stored yet.
    if (result.refusedForKindLosses) {
        QStringList changes;
        for (const DiseaseKindChange& change : result.kindChanges)
            changes.append(change.text());
        // Declining leaves the master untouched and shows no further message, because the refused
        // run stored nothing.
        if (!messenger().ask(screenTitle, QStringLiteral("病名の分類の半分より多くが外れます。\n") +
                                              changes.join(QLatin1Char('\n')) +
                                              QStringLiteral("\nこのまま登録してよろしいですか？")))
            return;
        // The second run reads all four files again from the start; its result replaces the
        // refused one in the outcome shown.
        result = loadFile(diseases(DiseaseKindLosses::Accept), file);
    }
    tellOutcome(result);
}

void MasterLoadWindow::loadModifierMaster() {
    runLoad([](MasterLoader& loader, const QString& file) { return loader.loadModifiers(file); });
}

void MasterLoadWindow::loadOrcaProcedureMaster() {
    runLoad([](MasterLoader& loader, const QString& file) { return loader.loadOrcaProcedures(file); });
}

void MasterLoadWindow::loadCommentMaster() {
    runLoad([](MasterLoader& loader, const QString& file) { return loader.loadBasicMaster(file); });
}

void MasterLoadWindow::loadPhraseMaster2022() {
    runLoad([](MasterLoader& loader, const QString& file) { return loader.loadPhrases2022(file); });
}

void MasterLoadWindow::loadOmitCodeMaster() {
    runLoad([](MasterLoader& loader, const QString& file) { return loader.loadOmitCodes(file); });
}

void MasterLoadWindow::loadPhraseMaster2024() {
    runLoad([](MasterLoader& loader, const QString& file) { return loader.loadPhrases2024(file); });
}

void MasterLoadWindow::writeMasterVersion() {
    const QString version = m_version->text().trimmed();
    if (version.isEmpty()) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("バージョンを入力してください"),
                         MessageIcon::Warning);
        return;
    }
    // Setting the version is a single row, so it runs here on the window's own stores without a
    // runner or a progress count.
    MasterLoader loader(m_master, m_clinic);
    const MasterLoadResult result = loader.setMasterVersion(version);
    // The box shows the trimmed text only after the version row is written; on failure it keeps
    // what the user typed.
    if (result.ok())
        m_version->setText(version);
    tellOutcome(result);
}

} // namespace tesmarin
