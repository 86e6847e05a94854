#pragma once

#include "maintenance/PlanMerge.h"

#include <QDialog>
#include <QTableWidget>
#include <functional>
#include <memory>

class QLineEdit;

namespace tesmarin {

class Connections;
class ClinicStores;

// The database set-up of the main menu (setUpDatabases): this workstation's clinic
// access, created when it does not exist yet; nullptr (after the error was
// shown) when the database cannot be used.
using ClinicAccessProvider = std::function<ClinicStores*()>;

// A list grid whose mouse wheel moves one row per notch.
class MergeGrid : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_wheelRemainder = 0;
};

// "統合": moving the plans of a second workstation into this one's database.
class MergeWindow : public QDialog {
    Q_OBJECT
public:
    MergeWindow(Connections& dataModule, ClinicAccessProvider clinicAccess, QWidget* parent = nullptr);
    ~MergeWindow() override;

    static void run(QWidget* parent, Connections& dataModule, ClinicAccessProvider clinicAccess);

    void chooseSourceMedia(); // "媒体選択" (on the sub workstation)
    void showSourcePlans();   // "他端末の療養計画表示" (on the main workstation)
    void onMergeClicked();    // "他端末の療養計画を統合"

    void listSourcePlans();
    void listOwnPlans();
    // A click on a cell of the sub list: column 1 toggles the mark, except
    // for the first click after the lists were built, which only selects.
    void onSourceCellClicked(int row, int column);

    QTableWidget& subGrid() { return *m_subGrid; }
    QTableWidget& mainGrid() { return *m_mainGrid; }
    const QList<MergeRow>& subRows() const { return m_subRows; }
    QString patientCountText() const;
    QString planCountText() const;
    QString mediaFolderText() const;
    QString showFolderText() const;

private:
    void fillSubGrid();
    void fillMainGrid();
    void setMarked(int row, bool marked);

    Connections& m_dataModule;
    ClinicAccessProvider m_clinicAccess;
    std::unique_ptr<PlanMerge> m_merge;
    QList<MergeRow> m_subRows;
    QList<MergeRow> m_mainRows;
    bool m_firstClickAfterBuild = true;

    QLineEdit* m_mediaFolder = nullptr;
    QLineEdit* m_showFolder = nullptr;
    MergeGrid* m_subGrid = nullptr;
    MergeGrid* m_mainGrid = nullptr;
    QLineEdit* m_patientCount = nullptr;
    QLineEdit* m_planCount = nullptr;
};

} // namespace tesmarin
