#pragma once

#include "core/AppSettings.h"
#include "plan/PlanWidgets.h"
#include "plan/shared/PlanScreen.h"
#include "print/PrintJob.h"

class QLabel;

namespace tesmarin {

// The first sheet of the 2022 plan editor ("生活習慣病療養計画書入力"):
// patient, tests, blood tests, interview, goals and doctor. The second sheet
// (TfrmPlan2) opens from "重点を置く領域" and writes into the same working
// record; only this sheet saves the record to the plan table.
class TfrmPlan : public PlanScreen {
public:
    explicit TfrmPlan(TFBDataAccess& access, QWidget* parent = nullptr);

    // Opens the sheet modally. pinKbn 1: a new plan (the disease pinBKbn
    // ticked); 2: the stored plan of pstKDate. pinCnt: its count, kept as
    // given (also 0).
    bool DspSet(const QString& pstPatient_No, const QString& pstKDate, int pinCnt, int pinBKbn, int pinKbn);
    // The set-up of DspSet without the modal loop.
    void OpenPlan(const QString& pstPatient_No, const QString& pstKDate, int pinCnt, int pinBKbn, int pinKbn);

    void InitSet();
    void NewData();
    void DspData();
    void DoSet();
    void SaveData();
    void SaveDctr(const QString& name, int kind);
    // Saves the plan on screen; a plan without blood pressure, HbA1c and
    // achievement goal is silently not saved. Sets bErr when the save failed.
    void Toroku();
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

    int count() const { return minCnt; }
    bool saveFailed() const { return bErr; }
    const TTESMARIN& workingPlan() const { return m_plan; }
    // The working record the second sheet writes into.
    TTESMARIN& workingPlanForSecondSheet() { return m_plan; }

    // Where printing goes (tests print into a file).
    void setPrintOutput(const PrintOutput& output) { m_printOutput = output; }

protected:
    void onLeave(const QString& name) override;

private:
    void buildScreen();
    void wireRules();
    void showToday();
    void currentBmi();
    void openTemplates(const QString& kind, const char* target);
    void fillDoctorList();
    bool readBack(TTESMARIN& saved);
    PrintOutput printOutput();

    QString mstPatient_No;
    QString mstKDate;
    int minKbn = 1;
    int minBKbn = 0;
    int minCnt = 0;
    bool bErr = false;
    // The second sheet showed the record once: it opens with the record's
    // values from then on, also for a new plan.
    bool m_secondSheetWritten = false;
    TTESMARIN m_plan;
    // The creation date of the stored row the sheet shows; empty for a plan
    // that has no row yet.
    QString m_storedKDate;
    // The goal texts, limited to their columns.
    QList<LimitedText> m_limitedTexts;
    // (key, name) of the doctor and staff names SaveData found, remembered
    // in the settings once the plan is saved.
    QList<QPair<settings::TextSetting, QString>> m_namesToRemember;
    PrintOutput m_printOutput;
    QLabel* m_label31 = nullptr;
};

} // namespace tesmarin
