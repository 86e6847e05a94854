#include "plan/TfrmTeikei.h"

#include "core/Clock.h"
#include "core/Messenger.h"
#include "db/FBDataAccess.h"
#include "plan/PlanWidgets.h"
#include "plan/TeikeiWidgets.h"
#include "plan/TfrmUpdateTeikei.h"

#include <QButtonGroup>
#include <QComboBox>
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
constexpr int kTextColumn = 0;
constexpr int kKbnColumn = 1;
constexpr int kCdColumn = 2;
} // namespace

TfrmTeikei::TfrmTeikei(TFBDataAccess& access, QWidget* parent) : QDialog(parent), m_access(access) {
    setObjectName(QStringLiteral("TfrmTeikei"));
    setWindowTitle(QStringLiteral("定型文"));
    makeToolWindow(this, ToolWindowStyle::CloseBox, 843, 652);

    // Left: the four lists.
    auto* listColumn = new QVBoxLayout;
    listColumn->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(this);
        caption->setObjectName(QStringLiteral("ListLabel%1").arg(i + 1));
        QTableWidget* grid = makePhraseGrid(this, QStringLiteral("StringGrid%1").arg(i + 1),
                                            {QStringLiteral("定型文")}, {450}, 2);
        listColumn->addWidget(caption);
        listColumn->addWidget(grid, 1);
        m_captions.append(caption);
        m_grids.append(grid);
        connect(grid, &QTableWidget::cellClicked, this, [this, i](int row, int) { GridClick(i + 1, row); });
        connect(grid, &QTableWidget::cellDoubleClicked, this,
                [this, i](int row, int) { GridDblClick(i + 1, row); });
    }

    // Right: kind, working text, maintenance, OK and Cancel.
    auto* kindBox = new QWidget(this);
    kindBox->setObjectName(QStringLiteral("RadioGroup1"));
    m_goal = new QRadioButton(QStringLiteral("達成目標"), kindBox);
    m_goal->setObjectName(QStringLiteral("RadioButton1"));
    m_action = new QRadioButton(QStringLiteral("行動目標"), kindBox);
    m_action->setObjectName(QStringLiteral("RadioButton2"));
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_goal, 0);
    radios->addButton(m_action, 1);
    auto* kindLayout = new QHBoxLayout(kindBox);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->addWidget(m_goal);
    kindLayout->addWidget(m_action);
    kindLayout->addStretch();
    connect(radios, &QButtonGroup::idClicked, this, &TfrmTeikei::RadioGroup1Click);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    setJapaneseInput(m_memo);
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
    for (QPushButton* button : {add, change, remove, ok, cancel})
        noDefault(button);

    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_subjects);
    addRow->addWidget(add);
    auto* editRow = new QHBoxLayout;
    editRow->addStretch();
    editRow->addWidget(change);
    editRow->addWidget(remove);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(ok);
    closeRow->addWidget(cancel);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(kindBox);
    rightColumn->addWidget(new QLabel(QStringLiteral("選択した定型文"), this));
    rightColumn->addWidget(m_memo, 1);
    rightColumn->addSpacing(8);
    rightColumn->addWidget(new QLabel(QStringLiteral("定型文の追加・更新・削除"), this));
    rightColumn->addLayout(addRow);
    rightColumn->addWidget(m_entry);
    rightColumn->addLayout(editRow);
    rightColumn->addSpacing(8);
    rightColumn->addLayout(closeRow);

    auto hidden = [this](const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->hide();
        return field;
    };
    m_selKbn = hidden("Edit2");
    m_selCd = hidden("Edit3");
    m_selText = hidden("Edit4");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addLayout(listColumn, 3);
    layout->addLayout(rightColumn, 2);

    connect(add, &QPushButton::clicked, this, &TfrmTeikei::Button1Click);
    connect(change, &QPushButton::clicked, this, &TfrmTeikei::Button2Click);
    connect(remove, &QPushButton::clicked, this, &TfrmTeikei::Button3Click);
    connect(ok, &QPushButton::clicked, this, &TfrmTeikei::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TfrmTeikei::BitBtn2Click);
}

void TfrmTeikei::InitSet(const QString& pstKbn, const QString& pstString) {
    bR = false;
    mstString = pstString;
    m_given = pstString.trimmed();
    m_memo->setPlainText(m_given);
    m_kind = teikei2022Kind(pstKbn);
    (m_kind == 1 ? m_action : m_goal)->setChecked(true);
    DataSet();
}

bool TfrmTeikei::DspSet(const QString& pstKbn, QString& pstString) {
    InitSet(pstKbn, pstString);
    exec();
    if (bR)
        pstString = mstString;
    return bR;
}

QString TfrmTeikei::workingText() const {
    return m_memo->toPlainText();
}

void TfrmTeikei::DataSet() {
    for (QTableWidget* grid : std::as_const(m_grids)) {
        grid->clearContents();
        grid->setRowCount(1);
    }
    m_subjects->clear();
    const QString heading = teikei2022Heading(m_kind);
    const QStringList& groups = teikei2022Groups();
    for (int i = 0; i < 4; ++i)
        m_captions[i]->setText(heading + groups[i]);
    m_subjects->addItems(groups);
    m_subjects->setCurrentIndex(0);

    TTeikeiList phrases;
    m_access.IFMakeTKList(phrases);
    const QList<Teikei2022Rows> lists = sortTeikei2022(phrases, m_kind);
    for (int i = 0; i < 4; ++i) {
        QTableWidget* grid = m_grids[i];
        const Teikei2022Rows& rows = lists[i];
        grid->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
        for (int row = 0; row < rows.size(); ++row) {
            setCell(grid, row, kTextColumn, rows[row].NAIYO);
            setCell(grid, row, kKbnColumn, rows[row].TK_KBN);
            setCell(grid, row, kCdColumn, QString::number(rows[row].TK_CD));
        }
    }
    // A change of kind starts again from the editor's text.
    m_memo->setPlainText(m_given);
    m_memo->moveCursor(QTextCursor::End);
}

void TfrmTeikei::GridClick(int list, int row) {
    const QTableWidget* grid = m_grids.value(list - 1);
    if (grid == nullptr || cell(grid, row, kTextColumn).isEmpty())
        return;
    m_selKbn->setText(cell(grid, row, kKbnColumn));
    m_selCd->setText(cell(grid, row, kCdColumn));
    m_selText->setText(cell(grid, row, kTextColumn));
}

void TfrmTeikei::GridDblClick(int list, int row) {
    GridClick(list, row);
    const QString phrase = m_selText->text().trimmed();
    if (phrase.isEmpty())
        return;
    m_memo->setPlainText(m_memo->toPlainText() + phrase);
    m_memo->moveCursor(QTextCursor::End);
    m_selText->clear();
}

void TfrmTeikei::RadioGroup1Click(int index) {
    if (index == m_kind)
        return;
    m_kind = index;
    DataSet();
}

void TfrmTeikei::Button1Click() {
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
    const QString code = teikei2022Code(m_kind, m_subjects->currentIndex());
    if (m_access.IFInsTeikei(newTeikei2022(m_access, code, text, Clock::now())))
        field->clear();
    DataSet();
}

void TfrmTeikei::Button2Click() {
    TfrmUpdateTeikei dialog(this);
    QString changed;
    if (!dialog.DspSet(m_selText->text(), changed) || changed.trimmed().isEmpty())
        return;
    const QString code = m_selKbn->text();
    const int cd = m_selCd->text().toInt();
    if (code.isEmpty() || cd <= 0)
        return;
    QLineEdit* field = m_entry->field();
    field->setText(changed.trimmed());
    TTeikei phrase;
    phrase.TK_KBN = code;
    phrase.TK_CD = cd;
    phrase.NAIYO = changed.trimmed();
    const QDateTime now = Clock::now();
    phrase.RDATE = stampDate(now);
    phrase.RTIME = stampTime(now);
    if (replaceTeikei2022(m_access, phrase)) {
        field->clear();
        messenger().show(confirmTitle(), QStringLiteral("更新しました"), MessageIcon::Question);
    } else {
        messenger().show(warningTitle(), QStringLiteral("更新できませんでした"), MessageIcon::Warning);
    }
    DataSet();
}

void TfrmTeikei::Button3Click() {
    if (!messenger().ask(confirmTitle(), m_selText->text() + QStringLiteral("を削除していいですか？")))
        return;
    const QString code = m_selKbn->text();
    const int cd = m_selCd->text().toInt();
    if (code.isEmpty() || cd <= 0)
        return;
    if (m_access.IFDelTeikei(code, cd))
        messenger().show(confirmTitle(), QStringLiteral("削除しました"), MessageIcon::Question);
    DataSet();
}

void TfrmTeikei::BitBtn1Click() {
    mstString = m_memo->toPlainText();
    bR = true;
    accept();
}

void TfrmTeikei::BitBtn2Click() {
    bR = false;
    reject();
}

} // namespace tesmarin
