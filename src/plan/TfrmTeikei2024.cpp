#include "plan/TfrmTeikei2024.h"

#include "core/Clock.h"
#include "core/Messenger.h"
#include "db/FBDataAccess.h"
#include "plan/PlanWidgets.h"
#include "plan/TeikeiWidgets.h"
#include "plan/TfrmUpdateTeikei.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
constexpr int kLabelColumn = 0;
constexpr int kTextColumn = 1;
constexpr int kKbnColumn = 2;
constexpr int kKbn2Column = 3;
constexpr int kCdColumn = 4;

// Lists shown for a kind: 4, 4, 2, 6.
int shownLists(int kind) {
    return static_cast<int>(teikei2024ListSubjects(kind).size());
}
} // namespace

TfrmTeikei2024::TfrmTeikei2024(TFBDataAccess& access, QWidget* parent) : QDialog(parent), m_access(access) {
    setObjectName(QStringLiteral("TfrmTeikei2024"));
    setWindowTitle(QStringLiteral("定型文"));
    makeToolWindow(this, ToolWindowStyle::CloseBox, 930, 611);

    // Heading: the kind in brackets, or the choice between plan and action goal.
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    m_heading->setFont(headingFont);
    m_radioGroup = new QWidget(this);
    m_radioGroup->setObjectName(QStringLiteral("RadioGroup1"));
    m_plan = new QRadioButton(QStringLiteral("計　　画"), m_radioGroup);
    m_plan->setObjectName(QStringLiteral("RadioButton1"));
    m_action = new QRadioButton(QStringLiteral("行動目標"), m_radioGroup);
    m_action->setObjectName(QStringLiteral("RadioButton2"));
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_plan, 0);
    radios->addButton(m_action, 1);
    auto* radioLayout = new QHBoxLayout(m_radioGroup);
    radioLayout->setContentsMargins(0, 0, 0, 0);
    radioLayout->addWidget(m_plan);
    radioLayout->addWidget(m_action);
    radioLayout->addStretch();
    connect(radios, &QButtonGroup::idClicked, this, &TfrmTeikei2024::RadioGroup1Click);

    auto* top = new QHBoxLayout;
    top->addWidget(m_heading);
    top->addWidget(m_radioGroup);
    top->addStretch();

    // The six lists, two columns.
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(8);
    lists->setVerticalSpacing(2);
    for (int i = 0; i < kTeikei2024ListCount; ++i) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 2));
        auto* caption = new QLabel(panel);
        caption->setObjectName(QStringLiteral("ListLabel%1").arg(i + 1));
        QTableWidget* grid = makePhraseGrid(panel, QStringLiteral("StringGrid%1").arg(i + 1),
                                            {QStringLiteral("№"), QStringLiteral("定型文")}, {30, 400}, 3);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->setSpacing(1);
        panelLayout->addWidget(caption);
        panelLayout->addWidget(grid, 1);
        lists->addWidget(panel, i / 2, i % 2);
        m_captions.append(caption);
        m_grids.append(grid);
        m_listPanels.append(panel);
        connect(grid, &QTableWidget::cellClicked, this, [this, i](int row, int) { GridClick(i + 1, row); });
        connect(grid, &QTableWidget::cellDoubleClicked, this,
                [this, i](int row, int) { GridDblClick(i + 1, row); });
    }

    // Working text.
    m_textCaption = new QLabel(this);
    m_textCaption->setObjectName(QStringLiteral("Label2"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    setJapaneseInput(m_memo);
    auto* clear = new QPushButton(QStringLiteral("クリア"), this);
    clear->setObjectName(QStringLiteral("Button4"));
    auto* textHead = new QHBoxLayout;
    textHead->addWidget(m_textCaption);
    textHead->addStretch();
    textHead->addWidget(clear);
    auto* textColumn = new QVBoxLayout;
    textColumn->addLayout(textHead);
    textColumn->addWidget(m_memo, 1);

    // Maintenance of the phrases.
    m_subjects = new QComboBox(this);
    m_subjects->setObjectName(QStringLiteral("ComboBox1"));
    // As wide as the longest subject of the kind shown ("03:脂質異常症").
    m_subjects->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_entry = new RedFrameEntry(this, QStringLiteral("Shape1"), QStringLiteral("Edit1"));
    auto* add = new QPushButton(QStringLiteral("追加"), this);
    add->setObjectName(QStringLiteral("Button1"));
    auto* change = new QPushButton(QStringLiteral("更新"), this);
    change->setObjectName(QStringLiteral("Button2"));
    auto* remove = new QPushButton(QStringLiteral("削除"), this);
    remove->setObjectName(QStringLiteral("Button3"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* button : {clear, add, change, remove, ok, cancel})
        noDefault(button);

    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_subjects);
    addRow->addWidget(m_entry, 1);
    addRow->addWidget(add);
    auto* editRow = new QHBoxLayout;
    editRow->addStretch();
    editRow->addWidget(change);
    editRow->addWidget(remove);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(ok);
    closeRow->addWidget(cancel);
    auto* maintenance = new QVBoxLayout;
    maintenance->addWidget(new QLabel(QStringLiteral("定型文の追加・更新・削除"), this));
    maintenance->addLayout(addRow);
    maintenance->addLayout(editRow);
    maintenance->addStretch();
    maintenance->addLayout(closeRow);

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(textColumn, 3);
    bottom->addLayout(maintenance, 2);

    // The selected phrase, kept out of sight.
    auto hidden = [this](const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->hide();
        return field;
    };
    m_selKbn = hidden("Edit2");
    m_selKbn2 = hidden("Edit3");
    m_selCd = hidden("Edit4");
    m_selText = hidden("Edit5");
    m_selLabel = hidden("Edit6");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addLayout(top);
    // The lists get the room; the working text keeps a few lines.
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    m_memo->setFixedHeight(110);

    connect(clear, &QPushButton::clicked, this, &TfrmTeikei2024::Button4Click);
    connect(add, &QPushButton::clicked, this, &TfrmTeikei2024::Button1Click);
    connect(change, &QPushButton::clicked, this, &TfrmTeikei2024::Button2Click);
    connect(remove, &QPushButton::clicked, this, &TfrmTeikei2024::Button3Click);
    connect(ok, &QPushButton::clicked, this, &TfrmTeikei2024::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TfrmTeikei2024::BitBtn2Click);
}

void TfrmTeikei2024::InitSet(const QString& pstKbn, const QString& pstString) {
    bR = false;
    mstString = pstString;
    m_memo->setPlainText(pstString.trimmed());
    m_memo->moveCursor(QTextCursor::End);
    m_kind = teikei2024Kind(pstKbn);
    if (m_kind == 3)
        m_action->setChecked(true);
    else if (m_kind == 2)
        m_plan->setChecked(true);
    DataSet();
}

bool TfrmTeikei2024::DspSet(const QString& pstKbn, QString& pstString) {
    InitSet(pstKbn, pstString);
    exec();
    if (bR)
        pstString = mstString;
    return bR;
}

QString TfrmTeikei2024::workingText() const {
    return m_memo->toPlainText();
}

void TfrmTeikei2024::DataSet() {
    for (QTableWidget* grid : std::as_const(m_grids)) {
        grid->clearContents();
        grid->setRowCount(1);
    }
    m_subjects->clear();

    const QString heading = teikei2024Heading(m_kind);
    const bool switchable = m_kind == 2 || m_kind == 3;
    m_heading->setText(heading);
    m_heading->setVisible(!switchable);
    m_radioGroup->setVisible(switchable);
    m_textCaption->setText(teikei2024TextCaption(m_kind));
    const QStringList subjects = teikei2024ListSubjects(m_kind);
    for (int i = 0; i < kTeikei2024ListCount; ++i)
        m_captions[i]->setText(i < subjects.size() ? heading + subjects[i] : QString());

    m_subjects->addItems(teikei2024SubjectChoices(m_kind));
    m_subjects->setCurrentIndex(0);

    TTeikei2024List phrases;
    m_access.IFMakeTKList2024(m_kind + 1, phrases);
    m_lists = sortTeikei2024(phrases);
    for (int i = 0; i < kTeikei2024ListCount; ++i) {
        const TeikeiRows& rows = m_lists[i];
        QTableWidget* grid = m_grids[i];
        grid->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
        for (int row = 0; row < rows.size(); ++row) {
            const TTeikei2024& phrase = rows[row].phrase;
            setCell(grid, row, kLabelColumn, rows[row].label);
            setCell(grid, row, kTextColumn, phrase.NAIYO);
            setCell(grid, row, kKbnColumn, QString::number(phrase.TK_KBN));
            setCell(grid, row, kKbn2Column, QString::number(phrase.TK_KBN2));
            setCell(grid, row, kCdColumn, QString::number(phrase.TK_CD));
        }
    }
    const int shown = shownLists(m_kind);
    for (int i = 0; i < kTeikei2024ListCount; ++i)
        m_listPanels[i]->setVisible(i < shown);
}

void TfrmTeikei2024::GridClick(int list, int row) {
    const QTableWidget* grid = m_grids.value(list - 1);
    if (grid == nullptr || cell(grid, row, kLabelColumn).isEmpty())
        return;
    m_selKbn->setText(cell(grid, row, kKbnColumn));
    m_selKbn2->setText(cell(grid, row, kKbn2Column));
    m_selCd->setText(cell(grid, row, kCdColumn));
    m_selText->setText(cell(grid, row, kTextColumn));
    m_selLabel->setText(cell(grid, row, kLabelColumn));
}

void TfrmTeikei2024::GridDblClick(int list, int row) {
    // The first click of a double-click selects the row; a double-click that
    // arrives without it selects here, so the phrase under the pointer is the
    // one appended.
    GridClick(list, row);
    const QString phrase = m_selText->text().trimmed();
    if (phrase.isEmpty())
        return;
    m_memo->setPlainText(m_memo->toPlainText() + phrase);
    m_memo->moveCursor(QTextCursor::End);
    m_selText->clear();
}

void TfrmTeikei2024::RadioGroup1Click(int index) {
    const int kind = index == 1 ? 3 : 2;
    if (kind == m_kind)
        return;
    m_kind = kind;
    DataSet();
}

TTeikei2024 TfrmTeikei2024::selectedKey() const {
    TTeikei2024 key;
    key.TK_KBN = m_selKbn->text().toInt();
    key.TK_KBN2 = m_selKbn2->text().toInt();
    key.TK_CD = m_selCd->text().toInt();
    return key;
}

void TfrmTeikei2024::Button1Click() {
    QLineEdit* field = m_entry->field();
    m_entry->setRedFrame(false);
    const QString text = field->text().trimmed();
    if (text.isEmpty()) {
        messenger().show(confirmTitle(), QStringLiteral("空欄です。赤枠内に何か入力してください"),
                         MessageIcon::Question);
        m_entry->setRedFrame(true);
        field->setFocus();
        return;
    }
    const int subject = teikei2024SubjectOf(m_subjects->currentText());
    const TTeikei2024 phrase = newTeikei2024(m_access, m_kind, subject, text, Clock::now());
    if (m_access.IFInsTeikei2024(phrase))
        field->clear();
    DataSet();
}

void TfrmTeikei2024::Button2Click() {
    TfrmUpdateTeikei dialog(this);
    QString changed;
    if (!dialog.DspSet(m_selText->text(), changed) || changed.trimmed().isEmpty())
        return;
    const TTeikei2024 key = selectedKey();
    if (key.TK_KBN <= 0 || key.TK_KBN2 <= 0 || key.TK_CD <= 0)
        return;
    QLineEdit* field = m_entry->field();
    field->setText(changed.trimmed());
    const TTeikei2024 phrase = changedTeikei2024(key, m_selLabel->text(), changed, Clock::now());
    if (replaceTeikei2024(m_access, phrase)) {
        field->clear();
        messenger().show(confirmTitle(), QStringLiteral("更新しました"), MessageIcon::Question);
    } else {
        messenger().show(warningTitle(), QStringLiteral("更新できませんでした"), MessageIcon::Warning);
    }
    DataSet();
}

void TfrmTeikei2024::Button3Click() {
    if (!messenger().ask(confirmTitle(), m_selText->text() + QStringLiteral("を削除していいですか？")))
        return;
    const TTeikei2024 key = selectedKey();
    if (key.TK_KBN <= 0 || key.TK_KBN2 <= 0 || key.TK_CD <= 0)
        return;
    if (m_access.IFDelTeikei2024(key.TK_KBN, key.TK_KBN2, key.TK_CD))
        messenger().show(confirmTitle(), QStringLiteral("削除しました"), MessageIcon::Question);
    DataSet();
}

void TfrmTeikei2024::Button4Click() {
    m_memo->clear();
}

void TfrmTeikei2024::BitBtn1Click() {
    mstString = m_memo->toPlainText();
    bR = true;
    accept();
}

void TfrmTeikei2024::BitBtn2Click() {
    bR = false;
    reject();
}

} // namespace tesmarin
