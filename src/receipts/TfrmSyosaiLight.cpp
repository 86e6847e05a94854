/*
 * A read-only receipt detail dialog filled from comma-separated record lines. DataSet splits each
 * line and picks its handling from the first field: RE, HO, KO, SY, or CO/SI/IY/TO. It fills the
 * named line edits that box() created, finding them again by object name, and appends rows to the
 * disease and procedure grids. Names come from the master lookups, and hidden grid columns carry
 * the codes and flags that each row was built from. DspSet opens the dialog modally only when
 * DataSet accepted the lines.
 */
#include "receipts/TfrmSyosaiLight.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "core/TextHelpers.h"
#include "db/MSTDataAccess.h"
#include "db/MasterRecords.h"
#include "receipts/ReceiptComments.h"
#include "receipts/ReceiptGridDelegates.h"
#include "receipts/ReceiptSummaryBuilder.h"
#include "receipts/SimulationList.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tesmarin {

namespace {

// QList::value gives an empty string for an index past the end, so a missing field reads as empty
// instead of failing.
QString field(const QStringList& fields, int index) {
    return fields.value(index).trimmed();
}

// Seven-character text is first converted with IFGetHzk5; any other text is parsed as it stands.
QString eraDate(const QString& text) {
    const QString ymd = text.size() == 7 ? IFGetHzk5(text) : text;
    return formatEraShort(parseYmd(ymd));
}

QTableWidget* makeGrid(const char* name, int columns, const QStringList& captions) {
    auto* grid = new QTableWidget(0, columns);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    // Fewer captions than columns label only the leading columns. The constructor hides the
    // unlabelled columns.
    grid->setHorizontalHeaderLabels(captions);
    return grid;
}

} // namespace

// The box names given here are the names DataSet's findChild lookups depend on. Renaming one
// silently leaves that box blank.
TfrmSyosaiLight::TfrmSyosaiLight(TMSTDataAccess& master, QWidget* parent)
    : QDialog(parent), m_master(master) {
    setWindowTitle(QStringLiteral("レセプト詳細"));
    setObjectName(QStringLiteral("TfrmSyosaiLight"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("カルテ番号")), 0, 0);
    top->addWidget(box("edtPatientNo"), 0, 1);
    top->addWidget(new QLabel(QStringLiteral("氏名")), 0, 2);
    top->addWidget(box("edtName"), 0, 3);
    top->addWidget(new QLabel(QStringLiteral("レセプト種別")), 0, 4);
    top->addWidget(box("edtReceType"), 0, 5);
    m_month = new QLabel;
    m_month->setObjectName(QStringLiteral("lblNgt"));
    m_age = new QLabel;
    m_age->setObjectName(QStringLiteral("lblAge"));
    m_condition = new QLabel;
    m_condition->setObjectName(QStringLiteral("lblCondition"));
    m_kind = new QLabel;
    m_kind->setObjectName(QStringLiteral("lblKind"));
    m_print = new QCheckBox(QStringLiteral("印刷対象"));
    // Disabled: the box only displays DataSet's printFlag and cannot be changed.
    m_print->setEnabled(false);
    top->addWidget(m_month, 1, 0);
    top->addWidget(m_age, 1, 1);
    top->addWidget(m_condition, 1, 2);
    top->addWidget(m_kind, 1, 3);
    top->addWidget(m_print, 1, 4);
    layout->addLayout(top);

    auto* groups = new QGridLayout;
    auto* insurance = new QGroupBox(QStringLiteral("保険情報"));
    auto* insuranceForm = new QFormLayout(insurance);
    const char* insuranceBoxes[][2] = {{"保険", "edtHoken"},   {"記号", "edtKigo"},   {"番号", "edtBango"},
                                       {"公負１", "edtKohi1"}, {"公受１", "edtJyu1"}, {"公負２", "edtKohi2"},
                                       {"公受２", "edtJyu2"}};
    for (const auto& b : insuranceBoxes)
        insuranceForm->addRow(QString::fromUtf8(b[0]), box(b[1]));
    groups->addWidget(insurance, 0, 0);
    auto* benefit = new QGroupBox(QStringLiteral("療養の給付"));
    auto* benefitGrid = new QGridLayout(benefit);
    benefitGrid->addWidget(new QLabel(QStringLiteral("請求点")), 0, 1);
    benefitGrid->addWidget(new QLabel(QStringLiteral("一部負担金額")), 0, 2);
    auto* days = new QGroupBox(QStringLiteral("診療実日数"));
    auto* daysGrid = new QGridLayout(days);
    const char* rows[] = {"保険", "１", "２"};
    for (int i = 0; i < 3; ++i) {
        benefitGrid->addWidget(new QLabel(QString::fromUtf8(rows[i])), i + 1, 0);
        // Row 0 of the benefit and day boxes belongs to the insurance (HO) record. Rows 1 and 2
        // belong to the first two public expense (KO) records.
        benefitGrid->addWidget(box(QStringLiteral("edtTen%1").arg(i).toLatin1().constData()), i + 1, 1);
        benefitGrid->addWidget(box(QStringLiteral("edtFutan%1").arg(i).toLatin1().constData()), i + 1, 2);
        daysGrid->addWidget(new QLabel(QString::fromUtf8(rows[i])), i, 0);
        daysGrid->addWidget(box(QStringLiteral("edtDays%1").arg(i).toLatin1().constData()), i, 1);
    }
    groups->addWidget(benefit, 0, 1);
    groups->addWidget(days, 0, 2);
    layout->addLayout(groups);

    // Of the 13 columns only 1–5 are shown: number, name, start date, outcome and main-disease
    // mark. The hidden columns hold the kind flag, code, modifiers and TKSKBN.
    m_diseases = makeGrid("sgByomei", 13,
                          {QString(), QString(), QStringLiteral("傷病名"), QStringLiteral("診療開始日"),
                           QStringLiteral("転帰"), QStringLiteral("主")});
    for (int column : {0, 6, 7, 8, 9, 10, 11, 12})
        m_diseases->setColumnHidden(column, true);
    // Of the 12 columns only 1, 2, 3, 5 and 6 are shown. The hidden ones hold the codes, category,
    // price and included flag.
    m_procedures = makeGrid("sgSryKoi", 12,
                            {QString(), QString(), QStringLiteral("診療行為名"), QStringLiteral("薬価"),
                             QString(), QStringLiteral("回数"), QStringLiteral("点数")});
    for (int column : {0, 4, 7, 8, 9, 10, 11})
        m_procedures->setColumnHidden(column, true);
    layout->addWidget(m_diseases, 1);
    layout->addWidget(m_procedures, 2);
    resize(900, 760);
}

// Every box is read-only; the dialog only displays.
QLineEdit* TfrmSyosaiLight::box(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

QString TfrmSyosaiLight::conditionText() const {
    return m_condition->text();
}

// An empty line list gives a warning and no dialog.
void TfrmSyosaiLight::DspSet(const QStringList& lines, int diseaseKind, int dpi, bool printFlag) {
    if (DataSet(lines, diseaseKind, dpi, printFlag))
        exec();
}

bool TfrmSyosaiLight::DataSet(const QStringList& lines, int diseaseKind, int dpi, bool printFlag) {
    if (lines.isEmpty()) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("表示する内容がありません"),
                         MessageIcon::Warning);
        return false;
    }
    m_kind->setText(diseaseKindName(diseaseKind));
    m_print->setChecked(printFlag);
    // Only the visible columns get widths; scaledColumnWidth scales each base width by dpi.
    const int diseaseWidths[] = {20, 200, 80, 40, 25};
    const int procedureWidths[] = {20, 250, 50, 40, 40};
    const int diseaseColumns[] = {1, 2, 3, 4, 5};
    const int procedureColumns[] = {1, 2, 3, 5, 6};
    for (int i = 0; i < 5; ++i) {
        m_diseases->setColumnWidth(diseaseColumns[i], scaledColumnWidth(diseaseWidths[i], dpi));
        m_procedures->setColumnWidth(procedureColumns[i], scaledColumnWidth(procedureWidths[i], dpi));
    }
    auto setText = [this](const char* name, const QString& text) {
        if (auto* edit = findChild<QLineEdit*>(QLatin1String(name)))
            edit->setText(text);
    };

    QString month;
    QString category;
    int publicExpenseLines = 0;
    const QString today = formatYmd(Clock::today());
    // Rows are appended after any rows the grids already hold.
    for (const QString& line : lines) {
        QStringList fields;
        GetCommaTxt(line, fields);
        const QString kind = field(fields, 0);
        if (kind == QLatin1String("RE")) {
            // month is set only by an RE line. CO lines and master lookups before it get an empty
            // month.
            month = receiptMonth(field(fields, 3));
            m_month->setText(IFGetHzk3(month));
            QString birthday = field(fields, 6);
            if (birthday.size() == 7)
                birthday = IFGetHzk5(birthday);
            const QString lastDay = lastDayOfMonth(month);
            // The age is computed on the receipt month's last day. If the birthday does not parse
            // or the month has no last day, the age stays blank.
            m_age->setText(parseYmd(birthday).isValid() && !lastDay.isEmpty()
                               ? QString::number(IFCalcAge3(birthday, lastDay)) + QStringLiteral("歳")
                               : QString());
            setText("edtPatientNo", field(fields, 13));
            setText("edtName", field(fields, 4));
            setText("edtReceType", field(fields, 2));
            // Only field 37 equal to "001" marks the pregnancy condition; any other value clears
            // it.
            m_condition->setText(fields.size() > 37 && field(fields, 37) == QLatin1String("001")
                                     ? QStringLiteral("妊婦")
                                     : QString());
        } else if (kind == QLatin1String("HO")) {
            // The HO record always fills row 0; a later HO line overwrites it.
            setText("edtHoken", field(fields, 1));
            setText("edtKigo", field(fields, 2));
            setText("edtBango", field(fields, 3));
            setText("edtTen0", field(fields, 5));
            setText("edtDays0", field(fields, 4));
        } else if (kind == QLatin1String("KO")) {
            ++publicExpenseLines;
            // Only the first two KO lines are shown; a third or later one is counted and ignored.
            if (publicExpenseLines <= 2) {
                const QByteArray n = QByteArray::number(publicExpenseLines);
                setText(("edtKohi" + n).constData(), field(fields, 1));
                setText(("edtJyu" + n).constData(), field(fields, 2));
                setText(("edtTen" + n).constData(), field(fields, 5));
                setText(("edtDays" + n).constData(), field(fields, 4));
            }
        } else if (kind == QLatin1String("SY")) {
            const QString code = field(fields, 1);
            QString name;
            TByomei disease;
            // The lookup result found also decides the hidden TKSKBN column, even for the
            // free-text code below.
            const bool found = m_master.IFGetByomei(code, QStringLiteral("1"), disease);
            // This code takes its name from field 5 as written, with no modifiers or master name.
            if (code == QLatin1String("0000999")) {
                name = field(fields, 5);
            } else {
                QString before;
                QString after;
                const QString modifiers = field(fields, 4);
                // The modifier field is read in four-character codes. Those starting with '8' go
                // after the disease name and the others before it. A leftover shorter than four
                // characters is skipped.
                for (qsizetype at = 0; at + 4 <= modifiers.size(); at += 4) {
                    const QString modifier = modifiers.mid(at, 4);
                    (modifier.startsWith(QLatin1Char('8')) ? after : before) +=
                        m_master.IFGetByomeiName(modifier);
                }
                // An unknown disease code still gets a row, with just its modifiers and supplement
                // as the name.
                name = before + (found ? disease.BYOMEI : QString()) + after;
                if (!field(fields, 7).isEmpty())
                    name += QStringLiteral("（") + field(fields, 7) + QStringLiteral("）");
            }
            const int row = m_diseases->rowCount();
            m_diseases->insertRow(row);
            // The kind is matched by substrings of the built name, so a modifier's text can also
            // make it match. Matching rows get the hidden flag "1" in column 6 and a blue name.
            const bool ofKind = (diseaseKind == 1 && name.contains(QStringLiteral("糖尿病"))) ||
                                (diseaseKind == 2 && name.contains(QStringLiteral("高血圧症"))) ||
                                (diseaseKind == 3 && (name.contains(QStringLiteral("脂質異常症")) ||
                                                      name.contains(QStringLiteral("高コレステロール血症")) ||
                                                      name.contains(QStringLiteral("高脂血症"))));
            const QString outcome = field(fields, 3);
            // Outcomes other than 2, 3 and 4 show nothing.
            const QString outcomeText = outcome == QLatin1String("2")   ? QStringLiteral("治癒")
                                        : outcome == QLatin1String("3") ? QStringLiteral("死亡")
                                        : outcome == QLatin1String("4") ? QStringLiteral("中止")
                                                                        : QString();
            const QStringList cells = {
                QString(),
                QString::number(row + 1),
                name,
                eraDate(field(fields, 2)),
                outcomeText,
                field(fields, 6) == QLatin1String("01") ? QStringLiteral("主") : QString(),
                ofKind ? QStringLiteral("1") : QString(),
                QString(),
                QString(),
                code,
                field(fields, 4),
                QString(),
                name.contains(QStringLiteral("疑い")) || !found ? QString() : disease.TKSKBN};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells.at(c));
                if (c >= 3 && c <= 5)
                    item->setTextAlignment(Qt::AlignCenter);
                if (c == 2 && ofKind)
                    item->setForeground(Qt::blue);
                m_diseases->setItem(row, c, item);
            }
        } else if (kind == QLatin1String("CO") || kind == QLatin1String("SI") ||
                   kind == QLatin1String("IY") || kind == QLatin1String("TO")) {
            // An empty category field keeps the previous line's category, so a category carries
            // over until a later line sets a new one.
            if (!field(fields, 1).isEmpty())
                category = field(fields, 1);
            QString name;
            QString price;
            QString srycd;
            QString yakka;
            if (kind == QLatin1String("CO")) {
                // A CO line with five fields or fewer is skipped and adds no row.
                if (fields.size() <= 4)
                    continue;
                name = GetCmt(m_master, field(fields, 3), field(fields, 4), month);
                // The CO price "2" is stored only in hidden column 10; the visible price column
                // stays blank for comments.
                price = QStringLiteral("2");
            } else {
                TSryMst row;
                const QString code = field(fields, 3);
                // The code is looked up as of the receipt month's last day, then as of the current
                // month's last day. If both fail, the row is still added with an empty name and
                // price.
                const bool found = m_master.IFGetSryMst(code, lastDayOfMonth(month), row) ||
                                   m_master.IFGetSryMst(code, lastDayOfMonth(today.left(6)), row);
                if (found) {
                    name = row.NAME;
                    price = row.TNS;
                    srycd = row.SRYCD;
                    yakka = row.YAKAKJNCD;
                }
            }
            // Category "13", any category starting with '3', and "60" mark the row as included:
            // hidden column 11 gets "1" and the name is drawn dark green.
            const bool included = category == QLatin1String("13") || category.startsWith(QLatin1Char('3')) ||
                                  category == QLatin1String("60");
            const int row = m_procedures->rowCount();
            m_procedures->insertRow(row);
            const QStringList cells = {QString(),
                                       QString::number(row + 1),
                                       name,
                                       kind == QLatin1String("CO") ? QString() : price,
                                       QString(),
                                       kind == QLatin1String("CO") ? QString() : field(fields, 6),
                                       kind == QLatin1String("CO") ? QString() : field(fields, 5),
                                       srycd,
                                       yakka,
                                       category,
                                       price,
                                       included ? QStringLiteral("1") : QString()};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells.at(c));
                if (c == 3)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (c == 5 || c == 6)
                    item->setTextAlignment(Qt::AlignCenter);
                if (c == 2 && included)
                    item->setForeground(Qt::darkGreen);
                m_procedures->setItem(row, c, item);
            }
        }
    }
    // true whenever the list was not empty, even if no line had a known kind.
    return true;
}

} // namespace tesmarin
