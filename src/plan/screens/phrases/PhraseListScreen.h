#pragma once

// The template phrase screen of both plan forms: the phrases of one kind of
// text in lists, a working text that a double-click on a phrase appends to
// and OK hands back, and the adding, changing and deleting of phrases. A
// form's screen adds only its own part: its kinds, the captions and columns
// of its lists, the arrangement of the controls and its phrase store
// (FormPhrases.h).

#include "plan/phrases/FormPhrases.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tesmarin {

class RedFrameEntry;

// What sets a form's phrase screen apart, besides the arrangement of its
// controls.
struct PhraseScreenForm {
    const char* name = "";
    int width = 0;
    int height = 0;
    // The kind of text a given kind names.
    int (*kindOf)(const QString& kind) = nullptr;
    // The lists: an optional number column before the phrase, the phrase
    // column's width and the hidden columns of the phrase's key.
    bool numberedLists = false;
    int textWidth = 0;
    int keyColumns = 0;
    // Whether a change of kind starts the working text again from the
    // editor's text (phrases of one kind do not belong in another's text).
    bool kindChangeRestartsText = false;
};

class PhraseListScreen : public QDialog {
    Q_OBJECT
public:
    // Shows the screen modally. kind: the kind of text; text: in the
    // editor's text, out the working text after OK (unchanged otherwise).
    // True when the user pressed OK.
    bool ask(const QString& kind, QString& text);

    // The set-up of ask without the modal loop (tests show the screen).
    void prepare(const QString& kind, const QString& text);
    // Rebuilds the lists of the current kind.
    virtual void rebuildLists() = 0;

    int kind() const { return m_kind; }
    bool m_accepted = false;
    QString m_workingText;
    QString workingText() const;

    // Handlers.
    void onPhraseClicked(int list, int row);
    void onPhraseDoubleClicked(int list, int row);
    void onKindChosen(int index); // the kind of the choice, when it is another one
    void onAddClicked();          // 追加
    void onChangeClicked();       // 更新
    void onDeleteClicked();       // 削除
    void onOkClicked();           // OK
    void onCancelClicked();       // キャンセル

protected:
    // The phrase a click in a list picked last. A double-click takes its
    // text for the working text; the key stays for "更新" and "削除".
    struct SelectedPhrase {
        QStringList key;
        QString text;
        QString label;
    };

    struct PhraseList {
        QLabel* caption = nullptr;
        QTableWidget* grid = nullptr;
    };

    PhraseListScreen(const PhraseScreenForm& form, std::unique_ptr<FormPhrases> store, QWidget* parent);

    // The pieces of the screen, made by the form's screen in the order the
    // controls take the focus.
    // "grpKind": two choices, each of a kind of text.
    QWidget* makeKindChoice(const QString& first, int firstKind, const QString& second, int secondKind);
    // The caption and list of number index (0 …), inside parent.
    PhraseList makeList(QWidget* parent, int index);
    // The working text.
    void makeWorkingText();
    // The subject choice, the entry of a new phrase and the buttons 追加,
    // 更新, 削除, OK and キャンセル.
    void makeMaintenance();
    // A row of two buttons kept to the right.
    QHBoxLayout* rightAlignedRow(QPushButton* first, QPushButton* second);

    // Enter in a list appends the phrase of its current row, as a
    // double-click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Empties every list (one empty row each) and the subject choice.
    void clearLists();
    // Fills the lists with the stored phrases of the current kind.
    void showPhrases();

    int m_kind = 0;
    // The editor's text as given, trimmed.
    QString m_given;

    QList<QLabel*> m_captions;
    QList<QTableWidget*> m_grids;
    QPlainTextEdit* m_memo = nullptr;
    QComboBox* m_subjects = nullptr;
    RedFrameEntry* m_entry = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    void showRows(int list, const PhraseListRows& rows);

    const PhraseScreenForm m_form;
    std::unique_ptr<FormPhrases> m_store;
    // The kind choices and the kind of text of each.
    QList<QRadioButton*> m_kindChoices;
    QList<int> m_choiceKinds;
    SelectedPhrase m_selected;
};

} // namespace tesmarin
