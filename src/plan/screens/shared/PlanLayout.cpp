/*
 * Small builders for the editors' layouts. They make horizontal rows in which nullptr stands for a
 * stretch, framed section panels, and the vertical or grid layouts set inside those panels with
 * fixed margins and spacing.
 */
#include "plan/screens/shared/PlanLayout.h"

#include "plan/screens/shared/PlanScreen.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tesmarin {

QHBoxLayout* planRow(std::initializer_list<QWidget*> widgets) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (QWidget* widget : widgets) {
        // A nullptr gets stretch factor 1, so {a, nullptr, b} pushes b to the right edge.
        if (widget == nullptr)
            layout->addStretch(1);
        else
            layout->addWidget(widget);
    }
    return layout;
}

void addBirthday(QBoxLayout* row, const PatientControls& patient, QWidget* parent) {
    row->addWidget(patient.era);
    row->addWidget(patient.year);
    // Only the "年" and "月" labels are created here, as children of parent; the patient controls
    // are only placed.
    row->addWidget(new QLabel(QStringLiteral("年"), parent));
    row->addWidget(patient.month);
    row->addWidget(new QLabel(QStringLiteral("月"), parent));
    row->addWidget(patient.day);
}

QFrame* sectionFrame(QWidget* parent, const QString& name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

QVBoxLayout* sectionRows(QWidget* box, int verticalMargin, int rowSpacing) {
    // The layout is installed on box itself, so box must not already have a layout.
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, verticalMargin, 4, verticalMargin);
    layout->setSpacing(rowSpacing);
    return layout;
}

QGridLayout* sectionGrid(QWidget* box) {
    auto* grid = new QGridLayout(box);
    // The margins are 4 pixels at the sides and 2 above and below, with 1 pixel between rows and 3
    // between columns.
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(3);
    return grid;
}

void makeBold(QWidget* widget) {
    // The widget's own font is copied, so its family and size stay and only the weight changes.
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

} // namespace tesmarin
