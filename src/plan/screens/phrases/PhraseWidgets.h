#pragma once

// Pieces shared by the two template phrase screens.

#include <QFrame>
#include <QStringList>

class QLineEdit;
class QTableWidget;

namespace tesmarin {

// A phrase list: visible columns with their widths, then hidden key columns.
QTableWidget* makePhraseGrid(QWidget* parent, const QString& name, const QStringList& visible,
                             const QList<int>& widths, int hiddenColumns);
// Sets a cell's text (creating the item).
void setCell(QTableWidget* grid, int row, int column, const QString& text);
QString cell(const QTableWidget* grid, int row, int column);

// The entry field of "追加" inside a frame that turns red when the field must
// be filled.
class RedFrameEntry : public QFrame {
    Q_OBJECT
public:
    RedFrameEntry(QWidget* parent, const QString& frameName, const QString& fieldName);
    QLineEdit* field() const { return m_field; }
    void setRedFrame(bool shown);
    bool redFrame() const { return m_red; }

private:
    QLineEdit* m_field = nullptr;
    bool m_red = false;
};

} // namespace tesmarin
