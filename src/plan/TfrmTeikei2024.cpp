/*
 * Shows the phrases of one text kind in up to six subject lists, lets the user append them to a
 * working text, and maintains the phrase table. InitSet sets the kind from pstKbn and shows the
 * given text. DataSet relabels the heading, captions and subject choices, reads the phrases of
 * that kind, spreads them over the lists and hides unused panels. Only kinds 2 and 3 can be
 * switched, through the radio buttons and RadioGroup1Click; the other kinds show a fixed heading.
 * Each row keeps TK_KBN, TK_KBN2 and TK_CD, which selectedKey turns back into a key for change and
 * delete.
 */
#include "plan/TfrmTeikei2024.h"

#include "core/Clock.h"
#include "db/FBDataAccess.h"
#include "plan/PlanWidgets.h"
#include "plan/TeikeiWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
// Lists shown for a kind: 4, 4, 2, 6.
int shownLists(int kind) {
    // The count follows the kind's subject list. For example, a kind with two subjects leaves
    // panels 0 and 1 visible and hides the rest.
    return static_cast<int>(teikei2024ListSubjects(kind).size());
}
} // namespace

TfrmTeikei2024::TfrmTeikei2024(TFBDataAccess& access, QWidget* parent)
    : PhraseListScreen(access, parent, QStringLiteral("TfrmTeikei2024"), 930, 611,
                       {.numbered = true, .textWidth = 400, .keyColumns = 3}) {
    // Heading: the kind in brackets, or the choice between plan and action goal.
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    m_heading->setFont(headingFont);
    m_radioGroup = makeKindChoice(QStringLiteral("計　　画"), QStringLiteral("行動目標"));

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
        // Panel names run from Panel2 upward, one per list.
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 2));
        // The caption and the grid are children of the panel, so hiding the panel in DataSet hides
        // both.
        const PhraseList list = makeList(panel, i);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->setSpacing(1);
        panelLayout->addWidget(list.caption);
        panelLayout->addWidget(list.grid, 1);
        // Lists go two to a row: list 5 lands in row 2, column 1.
        lists->addWidget(panel, i / 2, i % 2);
        m_listPanels.append(panel);
    }

    // Working text.
    m_textCaption = new QLabel(this);
    m_textCaption->setObjectName(QStringLiteral("Label2"));
    makeWorkingText();
    auto* clear = new QPushButton(QStringLiteral("クリア"), this);
    clear->setObjectName(QStringLiteral("Button4"));
    noDefault(clear);
    connect(clear, &QPushButton::clicked, this, &TfrmTeikei2024::Button4Click);
    auto* textHead = new QHBoxLayout;
    textHead->addWidget(m_textCaption);
    textHead->addStretch();
    textHead->addWidget(clear);
    auto* textColumn = new QVBoxLayout;
    textColumn->addLayout(textHead);
    textColumn->addWidget(m_memo, 1);

    // Maintenance of the phrases.
    makeMaintenance();
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_subjects);
    addRow->addWidget(m_entry, 1);
    addRow->addWidget(m_add);
    auto* maintenance = new QVBoxLayout;
    maintenance->addWidget(new QLabel(QStringLiteral("定型文の追加・更新・削除"), this));
    maintenance->addLayout(addRow);
    maintenance->addLayout(rightAlignedRow(m_change, m_remove));
    maintenance->addStretch();
    maintenance->addLayout(rightAlignedRow(m_ok, m_cancel));

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(textColumn, 3);
    bottom->addLayout(maintenance, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addLayout(top);
    // The lists get the room; the working text keeps a few lines.
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    m_memo->setFixedHeight(110);
}

void TfrmTeikei2024::InitSet(const QString& pstKbn, const QString& pstString) {
    bR = false;
    mstString = pstString;
    // Unlike the 2022 screen, DataSet never touches m_memo here, so the working text survives a
    // change of kind.
    m_memo->setPlainText(pstString.trimmed());
    m_memo->moveCursor(QTextCursor::End);
    m_kind = teikei2024Kind(pstKbn);
    // Only kinds 2 and 3 have a matching radio button. For the other kinds no button is set, and
    // DataSet hides the group.
    if (m_kind == 3)
        kindChoice(1)->setChecked(true);
    else if (m_kind == 2)
        kindChoice(0)->setChecked(true);
    DataSet();
}

void TfrmTeikei2024::DataSet() {
    clearLists();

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
    // The store is asked for m_kind + 1, so kind 2 reads the phrases filed under 3.
    m_access.IFMakeTKList2024(m_kind + 1, phrases);
    const QList<TeikeiRows> lists = sortTeikei2024(phrases);
    for (int i = 0; i < kTeikei2024ListCount; ++i) {
        QList<PhraseListRow> rows;
        for (const TeikeiRow& row : lists[i]) {
            const TTeikei2024& phrase = row.phrase;
            // The label goes to the numbered column. The key order TK_KBN, TK_KBN2, TK_CD must
            // match the indices that selectedKey reads.
            rows.append({row.label,
                         phrase.NAIYO,
                         {QString::number(phrase.TK_KBN), QString::number(phrase.TK_KBN2),
                          QString::number(phrase.TK_CD)}});
        }
        showRows(i, rows);
    }
    const int shown = shownLists(m_kind);
    for (int i = 0; i < kTeikei2024ListCount; ++i)
        m_listPanels[i]->setVisible(i < shown);
}

void TfrmTeikei2024::RadioGroup1Click(int index) {
    // Index 1 maps to kind 3 and any other index to 2, so clicks never reach kinds 0 and 1.
    const int kind = index == 1 ? 3 : 2;
    if (kind == m_kind)
        return;
    m_kind = kind;
    DataSet();
}

void TfrmTeikei2024::Button4Click() {
    m_memo->clear();
}

TTeikei2024 TfrmTeikei2024::selectedKey(const SelectedPhrase& phrase) const {
    // The hidden columns of a list: TK_KBN, TK_KBN2, TK_CD.
    TTeikei2024 key;
    // value() on a short key gives an empty string, which toInt turns into 0.
    key.TK_KBN = phrase.key.value(0).toInt();
    key.TK_KBN2 = phrase.key.value(1).toInt();
    key.TK_CD = phrase.key.value(2).toInt();
    return key;
}

bool TfrmTeikei2024::storeNew(const QString& text) {
    // The subject is looked up from the shown text of the choice, not from its position.
    const int subject = teikei2024SubjectOf(m_subjects->currentText());
    return m_access.IFInsTeikei2024(newTeikei2024(m_access, m_kind, subject, text, Clock::now()));
}

bool TfrmTeikei2024::hasKey(const SelectedPhrase& phrase) const {
    const TTeikei2024 key = selectedKey(phrase);
    // All three parts must be positive. A row with any part missing or zero counts as having no
    // key.
    return key.TK_KBN > 0 && key.TK_KBN2 > 0 && key.TK_CD > 0;
}

bool TfrmTeikei2024::storeChanged(const SelectedPhrase& phrase, const QString& text) {
    return replaceTeikei2024(m_access,
                             changedTeikei2024(selectedKey(phrase), phrase.label, text, Clock::now()));
}

bool TfrmTeikei2024::storeDeleted(const SelectedPhrase& phrase) {
    const TTeikei2024 key = selectedKey(phrase);
    return m_access.IFDelTeikei2024(key.TK_KBN, key.TK_KBN2, key.TK_CD);
}

} // namespace tesmarin
