#pragma once

#include "plan/screens/shared/PlanScreen.h"

#include <functional>

namespace tesmarin {

// The second sheet of the 2022 plan editor: diet, exercise, smoking, other
// lifestyle, medication, problems, use of other facilities, health checks,
// consent and staff names. It writes into the first sheet's working record;
// the record reaches the plan table only through the first sheet's save.
class Plan2022SecondSheet : public PlanScreen {
    Q_OBJECT
public:
    explicit Plan2022SecondSheet(ClinicStores& access, QWidget* parent = nullptr);

    // Shows the sheet modally for the record. pinNewKbn 1: the names
    // remembered in the settings are offered instead of the record's
    // values. The record holds the sheet's values when it closes.
    bool DspSet(int pinNewKbn, StoredPlan& plan);
    // The set-up of DspSet without the modal loop.
    void OpenSheet(int pinNewKbn, StoredPlan& plan);

    void InitSet();
    void NewData();
    void DspData();
    void DspData2();
    // Writes the sheet into the record (clearing its columns first).
    void SaveData();
    void ClearData();

    void Button1Click(); // 印刷
    void BitBtn1Click(); // 戻る

    // What "印刷" runs after the sheet was written: the first sheet's print.
    void setPrintHandler(std::function<void()> handler) { m_print = std::move(handler); }

protected:
    void onLeave(PlanField field) override;

private:
    void buildScreen();
    void wireRules();
    void fillStaffLists();

    StoredPlan* m_plan = nullptr;
    std::function<void()> m_print;
};

} // namespace tesmarin
