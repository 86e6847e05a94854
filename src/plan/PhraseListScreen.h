#pragma once

// The template phrase screen of both plan forms: the phrases of one kind of
// text in lists, a working text that a double-click on a phrase appends to
// and OK hands back, and the adding, changing and deleting of phrases. A
// form's screen adds only its own part: its kinds, the captions and key
// columns of its lists, the arrangement of the controls and its storage
// calls.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tesmarin {

class RedFrameEntry;
class TFBDataAccess;

// One row of a phrase list as the screen shows it.
struct PhraseListRow {
    QString label;   // "(1)", "(2)", … in lists with a number column
    QString text;    // the phrase
    QStringList key; // the phrase's key in the store (hidden columns)
};

class PhraseListScreen : public QDialog {
public:
    // Shows the screen modally. pstKbn: the kind of text; pstString: in the
    // editor's text, out the working text after OK (unchanged otherwise).
    // True when the user pressed OK.
    bool DspSet(const QString& pstKbn, QString& pstString);

    // The set-up of DspSet without the modal loop (tests show the screen).
    virtual void InitSet(const QString& pstKbn, const QString& pstString) = 0;
    // Rebuilds the lists of the current kind.
    virtual void DataSet() = 0;

    int kind() const { return m_kind; }
    bool bR = false;
    QString mstString;
    QString workingText() const;

    // Handlers.
    void GridClick(int list, int row);
    void GridDblClick(int list, int row);
    virtual void RadioGroup1Click(int index) = 0;
    void Button1Click(); // 追加
    void Button2Click(); // 更新
    void Button3Click(); // 削除
    void BitBtn1Click(); // OK
    void BitBtn2Click(); // キャンセル

protected:
    // How the lists of a form look: an optional number column before the
    // phrase, and the hidden columns of the phrase's key.
    struct ListColumns {
        bool numbered = false;
        int textWidth = 0;
        int keyColumns = 0;
    };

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

    PhraseListScreen(TFBDataAccess& access, QWidget* parent, const QString& name, int width, int height,
                     const ListColumns& columns);

    // The pieces of the screen, made by the form's screen in the order the
    // controls take the focus.
    // "RadioGroup1": two choices of kind that call RadioGroup1Click(0 or 1).
    QWidget* makeKindChoice(const QString& first, const QString& second);
    QRadioButton* kindChoice(int index) const { return m_kindChoices.value(index); }
    // The caption and list of number index (0 …), inside parent.
    PhraseList makeList(QWidget* parent, int index);
    // The working text "Memo1".
    void makeWorkingText();
    // The subject choice, the entry of a new phrase and the buttons 追加,
    // 更新, 削除, OK and キャンセル.
    void makeMaintenance();
    // A row of two buttons kept to the right.
    QHBoxLayout* rightAlignedRow(QPushButton* first, QPushButton* second);

    // Empties every list (one empty row each) and the subject choice.
    void clearLists();
    void showRows(int list, const QList<PhraseListRow>& rows);

    // The form's storage calls.
    // Stores a new phrase of the current kind under the chosen subject.
    virtual bool storeNew(const QString& text) = 0;
    // True when the selection holds the key of a phrase.
    virtual bool hasKey(const SelectedPhrase& phrase) const = 0;
    // Replaces the selected phrase by its changed text (untrimmed).
    virtual bool storeChanged(const SelectedPhrase& phrase, const QString& text) = 0;
    virtual bool storeDeleted(const SelectedPhrase& phrase) = 0;

    TFBDataAccess& m_access;
    int m_kind = 0;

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
    ListColumns m_columns;
    QList<QRadioButton*> m_kindChoices;
    SelectedPhrase m_selected;
};

} // namespace tesmarin
