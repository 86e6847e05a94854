#pragma once

#include "core/AppSettings.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/screens/shared/PlanEditingScreen.h"
#include "print/screens/PrintJob.h"

class QLabel;

namespace tesmarin {

// The first sheet of the 2022 plan editor ("生活習慣病療養計画書入力"):
// patient, tests, blood tests, interview, goals and doctor. The second sheet
// (Plan2022SecondSheet) opens from "重点を置く領域" and writes into the same working
// record; only this sheet saves the record to the plan table.
class Plan2022Editor : public PlanEditingScreen {
    Q_OBJECT
public:
    explicit Plan2022Editor(ClinicStores& access, QWidget* parent = nullptr);

    // DspSet/OpenPlan keep the count as given (also 0).

    void InitSet();
    void NewData() override;
    void DspData();
    void DoSet();
    void SaveData();
    // Saves the plan on screen; a plan without blood pressure, HbA1c and
    // achievement goal is silently not saved. Sets bErr when the save failed.
    void Toroku() override;
    // Saves, reads back and prints with the revision of Data/VERSION.
    void Print();

    // Handlers of the controls.
    void Button1Click(); // 印刷
    void BitBtn1Click(); // 閉じる(&C)
    void Button2Click(); // 記入日
    void Button3Click(); // 重点を置く領域
    void Button4Click(); // 定型文 (達成目標)
    void Button5Click(); // 定型文 (行動目標)
    void Button6Click(); // 前回DO

    bool saveFailed() const { return bErr; }
    // The working record the second sheet writes into.
    StoredPlan& workingPlanForSecondSheet() { return m_plan; }

protected:
    void onLeave(PlanField field) override;
    void showOpenedPlan() override;
    void showStoredPlan() override { DspData(); }

private:
    void buildScreen();
    void wireRules();
    void currentBmi();
    void openTemplates(const QString& kind, PlanField target);
    void fillDoctorList();

    // The second sheet showed the record once: it opens with the record's
    // values from then on, also for a new plan.
    bool m_secondSheetWritten = false;
    // (key, name) of the doctor and staff names SaveData found, remembered
    // in the settings once the plan is saved.
    QList<QPair<settings::TextSetting, QString>> m_namesToRemember;
};

} // namespace tesmarin
