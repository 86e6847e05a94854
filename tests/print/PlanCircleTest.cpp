// The circles of the plan sheets: every circle, drawn around the option it
// marks, keeps its outline clear of the ink of the characters inside it (at
// both ends and above and below) and of everything around it: the texts on
// either side and on the lines above and below, check boxes, frames and rules.
// The characters are laid out by the printing's own measuring code with the
// sheet's fonts, and their ink is the tight bounds of their glyph outlines.

#include "PrintTestSupport.h"
#include "core/Clock.h"
#include "db/ClinicRecords.h"
#include "print/PlanSheets.h"
#include "print/SamplePlan.h"
#include "report/Report.h"
#include "report/ReportPainter.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// The sheets, as bits of CircledWord::sheets.
enum : int {
    k2022 = 1,
    k2024First = 2,
    k2024Continuation = 4,
    k2026 = 8,
    k2024And2026 = k2024First | k2024Continuation | k2026,
    kEverySheet = k2022 | k2024And2026,
};

struct CircledWord {
    const char* ellipse;
    const char* word; // the characters the circle surrounds, left to right
    int sheets;
};

// clang-format off
const CircledWord kCircledWords[] = {
    {"Sex_1", "男", kEverySheet},                  {"Sex_2", "女", kEverySheet},
    {"BirthEra_1", "明", kEverySheet},                    {"BirthEra_2", "大", kEverySheet},
    {"BirthEra_3", "昭", kEverySheet},                    {"BirthEra_4", "平", kEverySheet},
    {"BirthEra_5", "令", kEverySheet},
    {"Nutrition_1", "低栄養状態の恐れ", kEverySheet},   {"Nutrition_2", "良好", kEverySheet},
    {"Nutrition_3", "肥満", kEverySheet},
    {"AlcoholLess", "減らす", k2024And2026},    {"AlcoholKindOrAmount_1", "種類", kEverySheet},
    {"AlcoholKindOrAmount_2", "量", kEverySheet},
    {"SnackLess", "減らす", k2024And2026},    {"SnackKindOrAmount_1", "種類", kEverySheet},
    {"SnackKindOrAmount_2", "量", kEverySheet},
    {"EatingWayChoice_1", "ゆっくり食べる", kEverySheet}, {"EatingWayChoice_2", "その他", kEverySheet},
    {"Breakfast", "朝食", kEverySheet},         {"Lunch", "昼食", kEverySheet},
    {"Dinner", "夕食", kEverySheet},
    {"ExerciseKind_1", "ウォーキング", kEverySheet},    {"ExerciseTime_1", "３０分以上", kEverySheet},
    {"ExerciseFrequency_1", "ほぼ毎日", kEverySheet},     {"ExerciseFrequency_2", "週", k2024And2026},
    {"ExerciseIntensity_1", "息がはずむが会話が可能な強さ", kEverySheet},
    {"ExerciseIntensity_2", "脈拍", kEverySheet},
    {"SleepQuality", "質", kEverySheet},            {"SleepQuantity", "量", kEverySheet},
    {"HomeSteps", "歩数", kEverySheet},          {"HomeWeight", "体重", kEverySheet},
    {"HomeBloodPressure", "血圧", kEverySheet},         {"HomeWaist", "腹囲等", kEverySheet},
};
// clang-format on

// Room between the ink of a circled character and the inner edge of the
// circle's outline: two dots of a 200-dpi printer, seen as a gap by the eye.
constexpr qreal kInsideClearanceMm = 0.25;
// Room between the outer edge of the outline and anything that is not
// circled: a neighbouring character, a check box, a frame or a rule.
constexpr qreal kOutsideClearanceMm = 0.12;

bool insideEllipse(const QPointF& p, const QRectF& box) {
    const qreal dx = (p.x() - box.center().x()) / (box.width() / 2);
    const qreal dy = (p.y() - box.center().y()) / (box.height() / 2);
    return dx * dx + dy * dy < 1;
}

// A circle as the painter draws it, with the width of its pen.
struct Circle {
    QRectF box;
    qreal penWidth = 0;

    // The outline's stroke widened by room on both sides.
    QPainterPath band(qreal room) const {
        QPainterPath ellipse;
        ellipse.addEllipse(box);
        QPainterPathStroker stroker;
        stroker.setWidth(penWidth + 2 * room);
        return stroker.createStroke(ellipse);
    }

    // How far a shape stays from the stroke's edge (0 when it touches it),
    // to a hundredth of a millimetre, up to 2 mm.
    qreal roomTo(const QPainterPath& shape) const {
        if (band(0).intersects(shape))
            return 0;
        qreal clear = 0;
        qreal touching = 2;
        while (touching - clear > 0.005) {
            const qreal room = (clear + touching) / 2;
            (band(room).intersects(shape) ? touching : clear) = room;
        }
        return clear;
    }
};

struct Ink {
    QString object;
    QString character;
    QRectF rect;
    QPainterPath shape;
};

// The ink of every character of a filled page.
QList<Ink> pageInk(const Report& report, QPainter& painter) {
    QList<Ink> ink;
    for (const ReportObject* object : report.objects()) {
        if (!object->visible || object->kind != ReportObjectKind::Text)
            continue;
        for (const ReportGlyphInk& glyph : reportGlyphInk(*object, object->text, painter))
            ink.append({object->name, glyph.character, glyph.ink, glyph.outline});
    }
    return ink;
}

Ink lineOf(const QString& object, const QRectF& rect) {
    QPainterPath shape;
    shape.addRect(rect);
    return {object, QString(), rect, shape};
}

// What a circle must keep clear of besides characters: the lines of check
// boxes, frames and rules, each as a thin rectangle as wide as its line.
QList<Ink> pageLines(const Report& report) {
    QList<Ink> lines;
    for (const ReportObject* object : report.objects()) {
        if (!object->visible)
            continue;
        const QRectF r = object->rect;
        const qreal half = std::max(object->frameWidthPx, 1.0) * 25.4 / 96 / 2;
        const bool framed = object->kind == ReportObjectKind::CheckBox ||
                            (object->kind != ReportObjectKind::Line && object->frameWidthPx > 0);
        if (framed) {
            for (const QRectF& edge :
                 {QRectF(r.topLeft(), QSizeF(r.width(), 0)), QRectF(r.bottomLeft(), QSizeF(r.width(), 0)),
                  QRectF(r.topLeft(), QSizeF(0, r.height())), QRectF(r.topRight(), QSizeF(0, r.height()))})
                lines.append(lineOf(object->name, edge.adjusted(-half, -half, half, half)));
        } else if (object->kind == ReportObjectKind::Line) {
            lines.append(lineOf(object->name, r.adjusted(-half, -half, half, half)));
        }
    }
    return lines;
}

struct Sheet {
    const char* what;
    int bit;
    Report report;
};

QList<Sheet> filledSheets() {
    // The example plan chooses 運動処方 without typing a kind or a time, so
    // that their circles surround the printed default words.
    StoredPlan plan = samplePlan(1);
    plan.UNDO1_KND_NAIYO2.clear();
    plan.UNDO1_TIME_NAIYO2.clear();
    QList<Sheet> sheets;
    Report sheet2022 = loadPlanSheet(PlanSheet::Sheet2022);
    fillPlan2022(sheet2022, plan, 1);
    sheets.append({"2022", k2022, sheet2022});
    Report first = loadPlanSheet(PlanSheet::First2024);
    fillPlan2024First(first, plan, planFillOptionsFromSettings(1, 1));
    sheets.append({"2024 first visit", k2024First, first});
    Report continuation = loadPlanSheet(PlanSheet::Continuation2024);
    fillPlan2024Continuation(continuation, plan, planFillOptionsFromSettings(2, 1));
    sheets.append({"2024 continuation", k2024Continuation, continuation});
    Report sheet2026 = loadPlanSheet(PlanSheet::Sheet2026);
    fillPlan2026(sheet2026, plan, planFillOptionsFromSettings(1, 1));
    sheets.append({"2026", k2026, sheet2026});
    // Every circle drawn at once: each must be clear of the others too.
    for (Sheet& sheet : sheets) {
        for (const CircledWord& circled : kCircledWords) {
            if (sheet.report.findObject(QLatin1String(circled.ellipse)) != nullptr)
                sheet.report.setVisible(QLatin1String(circled.ellipse), true);
        }
    }
    return sheets;
}

class PlanCircles : public ::testing::Test {
protected:
    void SetUp() override { sheets = filledSheets(); }

    test::TempFolder folder;
    test::ScopedProgramFolder scope{folder.path()};
    FixedClock clock{QDateTime(QDate(2024, 4, 1), QTime(10, 0))};
    QList<Sheet> sheets;
};

TEST_F(PlanCircles, EveryCircleOfEverySheetIsListed) {
    for (const Sheet& sheet : sheets) {
        for (const ReportObject* object : sheet.report.objects()) {
            if (object->kind != ReportObjectKind::Ellipse)
                continue;
            const auto listed = std::find_if(std::begin(kCircledWords), std::end(kCircledWords),
                                             [&](const CircledWord& circled) {
                                                 return object->name == QLatin1String(circled.ellipse) &&
                                                        (circled.sheets & sheet.bit) != 0;
                                             });
            EXPECT_NE(listed, std::end(kCircledWords)) << sheet.what << ": " << object->name.toStdString();
        }
        for (const CircledWord& circled : kCircledWords) {
            const bool present = sheet.report.findObject(QLatin1String(circled.ellipse)) != nullptr;
            EXPECT_EQ(present, (circled.sheets & sheet.bit) != 0) << sheet.what << ": " << circled.ellipse;
        }
    }
}

TEST_F(PlanCircles, EachCircleClearsTheCharactersItSurroundsAndEverythingAround) {
    test::LayoutProbe probe;
    for (const Sheet& sheet : sheets) {
        const QList<Ink> ink = pageInk(sheet.report, probe.painter);
        const QList<Ink> lines = pageLines(sheet.report);
        for (const CircledWord& circled : kCircledWords) {
            if ((circled.sheets & sheet.bit) == 0)
                continue;
            const ReportObject* ellipse = sheet.report.findObject(QLatin1String(circled.ellipse));
            ASSERT_NE(ellipse, nullptr) << sheet.what << ": " << circled.ellipse;
            const Circle circle{ellipse->rect, std::max(ellipse->frameWidthPx, 1.0) * 25.4 / 96};
            const std::string where =
                std::string(sheet.what) + ": " + circled.ellipse + " around \"" + circled.word + "\"";

            // The characters inside the circle, left to right, are the word.
            QList<Ink> inside;
            for (const Ink& glyph : ink) {
                if (insideEllipse(glyph.rect.center(), circle.box))
                    inside.append(glyph);
            }
            std::sort(inside.begin(), inside.end(),
                      [](const Ink& a, const Ink& b) { return a.rect.left() < b.rect.left(); });
            QString word;
            for (const Ink& glyph : std::as_const(inside))
                word += glyph.character;
            EXPECT_EQ(word.toStdString(), circled.word) << where;

            // Their ink lies wholly inside the outline, clear of its stroke.
            QPainterPath area;
            area.addEllipse(circle.box);
            for (const Ink& glyph : std::as_const(inside)) {
                EXPECT_TRUE(area.contains(glyph.shape))
                    << where << ": \"" << glyph.character.toStdString() << "\" is not inside the circle";
                if (circle.band(kInsideClearanceMm).intersects(glyph.shape))
                    ADD_FAILURE() << where << ": the ink of \"" << glyph.character.toStdString()
                                  << "\" comes within " << circle.roomTo(glyph.shape)
                                  << " mm of the outline (x " << glyph.rect.x() << " y " << glyph.rect.y()
                                  << ")";
            }

            // Nothing that is not circled comes near the outline.
            const QRectF reach = circle.box.adjusted(-1, -1, 1, 1);
            for (const QList<Ink>* others : {&ink, &lines}) {
                for (const Ink& other : *others) {
                    if (!other.rect.intersects(reach) ||
                        (!other.character.isEmpty() && insideEllipse(other.rect.center(), circle.box)))
                        continue;
                    if (circle.band(kOutsideClearanceMm).intersects(other.shape))
                        ADD_FAILURE() << where << ": " << other.object.toStdString() << " \""
                                      << other.character.toStdString() << "\" comes within "
                                      << circle.roomTo(other.shape) << " mm of the outline (x "
                                      << other.rect.x() << " y " << other.rect.y() << ")";
                }
            }
        }
    }
}

// Circles on neighbouring lines (both drawn when both options are chosen)
// keep apart as well.
TEST_F(PlanCircles, CirclesOnNeighbouringLinesKeepApart) {
    for (const Sheet& sheet : sheets) {
        QList<Circle> circles;
        QStringList names;
        for (const ReportObject* object : sheet.report.objects()) {
            if (object->kind == ReportObjectKind::Ellipse) {
                circles.append({object->rect, std::max(object->frameWidthPx, 1.0) * 25.4 / 96});
                names.append(object->name);
            }
        }
        ASSERT_FALSE(circles.isEmpty()) << sheet.what;
        for (qsizetype i = 0; i < circles.size(); ++i) {
            for (qsizetype j = i + 1; j < circles.size(); ++j) {
                if (!circles.at(i).box.adjusted(-1, -1, 1, 1).intersects(circles.at(j).box))
                    continue;
                const QPainterPath other = circles.at(j).band(0);
                if (circles.at(i).band(kOutsideClearanceMm).intersects(other))
                    ADD_FAILURE() << sheet.what << ": " << names.at(i).toStdString() << " comes within "
                                  << circles.at(i).roomTo(other) << " mm of " << names.at(j).toStdString();
            }
        }
    }
}

} // namespace
} // namespace tesmarin
