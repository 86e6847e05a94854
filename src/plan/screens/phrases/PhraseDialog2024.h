#pragma once

#include "plan/screens/phrases/PhraseListScreen.h"

#include <QList>

class QLabel;
class QWidget;

namespace tesmarin {

// "定型文" of the 2024 and 2026 editors: the phrases of one kind of text
// (kind "0" … "3") in lists by subject, plan and action goal switchable.
class PhraseDialog2024 : public PhraseListScreen {
    Q_OBJECT
public:
    explicit PhraseDialog2024(ClinicStores& access, QWidget* parent = nullptr);

    // Rebuilds the lists of the current kind.
    void rebuildLists() override;
    void onClearClicked(); // クリア

private:
    QLabel* m_heading = nullptr;
    QWidget* m_radioGroup = nullptr;
    QList<QWidget*> m_listPanels;
    QLabel* m_textCaption = nullptr;
};

} // namespace tesmarin
