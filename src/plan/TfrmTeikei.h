#pragma once

#include "db/Records.h"
#include "plan/PhraseListScreen.h"
#include "plan/TeikeiLogic.h"

#include <QString>

class QRadioButton;

namespace tesmarin {

class TFBDataAccess;

// "定型文" of the 2022 editor: achievement and action goal phrases in four
// lists (共通, 糖尿病, 高血圧症, 脂質異常症).
class TfrmTeikei : public PhraseListScreen {
public:
    explicit TfrmTeikei(TFBDataAccess& access, QWidget* parent = nullptr);

    // pstKbn: "0" 達成目標 or "1" 行動目標.
    void InitSet(const QString& pstKbn, const QString& pstString) override;
    // Rebuilds the lists; the working text returns to the text given.
    void DataSet() override;

    void RadioGroup1Click(int index) override; // 0 達成目標, 1 行動目標

private:
    bool storeNew(const QString& text) override;
    bool hasKey(const SelectedPhrase& phrase) const override;
    bool storeChanged(const SelectedPhrase& phrase, const QString& text) override;
    bool storeDeleted(const SelectedPhrase& phrase) override;

    QString m_given;
};

} // namespace tesmarin
