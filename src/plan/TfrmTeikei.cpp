/*
 * Lets the user pick 2022 achievement or action goal phrases from four lists, build a working text
 * from them and add, change or delete phrases. InitSet takes the kind and the editor's text.
 * DataSet then fills the captions, the subject choice and the four grids from the phrase table.
 * The kind radio buttons call RadioGroup1Click, which rebuilds the screen through DataSet. Each
 * grid row carries TK_KBN and TK_CD as hidden strings, and the store overrides read them back
 * through kKbnPart and kCdPart.
 */
#include "plan/TfrmTeikei.h"

#include "core/Clock.h"
#include "db/FBDataAccess.h"
#include "plan/TeikeiWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
// The hidden columns of a list: TK_KBN, TK_CD.
constexpr int kKbnPart = 0;
constexpr int kCdPart = 1;
} // namespace

TfrmTeikei::TfrmTeikei(TFBDataAccess& access, QWidget* parent)
    : PhraseListScreen(access, parent, QStringLiteral("TfrmTeikei"), 843, 652,
                       {.numbered = false, .textWidth = 450, .keyColumns = 2}) {
    // Left: the four lists.
    auto* listColumn = new QVBoxLayout;
    listColumn->setSpacing(2);
    // Four lists are built here, and DataSet indexes the captions, groups and sorted lists at 0–3,
    // so all of these expect at least four entries.
    for (int i = 0; i < 4; ++i) {
        const PhraseList list = makeList(this, i);
        listColumn->addWidget(list.caption);
        listColumn->addWidget(list.grid, 1);
    }

    // Right: kind, working text, maintenance, OK and Cancel.
    QWidget* kindBox = makeKindChoice(QStringLiteral("達成目標"), QStringLiteral("行動目標"));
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
    layout->addLayout(listColumn, 3);
    layout->addLayout(rightColumn, 2);
}

void TfrmTeikei::InitSet(const QString& pstKbn, const QString& pstString) {
    bR = false;
    mstString = pstString;
    m_given = pstString.trimmed();
    m_memo->setPlainText(m_given);
    // teikei2022Kind maps the "0"/"1" argument to a kind; any kind other than 1 ticks the first
    // radio button.
    m_kind = teikei2022Kind(pstKbn);
    kindChoice(m_kind == 1 ? 1 : 0)->setChecked(true);
    DataSet();
}

void TfrmTeikei::DataSet() {
    clearLists();
    const QString heading = teikei2022Heading(m_kind);
    const QStringList& groups = teikei2022Groups();
    for (int i = 0; i < 4; ++i)
        m_captions[i]->setText(heading + groups[i]);
    // The subject choice holds the same groups in the same order as the captions, so its index is
    // the group number that storeNew passes to teikei2022Code.
    m_subjects->addItems(groups);
    m_subjects->setCurrentIndex(0);

    TTeikeiList phrases;
    m_access.IFMakeTKList(phrases);
    const QList<Teikei2022Rows> lists = sortTeikei2022(phrases, m_kind);
    for (int i = 0; i < 4; ++i) {
        QList<PhraseListRow> rows;
        for (const TTeikei& phrase : lists[i])
            rows.append({QString(), phrase.NAIYO, {phrase.TK_KBN, QString::number(phrase.TK_CD)}});
        showRows(i, rows);
    }
    // A change of kind starts again from the editor's text.
    m_memo->setPlainText(m_given);
    m_memo->moveCursor(QTextCursor::End);
}

void TfrmTeikei::RadioGroup1Click(int index) {
    // Clicking the kind already chosen keeps the working text. Only a real change goes through
    // DataSet, which resets the text.
    if (index == m_kind)
        return;
    m_kind = index;
    DataSet();
}

bool TfrmTeikei::storeNew(const QString& text) {
    const QString code = teikei2022Code(m_kind, m_subjects->currentIndex());
    // The new row gets the code for the current kind and subject, and one timestamp from
    // Clock::now.
    return m_access.IFInsTeikei(newTeikei2022(m_access, code, text, Clock::now()));
}

bool TfrmTeikei::hasKey(const SelectedPhrase& phrase) const {
    // A missing or non-numeric TK_CD reads as 0, so keys such as {"A", ""} or {"", "5"} count as
    // having no key.
    return !phrase.key.value(kKbnPart).isEmpty() && phrase.key.value(kCdPart).toInt() > 0;
}

bool TfrmTeikei::storeChanged(const SelectedPhrase& phrase, const QString& text) {
    return replaceTeikei2022(m_access, teikei2022Row(phrase.key.value(kKbnPart),
                                                     phrase.key.value(kCdPart).toInt(), text, Clock::now()));
}

bool TfrmTeikei::storeDeleted(const SelectedPhrase& phrase) {
    return m_access.IFDelTeikei(phrase.key.value(kKbnPart), phrase.key.value(kCdPart).toInt());
}

} // namespace tesmarin
