/*
 * A base dialog for the phrase screens. A form fixes the size, the list columns and the mapping
 * from kind text to kind number, and a FormPhrases store supplies the phrases and changes them. A
 * subclass constructor builds its widgets with makeKindChoice, makeList, makeWorkingText and
 * makeMaintenance. prepare or ask set the kind and text, then call the subclass's rebuildLists,
 * which clears the lists and refills them through showPhrases. A click stores a row in m_selected,
 * a double-click or Enter appends its phrase to the working text, and add, change and delete go to
 * the store and then rebuild. OK copies the working text into m_workingText, which ask writes back
 * to the caller.
 */
#include "plan/screens/phrases/PhraseListScreen.h"

#include "core/Messenger.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/screens/phrases/PhraseChangeDialog.h"
#include "plan/screens/phrases/PhraseWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <utility>

namespace tesmarin {

PhraseListScreen::PhraseListScreen(const PhraseScreenForm& form, std::unique_ptr<FormPhrases> store,
                                   QWidget* parent)
    : QDialog(parent), m_form(form), m_store(std::move(store)) {
    setObjectName(QString::fromLatin1(form.name));
    setWindowTitle(QStringLiteral("定型文"));
    makeToolWindow(this, ToolWindowStyle::CloseBox, form.width, form.height);
}

QWidget* PhraseListScreen::makeKindChoice(const QString& first, int firstKind, const QString& second,
                                          int secondKind) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("grpKind"));
    auto* radios = new QButtonGroup(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each radio's button-group id is its position in m_kindChoices, and m_choiceKinds holds its
    // kind at the same position. onKindChosen uses this to map an id back to a kind.
    for (const auto& [caption, kind] : {std::pair{first, firstKind}, std::pair{second, secondKind}}) {
        auto* choice = new QRadioButton(caption, box);
        choice->setObjectName(QStringLiteral("KindChoice%1").arg(m_kindChoices.size() + 1));
        radios->addButton(choice, static_cast<int>(m_kindChoices.size()));
        layout->addWidget(choice);
        m_kindChoices.append(choice);
        m_choiceKinds.append(kind);
    }
    layout->addStretch();
    connect(radios, &QButtonGroup::idClicked, this, &PhraseListScreen::onKindChosen);
    return box;
}

PhraseListScreen::PhraseList PhraseListScreen::makeList(QWidget* parent, int index) {
    PhraseList list;
    list.caption = new QLabel(parent);
    list.caption->setObjectName(QStringLiteral("ListLabel%1").arg(index + 1));
    QStringList visible{QStringLiteral("定型文")};
    QList<int> widths{m_form.textWidth};
    // Numbered forms put a 30-wide "№" column before the phrase. The phrase is then column 1 and
    // the keys follow it; otherwise the phrase is column 0.
    if (m_form.numberedLists) {
        visible.prepend(QStringLiteral("№"));
        widths.prepend(30);
    }
    list.grid = makePhraseGrid(parent, QStringLiteral("gridPhrases%1").arg(index + 1), visible, widths,
                               m_form.keyColumns);
    m_captions.append(list.caption);
    m_grids.append(list.grid);
    // Handlers receive 1-based list numbers (index + 1) and subtract 1 to reach m_grids.
    connect(list.grid, &QTableWidget::cellClicked, this,
            [this, index](int row, int) { onPhraseClicked(index + 1, row); });
    connect(list.grid, &QTableWidget::cellDoubleClicked, this,
            [this, index](int row, int) { onPhraseDoubleClicked(index + 1, row); });
    // The filter catches Enter on the grid; see eventFilter.
    list.grid->installEventFilter(this);
    return list;
}

bool PhraseListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A watched object that is not one of the grids gives -1 and goes on to QDialog's filter.
        const int list = static_cast<int>(m_grids.indexOf(qobject_cast<QTableWidget*>(watched)));
        if (list >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            const int row = m_grids[list]->currentRow();
            if (row >= 0)
                onPhraseDoubleClicked(list + 1, row);
            // Return and Enter on a grid are consumed even when no row is current, so they never
            // reach the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PhraseListScreen::makeWorkingText() {
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("WorkingText"));
    setJapaneseInput(m_memo);
}

void PhraseListScreen::makeMaintenance() {
    m_subjects = new QComboBox(this);
    m_subjects->setObjectName(QStringLiteral("Subjects"));
    // As wide as the longest subject of the kind shown ("03:脂質異常症").
    m_subjects->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_entry = new RedFrameEntry(this, QStringLiteral("frameNewPhrase"), QStringLiteral("NewPhrase"));
    // Each button is created, named, wired to its handler and run through noDefault the same way.
    auto button = [this](const QString& caption, const char* name, void (PhraseListScreen::*handler)()) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(QString::fromLatin1(name));
        noDefault(made);
        connect(made, &QPushButton::clicked, this, handler);
        return made;
    };
    m_add = button(QStringLiteral("追加"), "btnAdd", &PhraseListScreen::onAddClicked);
    m_change = button(QStringLiteral("更新"), "btnChange", &PhraseListScreen::onChangeClicked);
    m_remove = button(QStringLiteral("削除"), "btnDelete", &PhraseListScreen::onDeleteClicked);
    m_ok = button(QStringLiteral("OK"), "btnOK", &PhraseListScreen::onOkClicked);
    m_cancel = button(QStringLiteral("キャンセル"), "btnCancel", &PhraseListScreen::onCancelClicked);
}

QHBoxLayout* PhraseListScreen::rightAlignedRow(QPushButton* first, QPushButton* second) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(first);
    row->addWidget(second);
    return row;
}

void PhraseListScreen::prepare(const QString& kind, const QString& text) {
    // Reset so that a reused screen does not report an earlier OK.
    m_accepted = false;
    m_workingText = text;
    // The working text starts from the trimmed given text, which m_given keeps for a kind change
    // to restore.
    m_given = text.trimmed();
    m_memo->setPlainText(m_given);
    m_memo->moveCursor(QTextCursor::End);
    // The form's kindOf turns the kind text into the number that the store, the choices and the
    // headings use.
    m_kind = m_form.kindOf(kind);
    // A kind without a choice leaves the choices as they are.
    const int choice = static_cast<int>(m_choiceKinds.indexOf(m_kind));
    if (choice >= 0)
        m_kindChoices[choice]->setChecked(true);
    // The lists are filled here, not in the constructor, because rebuildLists is the subclass's
    // override and needs m_kind.
    rebuildLists();
}

bool PhraseListScreen::ask(const QString& kind, QString& text) {
    prepare(kind, text);
    exec();
    // On Cancel or the close box, m_accepted stays false from prepare and the caller's text is
    // left unchanged.
    if (m_accepted)
        text = m_workingText;
    return m_accepted;
}

QString PhraseListScreen::workingText() const {
    return m_memo->toPlainText();
}

void PhraseListScreen::clearLists() {
    for (QTableWidget* grid : std::as_const(m_grids)) {
        grid->clearContents();
        // Each grid keeps one empty row; onPhraseClicked treats an empty first cell as no phrase.
        grid->setRowCount(1);
    }
    m_subjects->clear();
}

void PhraseListScreen::showPhrases() {
    // Lists beyond the grids are ignored. Grids beyond the store's lists keep the single empty row
    // from clearLists.
    const QList<PhraseListRows> lists = m_store->lists(m_kind);
    for (int i = 0; i < lists.size() && i < m_grids.size(); ++i)
        showRows(i, lists[i]);
}

void PhraseListScreen::showRows(int list, const PhraseListRows& rows) {
    QTableWidget* grid = m_grids[list];
    // An empty list still gets one row: 0 rows become 1.
    grid->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    for (int row = 0; row < rows.size(); ++row) {
        int column = 0;
        // The column order is number (when numbered), phrase, then key parts. It must match
        // makeList's headers and the reading in onPhraseClicked.
        if (m_form.numberedLists)
            setCell(grid, row, column++, rows[row].label);
        setCell(grid, row, column++, rows[row].text);
        for (const QString& part : rows[row].key)
            setCell(grid, row, column++, part);
    }
}

void PhraseListScreen::onPhraseClicked(int list, int row) {
    // value gives nullptr for a list number out of range.
    const QTableWidget* grid = m_grids.value(list - 1);
    // An empty list holds one row without items.
    if (grid == nullptr || cell(grid, row, 0).isEmpty())
        return;
    // Numbered with three keys, for example: number in column 0, phrase in column 1, keys in
    // columns 2 to 4.
    const int textColumn = m_form.numberedLists ? 1 : 0;
    m_selected.label = m_form.numberedLists ? cell(grid, row, 0) : QString();
    m_selected.text = cell(grid, row, textColumn);
    m_selected.key.clear();
    for (int i = 0; i < m_form.keyColumns; ++i)
        m_selected.key.append(cell(grid, row, textColumn + 1 + i));
}

void PhraseListScreen::onPhraseDoubleClicked(int list, int row) {
    // The first click of a double-click selects the row; a double-click that
    // arrives without it selects here, so the phrase under the pointer is the
    // one appended.
    onPhraseClicked(list, row);
    // A phrase that is blank after trimming is not appended.
    const QString phrase = m_selected.text.trimmed();
    if (phrase.isEmpty())
        return;
    // The phrase is appended directly after the existing text, with no separator.
    m_memo->setPlainText(m_memo->toPlainText() + phrase);
    m_memo->moveCursor(QTextCursor::End);
    // The phrase is used; "更新" and "削除" want a phrase picked again, so
    // that their question names the phrase they act on.
    m_selected = SelectedPhrase();
}

void PhraseListScreen::onKindChosen(int index) {
    // An id out of range falls back to the first choice's kind, or to 0 when there are no choices.
    const int kind = m_choiceKinds.value(index, m_choiceKinds.value(0));
    // Choosing the current kind again does nothing, so the working text is not reset.
    if (kind == m_kind)
        return;
    m_kind = kind;
    rebuildLists();
    // Only forms that set kindChangeRestartsText replace the edited text with the given text on a
    // kind change.
    if (m_form.kindChangeRestartsText) {
        m_memo->setPlainText(m_given);
        m_memo->moveCursor(QTextCursor::End);
    }
}

void PhraseListScreen::onAddClicked() {
    QLineEdit* field = m_entry->field();
    // The frame is cleared first, so an earlier empty-input warning disappears once text is given.
    m_entry->setRedFrame(false);
    const QString text = field->text().trimmed();
    if (text.isEmpty()) {
        messenger().show(confirmTitle(), QStringLiteral("空欄です。赤枠内に何か入力してください"),
                         MessageIcon::Question);
        m_entry->setRedFrame(true);
        field->setFocus();
        return;
    }
    // The field is cleared only when the store accepts the phrase, so on failure the text stays
    // for another try. The rebuild runs either way and resets the subject combo to index 0.
    if (m_store->add(m_kind, m_subjects->currentIndex(), text))
        field->clear();
    rebuildLists();
}

void PhraseListScreen::onChangeClicked() {
    PhraseChangeDialog dialog(this);
    QString changed;
    // Cancel or a blank answer ends here. With no phrase selected, the dialog shows an empty old
    // text.
    if (!dialog.ask(m_selected.text, changed) || changed.trimmed().isEmpty())
        return;
    // When the store does not know the selected key, the update ends without a message.
    if (!m_store->hasKey(m_selected.key))
        return;
    QLineEdit* field = m_entry->field();
    // The field shows the trimmed answer and is cleared only on success, so a failed update leaves
    // it there.
    field->setText(changed.trimmed());
    if (m_store->change(m_selected.key, m_selected.label, changed)) {
        field->clear();
        messenger().show(confirmTitle(), QStringLiteral("更新しました"), MessageIcon::Question);
    } else {
        messenger().show(warningTitle(), QStringLiteral("更新できませんでした"), MessageIcon::Warning);
    }
    rebuildLists();
}

void PhraseListScreen::onDeleteClicked() {
    // The question names m_selected.text and comes before the key check.
    if (!messenger().ask(confirmTitle(), m_selected.text + QStringLiteral("を削除していいですか？")))
        return;
    if (!m_store->hasKey(m_selected.key))
        return;
    // A failed removal shows no message, but the lists are rebuilt anyway.
    if (m_store->remove(m_selected.key))
        messenger().show(confirmTitle(), QStringLiteral("削除しました"), MessageIcon::Question);
    rebuildLists();
}

void PhraseListScreen::onOkClicked() {
    // Taken before accept, so ask can hand it back after exec returns.
    m_workingText = m_memo->toPlainText();
    m_accepted = true;
    accept();
}

void PhraseListScreen::onCancelClicked() {
    m_accepted = false;
    reject();
}

} // namespace tesmarin
