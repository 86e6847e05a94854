#pragma once

#include "db/Records.h"
#include "plan/TeikeiLogic.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;

namespace tesmarin {

class RedFrameEntry;
class TFBDataAccess;

// "定型文" of the 2024 and 2026 editors: the phrases of one kind of text in
// lists by subject; double-clicking a phrase appends it to the working text,
// OK hands that text back. The phrases are added, changed and deleted here.
class TfrmTeikei2024 : public QDialog {
public:
    explicit TfrmTeikei2024(TFBDataAccess& access, QWidget* parent = nullptr);

    // Shows the screen modally. pstKbn: the kind "0" … "3"; pstString: in the
    // editor's text, out the working text after OK (unchanged otherwise).
    // True when the user pressed OK.
    bool DspSet(const QString& pstKbn, QString& pstString);

    // The set-up of DspSet without the modal loop (tests show the screen).
    void InitSet(const QString& pstKbn, const QString& pstString);
    // Rebuilds the lists of the current kind.
    void DataSet();

    int kind() const { return m_kind; }
    bool bR = false;
    QString mstString;
    QString workingText() const;

    // Handlers.
    void GridClick(int list, int row);
    void GridDblClick(int list, int row);
    void RadioGroup1Click(int index); // 0 計画, 1 行動目標
    void Button1Click();              // 追加
    void Button2Click();              // 更新
    void Button3Click();              // 削除
    void Button4Click();              // クリア
    void BitBtn1Click();              // OK
    void BitBtn2Click();              // キャンセル

private:
    TTeikei2024 selectedKey() const;

    TFBDataAccess& m_access;
    int m_kind = 0;
    QList<TeikeiRows> m_lists;

    QLabel* m_heading = nullptr;
    QWidget* m_radioGroup = nullptr;
    QRadioButton* m_plan = nullptr;
    QRadioButton* m_action = nullptr;
    QList<QLabel*> m_captions;
    QList<QTableWidget*> m_grids;
    QList<QWidget*> m_listPanels;
    QLabel* m_textCaption = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QComboBox* m_subjects = nullptr;
    RedFrameEntry* m_entry = nullptr;
    // The selected phrase: TK_KBN, TK_KBN2, TK_CD, text, row label.
    QLineEdit* m_selKbn = nullptr;
    QLineEdit* m_selKbn2 = nullptr;
    QLineEdit* m_selCd = nullptr;
    QLineEdit* m_selText = nullptr;
    QLineEdit* m_selLabel = nullptr;
};

} // namespace tesmarin
