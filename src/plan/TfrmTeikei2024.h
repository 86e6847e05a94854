#pragma once

#include "db/Records.h"
#include "plan/PhraseListScreen.h"
#include "plan/TeikeiLogic.h"

#include <QList>
#include <QString>

class QLabel;
class QWidget;

namespace tesmarin {

class TFBDataAccess;

// "定型文" of the 2024 and 2026 editors: the phrases of one kind of text in
// lists by subject; double-clicking a phrase appends it to the working text,
// OK hands that text back. The phrases are added, changed and deleted here.
class TfrmTeikei2024 : public PhraseListScreen {
public:
    explicit TfrmTeikei2024(TFBDataAccess& access, QWidget* parent = nullptr);

    // pstKbn: the kind "0" … "3".
    void InitSet(const QString& pstKbn, const QString& pstString) override;
    // Rebuilds the lists of the current kind.
    void DataSet() override;

    void RadioGroup1Click(int index) override; // 0 計画, 1 行動目標
    void Button4Click();                       // クリア

private:
    TTeikei2024 selectedKey(const SelectedPhrase& phrase) const;
    bool storeNew(const QString& text) override;
    bool hasKey(const SelectedPhrase& phrase) const override;
    bool storeChanged(const SelectedPhrase& phrase, const QString& text) override;
    bool storeDeleted(const SelectedPhrase& phrase) override;

    QLabel* m_heading = nullptr;
    QWidget* m_radioGroup = nullptr;
    QList<QWidget*> m_listPanels;
    QLabel* m_textCaption = nullptr;
};

} // namespace tesmarin
