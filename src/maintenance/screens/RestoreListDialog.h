#pragma once

#include "maintenance/BackUp.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace tesmarin {

// "データ復元": the list of back-up databases to restore from.
class RestoreListDialog : public QDialog {
    Q_OBJECT
public:
    explicit RestoreListDialog(QWidget* parent = nullptr);

    // Shows the list modally. The remembered path is returned either way;
    // true when "OK" was pressed on a path containing ".FDB".
    static bool run(QWidget* parent, QString& file);

    // Rebuilds the grid from the back-up folder in the current order.
    void fillList();
    // "降順" / "昇順".
    void toggleOrder();
    // A click on a grid row remembers its full path.
    void onRowClicked(int row);
    void onOkClicked();

    QTableWidget& grid() { return *m_grid; }
    QString chosenPath() const { return m_chosen; }
    bool descending() const { return m_descending; }

private:
    QTableWidget* m_grid = nullptr;
    QCheckBox* m_showAll = nullptr;
    QPushButton* m_order = nullptr;
    bool m_descending = false;
    QString m_chosen;
};

} // namespace tesmarin
