#include "receipts/screens/GraphBarLabels.h"

#include "core/TextHelpers.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBrush>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace tesmarin {

namespace {

// Room between a bar's end and its value, and around a band label.
constexpr qreal valueGap = 2;
constexpr int labelPadding = 4;
constexpr qreal valueZ = 100;

// A whole step of 1, 2 or 5 times a power of ten that divides span into at
// most ten steps.
int wholeStep(int span) {
    for (int power = 1;; power *= 10) {
        for (int factor : {1, 2, 5}) {
            if (span <= 10 * factor * power)
                return factor * power;
        }
    }
}

// Places the values outside the bars' ends when the plot area changes.
class BarValuePlacer : public QObject {
public:
    BarValuePlacer(QChart& chart, QAbstractBarSeries& series, const QList<qreal>& ends,
                   const QStringList& texts, const QFont& font)
        : QObject(&chart), m_chart(chart), m_series(series), m_ends(ends) {
        for (const QString& text : texts) {
            auto* item = new QGraphicsSimpleTextItem(text, &chart);
            item->setBrush(QBrush(Qt::black));
            item->setFont(font);
            item->setVisible(!text.isEmpty());
            // Above the grid lines and the bars, which the chart draws over
            // its plain children.
            item->setZValue(valueZ);
            m_values.append(item);
        }
        connect(&chart, &QChart::plotAreaChanged, this, &BarValuePlacer::place);
    }

    void place() {
        for (qsizetype i = 0; i < m_values.size() && i < m_ends.size(); ++i) {
            const qreal value = m_ends.at(i);
            const QPointF end = m_chart.mapToPosition(QPointF(qreal(i), value), &m_series);
            QGraphicsSimpleTextItem* item = m_values.at(i);
            const QRectF box = item->boundingRect();
            const qreal y = value >= 0 ? end.y() - box.height() - valueGap : end.y() + valueGap;
            item->setPos(end.x() - box.width() / 2, y);
        }
    }

private:
    QChart& m_chart;
    QAbstractBarSeries& m_series;
    QList<qreal> m_ends;
    QList<QGraphicsSimpleTextItem*> m_values;
};

// Turns the band labels upright when the widest does not fit one band.
class BandLabelTurner : public QObject {
public:
    BandLabelTurner(QChart& chart, QBarCategoryAxis& bands, const QList<GraphBar>& bars)
        : QObject(&chart), m_bands(bands), m_bars(bars) {
        connect(&chart, &QChart::plotAreaChanged, this, &BandLabelTurner::turn);
    }

    void turn(const QRectF& plotArea) {
        if (m_bars.isEmpty())
            return;
        const QFontMetrics metrics(m_bands.labelsFont());
        int widest = 0;
        for (const GraphBar& bar : m_bars)
            widest = std::max(widest, metrics.horizontalAdvance(bar.label));
        const qreal bandWidth = plotArea.width() / qreal(m_bars.size());
        if (widest + labelPadding > bandWidth && m_bands.labelsAngle() != -90)
            m_bands.setLabelsAngle(-90); // lays the chart out again
    }

private:
    QBarCategoryAxis& m_bands;
    QList<GraphBar> m_bars;
};

} // namespace

void writeBarValues(QChart& chart, QAbstractBarSeries& series, const QList<qreal>& ends,
                    const QStringList& texts, const QFont& font) {
    series.setLabelsVisible(false); // Qt's own labels sit inside the bars
    auto* placer = new BarValuePlacer(chart, series, ends, texts, font);
    placer->place();
}

void labelGraphBars(QChart& chart, QAbstractBarSeries& series, QBarCategoryAxis& bands, QValueAxis& counts,
                    const QList<GraphBar>& bars, bool showValues) {
    series.setLabelsVisible(false);
    // Whole-number steps from the axis, which stays where it is; with values,
    // one step more at each end that has bars, for the values outside them.
    int lowest = int(std::floor(counts.min()));
    int highest = int(std::ceil(counts.max()));
    const int step = wholeStep(std::max(1, highest - lowest));
    if (showValues) {
        if (highest > 0)
            highest += step;
        if (lowest < 0)
            lowest -= step;
    }
    lowest = -int(std::ceil(qreal(-lowest) / step)) * step;
    highest = int(std::ceil(qreal(highest) / step)) * step;
    counts.setRange(lowest, highest);
    counts.setTickType(QValueAxis::TicksDynamic);
    counts.setTickAnchor(0);
    counts.setTickInterval(step);
    auto* turner = new BandLabelTurner(chart, bands, bars);
    turner->turn(chart.plotArea());
    if (showValues) {
        QList<qreal> ends;
        QStringList texts;
        for (const GraphBar& bar : bars) {
            ends.append(bar.value);
            texts.append(groupDigits(bar.value));
        }
        writeBarValues(chart, series, ends, texts, bands.labelsFont());
    }
}

} // namespace tesmarin
