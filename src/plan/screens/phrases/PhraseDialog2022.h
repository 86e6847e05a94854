#pragma once

#include "plan/screens/phrases/PhraseListScreen.h"

namespace tesmarin {

// "定型文" of the 2022 editor: achievement and action goal phrases in four
// lists (共通, 糖尿病, 高血圧症, 脂質異常症). kind: "0" 達成目標 or "1"
// 行動目標.
class PhraseDialog2022 : public PhraseListScreen {
    Q_OBJECT
public:
    explicit PhraseDialog2022(ClinicStores& access, QWidget* parent = nullptr);

    // Rebuilds the lists; the working text returns to the text given.
    void rebuildLists() override;
};

} // namespace tesmarin
