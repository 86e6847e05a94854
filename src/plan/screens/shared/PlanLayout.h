#pragma once

// Layout helpers of the plan editors: rows of controls, section boxes and
// their inner layouts. Every editor places its controls with these.

#include <QString>
#include <initializer_list>

class QBoxLayout;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace tesmarin {

struct PatientControls;

// A row of widgets without margins; nullptr entries become a stretch.
QHBoxLayout* planRow(std::initializer_list<QWidget*> widgets);

// A framed section panel of the given object name ("pnlDiet").
QFrame* sectionFrame(QWidget* parent, const QString& name);

// The rows inside a section box: 4 pixels at the sides, verticalMargin above
// and below, rowSpacing between the rows.
QVBoxLayout* sectionRows(QWidget* box, int verticalMargin, int rowSpacing);

// A grid of captions and values inside a section box.
QGridLayout* sectionGrid(QWidget* box);

// The birthday of the patient panel into a row: era, year "年" month "月"
// day, the labels made children of parent.
void addBirthday(QBoxLayout* row, const PatientControls& patient, QWidget* parent);

// Headings and section boxes stand out in bold.
void makeBold(QWidget* widget);

} // namespace tesmarin
