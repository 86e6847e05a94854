/*
 * Builds the 2024 phrase screen on top of PhraseListScreen. The form sets numbered lists with a
 * 30-wide number column, a 400-wide phrase column and three hidden key columns. The constructor
 * lays out a bold heading and a plan/action-goal choice (kinds 2 and 3) on top. Below them are six
 * list panels in two columns, and at the bottom the working text with a clear button and the
 * maintenance controls. rebuildLists shows either the heading or the choice, depending on the
 * kind. It sets captions only for that kind's subjects, fills the grids through the base class,
 * and hides the panels past the kind's subject count.
 */
#include "plan/screens/phrases/PhraseDialog2024.h"

#include "plan/screens/PlanWidgets.h"
#include "plan/screens/phrases/PhraseWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
// 930 x 611; each list shows "(n)" and the phrase and keeps TK_KBN, TK_KBN2,
// TK_CD hidden.
const PhraseScreenForm form{"PhraseDialog2024", 930, 611, phraseKind2024, /*numberedLists=*/true, 400, 3};

// Lists shown for a kind: 4, 4, 2, 6.
int shownLists(int kind) {
    // The number of subjects for a kind is the number of list panels shown for it.
    return static_cast<int>(phraseListSubjects2024(kind).size());
}
} // namespace

PhraseDialog2024::PhraseDialog2024(ClinicStores& access, QWidget* parent)
    : PhraseListScreen(form, makeFormPhrases2024(access), parent) {
    // Heading: the kind in brackets, or the choice between plan and action goal.
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("lblHeading"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    // The heading is bold and 1.2 times the label's default point size.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    m_heading->setFont(headingFont);
    // The two radios map to kinds 2 and 3. Kinds 0 and 1 have no radio, so prepare leaves the
    // radios unchanged for them.
    m_radioGroup = makeKindChoice(QStringLiteral("計　　画"), 2, QStringLiteral("行動目標"), 3);

    auto* top = new QHBoxLayout;
    top->addWidget(m_heading);
    top->addWidget(m_radioGroup);
    top->addStretch();

    // The six lists, two columns.
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(8);
    lists->setVerticalSpacing(2);
    for (int i = 0; i < kPhraseListCount2024; ++i) {
        // Each list sits in its own panel, so one setVisible call hides its caption and grid
        // together.
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 2));
        const PhraseList list = makeList(panel, i);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->setSpacing(1);
        panelLayout->addWidget(list.caption);
        panelLayout->addWidget(list.grid, 1);
        // Panels fill the grid row by row, i / 2 giving the row and i % 2 the column: i = 3 goes
        // to row 1, column 1, and i = 4 to row 2, column 0.
        lists->addWidget(panel, i / 2, i % 2);
        m_listPanels.append(panel);
    }

    // Working text.
    m_textCaption = new QLabel(this);
    m_textCaption->setObjectName(QStringLiteral("lblTextCaption"));
    // Creates m_memo before textColumn adds it below.
    makeWorkingText();
    auto* clear = new QPushButton(QStringLiteral("クリア"), this);
    clear->setObjectName(QStringLiteral("btnClear"));
    noDefault(clear);
    connect(clear, &QPushButton::clicked, this, &PhraseDialog2024::onClearClicked);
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
    // A fixed height keeps the working text from taking stretch away from the lists.
    m_memo->setFixedHeight(110);
}

void PhraseDialog2024::rebuildLists() {
    clearLists();

    const QString heading = phraseHeading2024(m_kind);
    // Only kinds 2 and 3 are offered by the radios. Any other kind shows the heading instead, so
    // it cannot be switched from this screen.
    const bool switchable = m_kind == 2 || m_kind == 3;
    m_heading->setText(heading);
    m_heading->setVisible(!switchable);
    m_radioGroup->setVisible(switchable);
    m_textCaption->setText(phraseTextCaption2024(m_kind));
    const QStringList subjects = phraseListSubjects2024(m_kind);
    // Captions past the kind's subject count are blanked; their panels are hidden below.
    for (int i = 0; i < kPhraseListCount2024; ++i)
        m_captions[i]->setText(i < subjects.size() ? heading + subjects[i] : QString());

    // The subject combo takes its own list of choices for the kind, separate from the list
    // captions.
    m_subjects->addItems(phraseSubjectChoices2024(m_kind));
    m_subjects->setCurrentIndex(0);
    showPhrases();
    // Panels are hidden after the grids are filled. A kind with two subjects shows panels 0 and 1
    // and hides panels 2 to 5.
    const int shown = shownLists(m_kind);
    for (int i = 0; i < kPhraseListCount2024; ++i)
        m_listPanels[i]->setVisible(i < shown);
}

void PhraseDialog2024::onClearClicked() {
    // Empties only the working text. The text given to prepare stays in the base class, and OK now
    // returns an empty text.
    m_memo->clear();
}

} // namespace tesmarin
