/*
 * Runs the chart-number settings screen as a modal dialog. The start and end boxes are loaded from
 * the settings when the dialog is built and saved when it closes, whether by "閉じる" or by Escape. A
 * receipt file chosen with "選択" fills a read-only sample field with its chart number. An event
 * filter on that field turns each left click into a caret offset, which goes to the start box and
 * then to the end box.
 */
#include "maintenance/screens/ChartNumberSettingsDialog.h"

#include "core/Messenger.h"
#include "maintenance/WorkstationSettings.h"
#include "maintenance/screens/MaintenanceWidgets.h"
#include "ui/FileDialog.h"
#include "ui/ScreenHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
QLineEdit* box(const char* name, QWidget* parent) {
    return maintenanceBox(QLatin1String(name), parent);
}
} // namespace

ChartNumberSettingsDialog::ChartNumberSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ChartNumberSettingsDialog"));
    setWindowTitle(QStringLiteral("カルテ番号設定"));
    // No buttons in the title bar: the screen closes with "閉じる" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* select = namedButton(QStringLiteral("選択"), "btnSelect", this);
    auto* clear = namedButton(QStringLiteral("全てクリア"), "btnClear", this);
    auto* close = namedButton(QStringLiteral("閉じる"), "btnClose", this);
    m_sample = box("edtSample", this);
    m_sample->setReadOnly(true);
    m_sample->setMinimumWidth(260);
    // The dialog filters the sample's events to learn where a click placed the caret.
    m_sample->installEventFilter(this);
    m_start = box("edtStartPos", this);
    m_end = box("edtEndPos", this);
    m_start->setMaximumWidth(60);
    m_end->setMaximumWidth(60);

    auto* title = new QLabel(QStringLiteral("カルテ番号対象"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(new QLabel(
        QStringLiteral("レセプト電算データで使用されるカルテ番号の開始位置と桁数を設定します。"), this));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("レセプト電算データを選択してください　=> "), this));
    fileRow->addWidget(select);
    fileRow->addStretch();
    layout->addLayout(fileRow);
    auto* sampleRow = new QHBoxLayout;
    sampleRow->addWidget(new QLabel(QStringLiteral("レセ電　カルテ番号表示："), this));
    sampleRow->addWidget(m_sample, 1);
    layout->addLayout(sampleRow);
    layout->addWidget(new QLabel(QStringLiteral("上記クリックで開始位置と終了位置を設定します"), this));
    auto* positions = new QGridLayout;
    positions->addWidget(new QLabel(QStringLiteral("カルテ番号開始位置："), this), 0, 0);
    positions->addWidget(m_start, 0, 1);
    positions->addWidget(new QLabel(QStringLiteral("カルテ番号終了位置："), this), 1, 0);
    positions->addWidget(m_end, 1, 1);
    positions->setColumnStretch(2, 1);
    positions->addWidget(clear, 0, 3);
    layout->addLayout(positions);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(select, &QPushButton::clicked, this, [this] { chooseSampleReceiptFile(); });
    connect(clear, &QPushButton::clicked, this, [this] { clearChartNumberPositions(); });
    connect(close, &QPushButton::clicked, this, [this] { onCloseClicked(); });
    // Loading comes last, once the boxes it fills exist.
    loadData();
}

// Blocks until the screen closes.
void ChartNumberSettingsDialog::run(QWidget* parent) {
    ChartNumberSettingsDialog dialog(parent);
    dialog.exec();
}

void ChartNumberSettingsDialog::loadData() {
    const ChartNumberSettings settings = ChartNumberSettings::load();
    m_start->setText(settings.startPos);
    m_end->setText(settings.endPos);
}

void ChartNumberSettingsDialog::saveSettings() {
    // The boxes are saved as typed or clicked, without any check that they hold numbers.
    ChartNumberSettings{m_start->text(), m_end->text()}.save();
}

void ChartNumberSettingsDialog::chooseSampleReceiptFile() {
    const QString file =
        FileDialog::getOpenFileName(this, QStringLiteral("レセプト電算データを選択してください"), QString(),
                                    QStringLiteral("レセプトファイル (*.UKE);;CSV (csv.*);;すべて (*.*)"));
    // A cancelled file dialog leaves the sample field as it was.
    if (file.isEmpty()) {
        messenger().show(QStringLiteral("情報"), QStringLiteral("ファイルが選択されていません"),
                         MessageIcon::Information);
        return;
    }
    const ReceiptChartSample sample = readFirstReceiptChartField(file);
    // The field is shown even when reading failed, in which case it is empty; the caret moves to 0
    // so the start of the field is visible.
    m_sample->setText(sample.field);
    m_sample->setCursorPosition(0);
    if (!sample.error.isEmpty())
        warnUser(sample.error);
}

void ChartNumberSettingsDialog::onSampleClicked(int caretOffset) {
    // The click rule lives in ChartNumberSettings::placeClick. The boxes' current text, including
    // anything typed, decides which box fills.
    ChartNumberSettings settings{m_start->text(), m_end->text()};
    settings.placeClick(caretOffset);
    m_start->setText(settings.startPos);
    m_end->setText(settings.endPos);
}

// Clearing touches only the screen; nothing is saved until the dialog closes.
void ChartNumberSettingsDialog::clearChartNumberPositions() {
    m_start->clear();
    m_end->clear();
    m_sample->clear();
}

void ChartNumberSettingsDialog::onCloseClicked() {
    saveSettings();
    accept();
}

// Because of this override, a close by Escape also saves and ends with the dialog accepted.
void ChartNumberSettingsDialog::reject() {
    // Escape closes the screen the way "閉じる" does.
    onCloseClicked();
}

bool ChartNumberSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only left-button releases on the sample count; other events and other watched objects pass
    // straight through.
    if (watched == m_sample && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The line edit has placed the caret at the click by now.
        onSampleClicked(m_sample->cursorPosition());
    }
    // The event is handed to the base class rather than consumed, so the line edit still handles
    // the click.
    return QDialog::eventFilter(watched, event);
}

} // namespace tesmarin
