/*
 * Builds the one-row patient panel that both 2022 sheets share. The controls are made by the
 * caller; this code adds only the caption labels, the birthday part through addBirthday, and a
 * trailing stretch that keeps the row packed to the left.
 */
#include "plan/screens/form2022/Plan2022Layout.h"

#include "plan/screens/shared/PlanLayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tesmarin {

QHBoxLayout* patientRow2022(QWidget* parent, const PatientControls& c) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(new QLabel(QStringLiteral("カルテ番号："), parent));
    row->addWidget(c.chartNumber);
    row->addWidget(new QLabel(QStringLiteral("氏名"), parent));
    row->addWidget(c.name);
    row->addWidget(c.sex);
    addBirthday(row, c, parent);
    row->addWidget(c.age);
    row->addStretch(1);
    return row;
}

} // namespace tesmarin
