/*
 * Holds the rules of the template phrase screens for two forms and the two stores a screen works
 * through. The 2024 form has four kinds, and its phrases go into six lists by subject (TK_KBN2).
 * The 2022 form has two kinds, and its phrases go into four groups by a two-letter category code.
 * A store's lists() reads phrases, sorts them with sortTeikei2024 or sortTeikei2022 and gives each
 * row its key as text; change() and remove() parse that key back. New rows come from teikei2024Row
 * or teikei2022Row and are numbered inside the unit that adds them, while changes go through
 * replaceTeikei2024/2022, which delete then insert in one transaction.
 */
#include "plan/phrases/TeikeiLogic.h"

#include "core/Clock.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/NumberedRows.h"

namespace tesmarin {

namespace {

// A kind's heading, its caption, and the subjects of its lists in shown order; the same subjects
// make the kind's add choices.
struct KindDefinition {
    const char16_t* heading;
    const char16_t* textCaption;
    QList<int> listSubjects; // TK_KBN2 of each shown list
};

// Indexed by kind (0-3), so the order of entries is the kind numbering; kinds 2 and 3 share a
// caption.
const QList<KindDefinition>& kinds() {
    static const QList<KindDefinition> definitions = {
        {u"【達成状況】", u"達成状況", {1, 2, 3, 4}},
        {u"【達成目標】", u"達成目標", {1, 2, 3, 5}},
        {u"【計画】", u"計　画・行動目標", {6, 7}},
        {u"【行動目標】", u"計　画・行動目標", {8, 9, 10, 11, 12, 13}},
    };
    return definitions;
}

const KindDefinition& kindOf(int kind) {
    // An out-of-range kind falls back to kind 0, e.g. kind 7 or -1 gives "【達成状況】".
    return kinds().at(kind >= 0 && kind < kTeikeiKindCount ? kind : 0);
}

// Subjects are numbered from 1, so names[subject - 1]; value() gives an empty name for 0 or
// anything above 13.
QString subjectName(int subject) {
    static const QStringList names = {
        QStringLiteral("糖尿病"),   QStringLiteral("高血圧"), QStringLiteral("脂質異常症"),
        QStringLiteral("体重"),     QStringLiteral("体重他"), QStringLiteral("治療計画"),
        QStringLiteral("検査計画"), QStringLiteral("服薬"),   QStringLiteral("食事"),
        QStringLiteral("運動"),     QStringLiteral("休養"),   QStringLiteral("嗜好"),
        QStringLiteral("その他"),
    };
    return names.value(subject - 1);
}

int kindFromText(const QString& text, int count) {
    bool ok = false;
    const qint64 value = parseInteger(text.trimmed(), &ok);
    // Text is trimmed first; a non-number or an out-of-range value both give 0, e.g. " 2 " with
    // count 4 gives 2, "5" gives 0.
    return ok && value >= 0 && value < count ? static_cast<int>(value) : 0;
}

} // namespace

int teikei2024Kind(const QString& pstKbn) {
    return kindFromText(pstKbn, kTeikeiKindCount);
}

QString teikei2024Heading(int kind) {
    return QString::fromUtf16(kindOf(kind).heading);
}

QString teikei2024TextCaption(int kind) {
    return QString::fromUtf16(kindOf(kind).textCaption);
}

// For example, kind 2 gives "治療計画", "検査計画".
QStringList teikei2024ListSubjects(int kind) {
    QStringList names;
    for (int subject : kindOf(kind).listSubjects)
        names.append(subjectName(subject));
    return names;
}

QStringList teikei2024SubjectChoices(int kind) {
    QStringList choices;
    for (int subject : kindOf(kind).listSubjects)
        choices.append(
            QStringLiteral("%1:%2").arg(subject, 2, 10, QLatin1Char('0')).arg(subjectName(subject)));
    return choices;
}

int teikei2024SubjectOf(const QString& choice) {
    bool ok = false;
    // "08:服薬" gives 8; an empty choice fails to parse and gives 0.
    const qint64 value = parseInteger(choice.left(2), &ok);
    return ok ? static_cast<int>(value) : 0;
}

// Gives the subject's position within its own kind's lists, so subjects of different kinds share
// numbers: 1, 6 and 8 each come first in their kind and all give list 1, and 5 takes list 4 of
// kind 1 where kind 0 has 4.
int teikei2024ListOf(int subject) {
    switch (subject) {
    case 1:
    case 6:
    case 8:
        return 1;
    case 2:
    case 7:
    case 9:
        return 2;
    case 3:
    case 10:
        return 3;
    case 4:
    case 5:
    case 11:
        return 4;
    case 12:
        return 5;
    case 13:
        return 6;
    default:
        return 0;
    }
}

// The input is expected to hold one kind, since subjects of different kinds map to the same list
// numbers; the store loads only the shown kind.
QList<TeikeiRows> sortTeikei2024(const Phrase2024Records& phrases) {
    QList<TeikeiRows> lists(kTeikei2024ListCount);
    for (const Phrase2024Record& phrase : phrases) {
        const int list = teikei2024ListOf(phrase.TK_KBN2);
        // Skipped phrases take no label number, so labels stay consecutive.
        if (list == 0 || phrase.NAIYO.trimmed().isEmpty())
            continue;
        TeikeiRows& rows = lists[list - 1];
        // The label is taken before the append, e.g. the third kept phrase of list 2 becomes
        // "(3)".
        rows.append({QStringLiteral("(%1)").arg(rows.size() + 1), phrase});
    }
    return lists;
}

namespace {
// A new phrase of the user without its number.
Phrase2024Record teikei2024Row(int kind, int subject, const QString& text, const QDateTime& now) {
    Phrase2024Record phrase;
    // Screen kinds are 0-based and TK_KBN is 1-based: kind 3 is stored as 4.
    phrase.TK_KBN = kind + 1;
    phrase.TK_KBN2 = subject;
    // Trimmed here so a row never keeps surrounding blanks that sortTeikei2024's trimmed-empty
    // check would ignore.
    phrase.NAIYO = text.trimmed();
    // UKBN 1 marks an added row; changedTeikei2024 sets 3.
    phrase.UKBN = 1;
    phrase.RDATE = stampDate(now);
    phrase.RTIME = stampTime(now);
    return phrase;
}
} // namespace

Phrase2024Record newTeikei2024(ClinicStores& access, int kind, int subject, const QString& text,
                               const QDateTime& now) {
    Phrase2024Record phrase = teikei2024Row(kind, subject, text, now);
    // The next number within (TK_KBN, TK_KBN2): with a highest of 4 the phrase gets 5.
    phrase.TK_CD = access.phrases.highestCode2024(phrase.TK_KBN, phrase.TK_KBN2) + 1;
    // Writes NUM from the TK_CD just chosen, so it must follow the numbering line.
    circledNumber(phrase.TK_CD, phrase.NUM);
    return phrase;
}

Phrase2024Record changedTeikei2024(const Phrase2024Record& key, const QString& label, const QString& text,
                                   const QDateTime& now) {
    // A fresh record: only the three key fields come from key, and NUM takes the row's list label,
    // e.g. "(2)".
    Phrase2024Record phrase;
    phrase.TK_KBN = key.TK_KBN;
    phrase.TK_KBN2 = key.TK_KBN2;
    phrase.TK_CD = key.TK_CD;
    phrase.NUM = label;
    phrase.NAIYO = text.trimmed();
    phrase.UKBN = 3;
    phrase.RDATE = stampDate(now);
    phrase.RTIME = stampTime(now);
    return phrase;
}

bool replaceTeikei2024(ClinicStores& access, const Phrase2024Record& changed) {
    // One unit: a failed insert leaves the old phrase in place.
    return access.connection().inTransaction([&] {
        // When remove2024 returns false the insert is not tried and the unit returns false.
        return access.phrases.remove2024(changed.TK_KBN, changed.TK_KBN2, changed.TK_CD) &&
               access.phrases.insert2024(changed);
    });
}

int teikei2022Kind(const QString& pstKbn) {
    // Only "0" and "1" count; anything else gives kind 0.
    return kindFromText(pstKbn, 2);
}

QString teikei2022Heading(int kind) {
    // Any kind but 1 gets the 達成目標 heading.
    return kind == 1 ? QStringLiteral("【行動目標】") : QStringLiteral("【達成目標】");
}

const QStringList& teikei2022Groups() {
    static const QStringList groups = {QStringLiteral("共通"), QStringLiteral("糖尿病"),
                                       QStringLiteral("高血圧症"), QStringLiteral("脂質異常症")};
    return groups;
}

QString teikei2022Code(int kind, int group) {
    static const char kindLetters[] = {'t', 'k'};
    static const char groupLetters[] = {'k', 'd', 'h', 'l'};
    if (kind < 0 || kind > 1 || group < 0 || group > 3)
        return {};
    // Kind letter then group letter: kind 1, group 2 gives "kh"; kind 0, group 0 gives "tk".
    return QString(QLatin1Char(kindLetters[kind])) + QLatin1Char(groupLetters[group]);
}

QList<Teikei2022Rows> sortTeikei2022(const Phrase2022Records& phrases, int kind) {
    QList<Teikei2022Rows> lists(4);
    for (const Phrase2022Record& phrase : phrases) {
        if (phrase.NAIYO.trimmed().isEmpty())
            continue;
        // A phrase goes to the first group whose code its TK_KBN starts with, and at most one
        // group thanks to the break; codes of the other kind match no group.
        for (int group = 0; group < 4; ++group) {
            if (phrase.TK_KBN.startsWith(teikei2022Code(kind, group))) {
                lists[group].append(phrase);
                break;
            }
        }
    }
    return lists;
}

Phrase2022Record teikei2022Row(const QString& code, int number, const QString& text, const QDateTime& now) {
    Phrase2022Record phrase;
    phrase.TK_KBN = code;
    phrase.TK_CD = number;
    phrase.NAIYO = text.trimmed();
    phrase.RDATE = stampDate(now);
    phrase.RTIME = stampTime(now);
    return phrase;
}

Phrase2022Record newTeikei2022(ClinicStores& access, const QString& code, const QString& text,
                               const QDateTime& now) {
    // The highest number of the category plus one, e.g. 1005 after 1004.
    return teikei2022Row(code, access.phrases.highestCode2022(code) + 1, text, now);
}

bool replaceTeikei2022(ClinicStores& access, const Phrase2022Record& changed) {
    // One unit: a failed insert leaves the old phrase in place.
    return access.connection().inTransaction([&] {
        return access.phrases.remove2022(changed.TK_KBN, changed.TK_CD) && access.phrases.insert2022(changed);
    });
}

namespace {

// The 2022 store: key {TK_KBN, TK_CD} as text, and rows carry no label.
class Teikei2022Store : public TeikeiPhraseStore {
public:
    explicit Teikei2022Store(ClinicStores& access) : m_access(access) {}

    QList<PhraseListRows> lists(int kind) const override {
        Phrase2022Records phrases;
        // Reads the whole 2022 table on each call; sortTeikei2022 keeps only the kind's four
        // groups.
        m_access.phrases.list2022(phrases);
        QList<PhraseListRows> lists;
        // One list per group even when empty, so the screen always gets four.
        for (const Teikei2022Rows& sorted : sortTeikei2022(phrases, kind)) {
            PhraseListRows& rows = lists.emplace_back();
            for (const Phrase2022Record& phrase : sorted)
                rows.append({QString(), phrase.NAIYO, {phrase.TK_KBN, QString::number(phrase.TK_CD)}});
        }
        return lists;
    }

    bool add(int kind, int subjectIndex, const QString& text) override {
        // subjectIndex is used as the group (0-3); an index out of range gives an empty code.
        const QString code = teikei2022Code(kind, subjectIndex);
        // The number is taken inside the unit that adds the phrase.
        Phrase2022Record phrase = teikei2022Row(code, 0, text, Clock::now());
        const BoundedWriteEnd added = addNumberedTeikei(m_access, phrase);
        // A failed unit is reported with the category code, and add returns false.
        if (!added.committed())
            numberedRowFailure(QStringLiteral("定型文登録 ") + code, added);
        return added.committed();
    }

    bool hasKey(const QStringList& key) const override {
        // A number that is missing or not numeric reads as 0 and fails the check.
        return !categoryOf(key).isEmpty() && numberOf(key) > 0;
    }

    bool change(const QStringList& key, const QString& /*label*/, const QString& text) override {
        // The label is unused: 2022 rows have none.
        return replaceTeikei2022(m_access, teikei2022Row(categoryOf(key), numberOf(key), text, Clock::now()));
    }

    bool remove(const QStringList& key) override {
        // Deletes directly, outside a transaction.
        return m_access.phrases.remove2022(categoryOf(key), numberOf(key));
    }

private:
    // The key: TK_KBN, TK_CD.
    static QString categoryOf(const QStringList& key) { return key.value(0); }
    static int numberOf(const QStringList& key) { return key.value(1).toInt(); }

    ClinicStores& m_access;
};

// The 2024 store: key {TK_KBN, TK_KBN2, TK_CD} as numbers in text.
class Teikei2024Store : public TeikeiPhraseStore {
public:
    explicit Teikei2024Store(ClinicStores& access) : m_access(access) {}

    QList<PhraseListRows> lists(int kind) const override {
        Phrase2024Records phrases;
        // Only rows of TK_KBN kind + 1 are read, which keeps sortTeikei2024 from mixing kinds.
        m_access.phrases.list2024(kind + 1, phrases);
        QList<PhraseListRows> lists;
        // Always six lists, empty ones included.
        for (const TeikeiRows& sorted : sortTeikei2024(phrases)) {
            PhraseListRows& rows = lists.emplace_back();
            for (const TeikeiRow& row : sorted) {
                const Phrase2024Record& phrase = row.phrase;
                rows.append({row.label,
                             phrase.NAIYO,
                             {QString::number(phrase.TK_KBN), QString::number(phrase.TK_KBN2),
                              QString::number(phrase.TK_CD)}});
            }
        }
        return lists;
    }

    bool add(int kind, int subjectIndex, const QString& text) override {
        // Index, then choice text, then subject: index 1 of kind 3 gives "09:食事" and so 9. An
        // index past the choices gives an empty choice and subject 0.
        const int subject = teikei2024SubjectOf(teikei2024SubjectChoices(kind).value(subjectIndex));
        // The number, and the label that follows from it, are taken inside
        // the unit that adds the phrase.
        Phrase2024Record phrase = teikei2024Row(kind, subject, text, Clock::now());
        // The callback runs on the row once the unit has numbered it, so NUM matches the TK_CD
        // finally stored.
        const BoundedWriteEnd added = addNumberedTeikei2024(m_access, phrase, [](Phrase2024Record& numbered) {
            circledNumber(numbered.TK_CD, numbered.NUM);
        });
        if (!added.committed())
            numberedRowFailure(QStringLiteral("定型文登録 %1-%2").arg(phrase.TK_KBN).arg(phrase.TK_KBN2),
                               added);
        return added.committed();
    }

    bool hasKey(const QStringList& key) const override {
        const Phrase2024Record phrase = keyOf(key);
        // Every part must be positive; a missing part reads as 0.
        return phrase.TK_KBN > 0 && phrase.TK_KBN2 > 0 && phrase.TK_CD > 0;
    }

    bool change(const QStringList& key, const QString& label, const QString& text) override {
        // The changed row keeps the label the phrase had in its list as its NUM.
        return replaceTeikei2024(m_access, changedTeikei2024(keyOf(key), label, text, Clock::now()));
    }

    bool remove(const QStringList& key) override {
        const Phrase2024Record phrase = keyOf(key);
        return m_access.phrases.remove2024(phrase.TK_KBN, phrase.TK_KBN2, phrase.TK_CD);
    }

private:
    // The key: TK_KBN, TK_KBN2, TK_CD.
    static Phrase2024Record keyOf(const QStringList& key) {
        Phrase2024Record phrase;
        // Only the key fields are set; text and stamps stay default.
        phrase.TK_KBN = key.value(0).toInt();
        phrase.TK_KBN2 = key.value(1).toInt();
        phrase.TK_CD = key.value(2).toInt();
        return phrase;
    }

    ClinicStores& m_access;
};

} // namespace

// The store keeps a reference to access, so access must outlive it.
std::unique_ptr<TeikeiPhraseStore> makeTeikei2022Store(ClinicStores& access) {
    return std::make_unique<Teikei2022Store>(access);
}

std::unique_ptr<TeikeiPhraseStore> makeTeikei2024Store(ClinicStores& access) {
    return std::make_unique<Teikei2024Store>(access);
}

} // namespace tesmarin
