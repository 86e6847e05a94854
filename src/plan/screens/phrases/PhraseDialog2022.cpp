/*
 * Builds the 2022 phrase screen on top of PhraseListScreen. The form fixes an 843 x 652 window,
 * lists without a number column, a 450-wide phrase column and two hidden key columns. It also asks
 * that changing the kind put the given text back into the working text. The constructor places
 * four lists on the left, and on the right the choice between kinds 0 and 1, the working text and
 * the maintenance controls. rebuildLists relabels the four captions and refills the subject
 * choices and grids for the current kind.
 */
#include "plan/screens/phrases/PhraseDialog2022.h"

#include "plan/screens/phrases/PhraseWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
// 843 x 652; each list shows the phrase alone and keeps TK_KBN, TK_CD hidden.
const PhraseScreenForm form{"PhraseDialog2022",
                            843,
                            652,
                            phraseKind2022,
                            /*numberedLists=*/false,
                            450,
                            2,
                            /*kindChangeRestartsText=*/true};
} // namespace

PhraseDialog2022::PhraseDialog2022(ClinicStores& access, QWidget* parent)
    : PhraseListScreen(form, makeFormPhrases2022(access), parent) {
    // Left: the four lists.
    auto* listColumn = new QVBoxLayout;
    listColumn->setSpacing(2);
    // makeList appends captions and grids in creation order, so index i here is also m_captions[i]
    // and m_grids[i] in the base class.
    for (int i = 0; i < 4; ++i) {
        const PhraseList list = makeList(this, i);
        listColumn->addWidget(list.caption);
        // Each grid gets stretch 1, so the four lists share the column's height equally.
        listColumn->addWidget(list.grid, 1);
    }

    // Right: kind, working text, maintenance, OK and Cancel.
    QWidget* kindBox = makeKindChoice(QStringLiteral("達成目標"), 0, QStringLiteral("行動目標"), 1);
    // The working text and maintenance widgets must exist before the layout below uses m_memo,
    // m_subjects, m_add and the buttons, which are null until these calls.
    makeWorkingText();
    makeMaintenance();

    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_subjects);
    addRow->addWidget(m_add);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(kindBox);
    rightColumn->addWidget(new QLabel(QStringLiteral("選択した定型文"), this));
    rightColumn->addWidget(m_memo, 1);
    rightColumn->addSpacing(8);
    rightColumn->addWidget(new QLabel(QStringLiteral("定型文の追加・更新・削除"), this));
    rightColumn->addLayout(addRow);
    rightColumn->addWidget(m_entry);
    rightColumn->addLayout(rightAlignedRow(m_change, m_remove));
    rightColumn->addSpacing(8);
    rightColumn->addLayout(rightAlignedRow(m_ok, m_cancel));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    // The list column and the right column split the width 3 to 2.
    layout->addLayout(listColumn, 3);
    layout->addLayout(rightColumn, 2);
}

void PhraseDialog2022::rebuildLists() {
    // clearLists also empties m_subjects, so the addItems below does not duplicate the groups on
    // each rebuild.
    clearLists();
    const QString heading = phraseHeading2022(m_kind);
    const QStringList& groups = phraseGroups2022();
    for (int i = 0; i < 4; ++i)
        m_captions[i]->setText(heading + groups[i]);
    // The combo holds the same groups in the same order as the lists, so its current index is the
    // list number that onAddClicked passes to the store.
    m_subjects->addItems(groups);
    m_subjects->setCurrentIndex(0);
    showPhrases();
}

} // namespace tesmarin
