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

// "定型文" of the 2022 editor: achievement and action goal phrases in four
// lists (共通, 糖尿病, 高血圧症, 脂質異常症).
class TfrmTeikei : public QDialog {
public:
    explicit TfrmTeikei(TFBDataAccess& access, QWidget* parent = nullptr);

    // Shows the screen modally. pstKbn: "0" 達成目標 or "1" 行動目標;
    // pstString: in the editor's text, out the working text after OK. True
    // when the user pressed OK.
    bool DspSet(const QString& pstKbn, QString& pstString);

    // The set-up of DspSet without the modal loop (tests show the screen).
    void InitSet(const QString& pstKbn, const QString& pstString);
    // Rebuilds the lists; the working text returns to the text given.
    void DataSet();

    int kind() const { return m_kind; }
    bool bR = false;
    QString mstString;
    QString workingText() const;

    void GridClick(int list, int row);
    void GridDblClick(int list, int row);
    void RadioGroup1Click(int index);
    void Button1Click(); // 追加
    void Button2Click(); // 更新
    void Button3Click(); // 削除
    void BitBtn1Click(); // OK
    void BitBtn2Click(); // キャンセル

private:
    TFBDataAccess& m_access;
    int m_kind = 0;
    QString m_given;

    QRadioButton* m_goal = nullptr;
    QRadioButton* m_action = nullptr;
    QList<QLabel*> m_captions;
    QList<QTableWidget*> m_grids;
    QPlainTextEdit* m_memo = nullptr;
    QComboBox* m_subjects = nullptr;
    RedFrameEntry* m_entry = nullptr;
    // The selected phrase: TK_KBN, TK_CD, text.
    QLineEdit* m_selKbn = nullptr;
    QLineEdit* m_selCd = nullptr;
    QLineEdit* m_selText = nullptr;
};

} // namespace tesmarin
