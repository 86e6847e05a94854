/*
 * A modal dialog that takes a target month and a payer, runs that month's receipt export beside
 * the window through LongWorkRunner, and reports the outcome in message boxes. prepare fills the
 * screen from OrcaSettings when the dialog is built and shows one of three month panels according
 * to the settings. Each payer button calls exportMonthWithMessages with its kind; the run builds
 * its own connection and exporter, while m_export stays with the window for closing access. The
 * closing paths go through done, which writes the final status once from m_bErr.
 */
#include "orca/screens/OrcaImportWindow.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "core/WorkControl.h"
#include "ui/LongWorkRunner.h"
#include "ui/ScreenHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
// The screen's buttons are taller than the default.
QPushButton* tallButton(const QString& caption, const char* name, QWidget* parent) {
    QPushButton* widget = namedButton(caption, name, parent);
    widget->setMinimumHeight(36);
    return widget;
}
} // namespace

OrcaImportWindow::OrcaImportWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OrcaImportWindow"));
    setWindowTitle(QStringLiteral("ORCAレセプトデータ取込"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    auto* monthBox = new QGroupBox(QStringLiteral("対象月"), this);
    auto* monthLayout = new QVBoxLayout(monthBox);

    // Three alternative month panels share the group box. prepare shows exactly one of them, and
    // chosenMonth reads whichever is not hidden.
    m_radioPanel = new QWidget(monthBox);
    auto* radioLayout = new QHBoxLayout(m_radioPanel);
    radioLayout->setContentsMargins(0, 0, 0, 0);
    m_currentMonth = new QRadioButton(m_radioPanel);
    m_currentMonth->setObjectName(QStringLiteral("rbCurrentMonth"));
    m_previousMonth = new QRadioButton(m_radioPanel);
    m_previousMonth->setObjectName(QStringLiteral("rbPreviousMonth"));
    radioLayout->addWidget(m_currentMonth);
    radioLayout->addWidget(m_previousMonth);
    radioLayout->addStretch();

    m_boxPanel = new QWidget(monthBox);
    auto* boxLayout = new QHBoxLayout(m_boxPanel);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_eraYearBox = new QLineEdit(m_boxPanel);
    m_eraYearBox->setObjectName(QStringLiteral("edtEraYear"));
    m_eraYearBox->setMaxLength(2);
    m_eraYearBox->setFixedWidth(48);
    m_monthBox = new QLineEdit(m_boxPanel);
    m_monthBox->setObjectName(QStringLiteral("edtMonth"));
    m_monthBox->setMaxLength(2);
    m_monthBox->setFixedWidth(48);
    boxLayout->addWidget(m_eraYearBox);
    boxLayout->addWidget(new QLabel(QStringLiteral("年"), m_boxPanel));
    boxLayout->addWidget(m_monthBox);
    boxLayout->addWidget(new QLabel(QStringLiteral("月"), m_boxPanel));
    boxLayout->addStretch();

    m_listPanel = new QWidget(monthBox);
    auto* listLayout = new QHBoxLayout(m_listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_eraYearList = new QComboBox(m_listPanel);
    m_eraYearList->setObjectName(QStringLiteral("cmbEraYear"));
    m_monthList = new QComboBox(m_listPanel);
    m_monthList->setObjectName(QStringLiteral("cmbMonth"));
    // Items are zero-padded ("01" to "12") so that prepare can select one by the two month digits
    // cut from the proposed month.
    for (int month = 1; month <= 12; ++month)
        m_monthList->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    listLayout->addWidget(m_eraYearList);
    listLayout->addWidget(new QLabel(QStringLiteral("年"), m_listPanel));
    listLayout->addWidget(m_monthList);
    listLayout->addWidget(new QLabel(QStringLiteral("月"), m_listPanel));
    listLayout->addStretch();

    monthLayout->addWidget(m_radioPanel);
    monthLayout->addWidget(m_boxPanel);
    monthLayout->addWidget(m_listPanel);

    auto* payerLayout = new QHBoxLayout;
    const std::pair<const char*, const char*> payers[] = {
        {"社保", "btnEmployeeInsurance"}, {"国保", "btnNationalInsurance"}, {"後期高齢者", "btnLateElderly"}};
    // kinds pairs with payers by index. Each lambda captures its own copy of kind, so each button
    // passes its own value.
    const QString kinds[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("6")};
    for (int i = 0; i < 3; ++i) {
        QPushButton* payer = tallButton(QString::fromUtf8(payers[i].first), payers[i].second, this);
        const QString kind = kinds[i];
        connect(payer, &QPushButton::clicked, this, [this, kind] { exportMonthWithMessages(kind); });
        payerLayout->addWidget(payer);
        m_payerButtons.append(payer);
    }
    // "その他" runs no export: it closes access, writes status "2" and closes the dialog.
    QPushButton* other = tallButton(QStringLiteral("その他"), "btnOther", this);
    connect(other, &QPushButton::clicked, this, [this] { onOtherClicked(); });
    payerLayout->addWidget(other);
    m_payerButtons.append(other);

    // The receipt system's settings this screen offers: the institution of a
    // database that holds several.
    auto* settingsBox = new QGroupBox(QStringLiteral("設定"), this);
    auto* settingsLayout = new QHBoxLayout(settingsBox);
    settingsLayout->addWidget(new QLabel(QStringLiteral("医療機関識別番号 (hospnum)"), settingsBox));
    m_hospNum = new QSpinBox(settingsBox);
    m_hospNum->setObjectName(QStringLiteral("spnHospNum"));
    m_hospNum->setRange(1, 99); // numeric(2,0) in the receipt system
    settingsLayout->addWidget(m_hospNum);
    settingsLayout->addStretch();

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("lblProgress"));
    m_progress->setMinimumHeight(24);

    QPushButton* cancel = tallButton(QStringLiteral("中止"), "btnCancel", this);
    m_cancelButton = cancel;
    connect(cancel, &QPushButton::clicked, this, [this] { onCancelClicked(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(monthBox);
    layout->addLayout(payerLayout);
    layout->addWidget(settingsBox);
    layout->addLayout(bottom);
    setMinimumWidth(460);
    // prepare uses every widget created above, so it runs last.
    prepare();
}

OrcaImportWindow::~OrcaImportWindow() = default;

// The dialog lives on the stack and is destroyed as soon as exec returns.
void OrcaImportWindow::run(QWidget* parent) {
    OrcaImportWindow screen(parent);
    screen.exec();
}

void OrcaImportWindow::prepare() {
    m_progress->clear();
    m_eraYearBox->clear();
    m_monthBox->clear();
    for (QPushButton* payer : m_payerButtons) {
        payer->setEnabled(true);
        payer->show();
    }
    const OrcaSettings settings = OrcaSettings::load();
    // The log and data folders of the program folder.
    QDir(ProgramFolder::path()).mkpath(QStringLiteral("Data"));
    ProgramFolder::makeLogFolder();
    // The log folder is made first because makeExport hands the exporter a log file path inside
    // it.
    makeExport(settings);
    // setValue clamps the value into the box's 1–99 range, which is how a rejected 0 is shown as
    // 1.
    m_hospNum->setValue(settings.hospNum);
    // A stored number that is none: the box shows 1 until the user chooses.
    if (!settings.hospNumProblem.isEmpty())
        messenger().show(QStringLiteral("確認"),
                         settings.hospNumProblem +
                             QStringLiteral("。\n画面の医療機関識別番号を確かめてから取り込んでください。"),
                         MessageIcon::Warning);
    // Cleared here so that closing the window without a run hands false to finishStatus.
    m_bErr = false;

    const QDate today = Clock::today();
    m_currentYm = OrcaMonth::current(today);
    m_previousYm = OrcaMonth::previous(today);
    const QString proposed = OrcaMonth::proposed(today);
    m_currentMonth->setText(OrcaMonth::radioCaption(m_currentYm));
    m_previousMonth->setText(OrcaMonth::radioCaption(m_previousYm));
    (proposed == m_currentYm ? m_currentMonth : m_previousMonth)->setChecked(true);

    // Exactly one panel is visible. The boxes win when both flags are set, the lists show only
    // without the boxes, and the radio buttons show only when neither flag is set.
    m_radioPanel->setVisible(!settings.eraBoxes && !settings.eraLists);
    m_boxPanel->setVisible(settings.eraBoxes);
    m_listPanel->setVisible(!settings.eraBoxes && settings.eraLists);
    m_eraYearBox->setText(OrcaMonth::eraYearOf(proposed));
    // mid(4, 2) takes the two characters after the first four, the month digits of a text like
    // "202404".
    m_monthBox->setText(proposed.mid(4, 2));
    m_eraYearList->clear();
    m_eraYearList->addItems(OrcaMonth::eraYearChoices(today));
    m_eraYearList->setCurrentText(OrcaMonth::eraYearOf(proposed));
    m_monthList->setCurrentText(proposed.mid(4, 2));
}

void OrcaImportWindow::makeExport(const OrcaSettings& settings) {
    m_export = std::make_unique<OrcaReceiptExport>(
        m_dataModule, settings, QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("ORCA.log")),
        ProgramFolder::path());
}

// isHidden reflects only the panel's own hidden state, so the choice is correct even before the
// dialog is shown, when isVisible would be false for every panel.
QString OrcaImportWindow::chosenMonth() const {
    if (!m_boxPanel->isHidden())
        return OrcaMonth::fromEraYear(m_eraYearBox->text(), m_monthBox->text());
    if (!m_listPanel->isHidden())
        return OrcaMonth::fromEraYear(m_eraYearList->currentText(), m_monthList->currentText());
    return m_currentMonth->isChecked() ? m_currentYm : m_previousYm;
}

void OrcaImportWindow::exportMonthWithMessages(const QString& payerKind) {
    const QString month = chosenMonth();
    // The buttons are not disabled yet, so the user can correct the entries and press again.
    if (month.isEmpty()) {
        messenger().show(QStringLiteral("確認"), QStringLiteral("対象年月を正しく入力してください。"),
                         MessageIcon::Warning);
        return;
    }
    // The buttons are not re-enabled: the normal paths below end by closing the dialog, or return
    // because it has already closed.
    for (QPushButton* payer : m_payerButtons)
        payer->setEnabled(false);
    // Set before the run so that an error thrown out of it leaves m_bErr true for done. Only a run
    // that returns replaces it with the exporter's flag.
    m_bErr = true;
    m_progress->setText(QStringLiteral("ORCAデータ取込中"));
    bool stopped = false;
    try {
        // A changed institution number is kept for the next runs.
        if (QString::number(m_hospNum->value()) !=
            settings::readText(settings::orca::institution).trimmed()) {
            // The spin box value is compared as text with the stored, trimmed text, so a stored
            // "03" differs from "3" and is rewritten as 3. m_export is then rebuilt so that it
            // uses the new number.
            settings::writeInt(settings::orca::institution, m_hospNum->value());
            makeExport(OrcaSettings::load());
        }
        // The run goes beside the window, on a connection of its own (a Qt
        // connection belongs to the thread that opened it); the window stays
        // painted, and "中止" as well as the panel's "キャンセル" stop it.
        const OrcaSettings settings = OrcaSettings::load();
        // The settings, log path and folder are resolved before the run; the worker reads them
        // through its by-reference capture, and they outlive the run.
        const QString logPath = QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("ORCA.log"));
        const QString folder = ProgramFolder::path();
        LongWorkRunner runner(this, {QStringLiteral("ORCAデータ取込"), QStringLiteral("件")});
        // m_runner lets onCancelClicked and the repaint hook reach the runner. It points at a
        // local object, so it is reset on both the returning and the throwing exit below.
        m_runner = &runner;
        runner.setOnRepaint([this](const WorkControl&) {
            // "中止" stays usable while everything else waits.
            if (m_runner != nullptr && m_runner->isRunning())
                m_cancelButton->setEnabled(true);
        });
        bool errorFlag = true;
        OrcaRunResult result;
        try {
            result = runner.run([&](WorkControl&) {
                OrcaConnection dataModule;
                OrcaReceiptExport exporter(dataModule, settings, logPath, folder);
                // closeAccess runs on both the normal and the throwing path, so the worker's
                // connection is released before the exception leaves the worker.
                try {
                    const OrcaRunResult run = exporter.exportMonth(month, payerKind);
                    errorFlag = exporter.errorFlag();
                    exporter.closeAccess();
                    return run;
                } catch (...) {
                    exporter.closeAccess();
                    throw;
                }
            });
        } catch (...) {
            m_runner = nullptr;
            throw;
        }
        m_runner = nullptr;
        // Reached only when the run returned. The messages follow in order: open error, stop,
        // nothing to write, replaced characters.
        m_bErr = errorFlag;
        stopped = result.cancelled;
        if (!result.openError.isEmpty())
            messenger().show(QStringLiteral("メッセージ"), result.openError, MessageIcon::None);
        if (result.cancelled)
            messenger().show(QStringLiteral("確認"), orcaExportStoppedMessage(), MessageIcon::Information);
        // "No data" appears only when the run connected, was not cancelled and wrote no file, so a
        // failed connection shows only the open error.
        if (result.connected && !result.cancelled && !result.fileWritten)
            messenger().show(QStringLiteral("確認"), QStringLiteral("対象となるレセプトデータがありません。"),
                             MessageIcon::Information);
        if (!result.warnings.isEmpty())
            messenger().show(
                QStringLiteral("確認"),
                QStringLiteral("ファイルは作成しましたが、次の文字は書けないため「〓」にしました。\n") +
                    result.warnings.join(QLatin1Char('\n')),
                MessageIcon::Warning);
    } catch (const TesmarinError& error) {
        // Only TesmarinError is caught here. The dialog still closes below, with m_bErr left true.
        messenger().show(QStringLiteral("エラー"), error.message(), MessageIcon::Error);
    }
    m_progress->clear();
    // The window's own exporter also gives up its access, whatever the run did.
    m_export->closeAccess();
    // The window may already have closed: the user closed it and agreed to
    // stop the run.
    if (m_finished)
        return;
    // A cancelled run closes the dialog with reject; any other outcome closes it with accept.
    if (stopped)
        reject();
    else
        accept();
}

void OrcaImportWindow::onCancelClicked() {
    // With no run active, the button instead closes access, writes status "8" and closes the
    // dialog.
    if (m_runner != nullptr && m_runner->isRunning()) {
        // The run stops at its next step; exportMonthWithMessages then says so and closes.
        m_runner->requestCancel();
        return;
    }
    m_export->closeAccess();
    OrcaStatus::setStatus(QStringLiteral("8"));
    reject();
}

void OrcaImportWindow::onOtherClicked() {
    m_export->closeAccess();
    OrcaStatus::setStatus(QStringLiteral("2"));
    reject();
}

// accept and reject, including the title-bar close, end here. m_finished makes finishStatus run
// only once and tells exportMonthWithMessages that the window has already closed.
void OrcaImportWindow::done(int result) {
    if (!m_finished) {
        m_finished = true;
        try {
            // A FileError from writing the status is shown but does not stop the dialog from
            // closing; other exceptions are not caught here.
            OrcaReceiptExport::finishStatus(m_bErr);
        } catch (const FileError& error) {
            messenger().show(QStringLiteral("エラー"), error.message(), MessageIcon::Error);
        }
    }
    QDialog::done(result);
}

} // namespace tesmarin
