/*
 * Builds, sorts and stores the phrases of the two phrase dialogs. For 2024, the kind is stored
 * 1-based in `TK_KBN`, and subjects in `TK_KBN2` are mapped onto numbered lists. For 2022, phrases
 * are grouped by a two-letter code prefix of `TK_KBN`. The free functions do parsing, row
 * building, sorting and transactional replacement. `FormPhrasesOf2022` and `FormPhrasesOf2024`
 * wrap them behind the `FormPhrases` interface over `ClinicStores`. Each row carries its key as a
 * string list, which `hasKey`, `change` and `remove` read back. New numbers follow the highest
 * stored code.
 */
#include "plan/phrases/FormPhrases.h"

#include "core/Clock.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/NumberedRows.h"

namespace tesmarin {

namespace {

// What the 2024 dialog shows for one kind: its heading, the caption of its text box, and the
// subjects offered as lists.
struct KindDefinition {
    const char16_t* heading;
    const char16_t* textCaption;
    QList<int> listSubjects; // TK_KBN2 of each shown list
};

const QList<KindDefinition>& kinds() {
    // The row position is the 0-based kind number that `kindOf` indexes.
    static const QList<KindDefinition> definitions = {
        {u"【達成状況】", u"達成状況", {1, 2, 3, 4}},
        {u"【達成目標】", u"達成目標", {1, 2, 3, 5}},
        {u"【計画】", u"計　画・行動目標", {6, 7}},
        {u"【行動目標】", u"計　画・行動目標", {8, 9, 10, 11, 12, 13}},
    };
    return definitions;
}

const KindDefinition& kindOf(int kind) {
    // A kind out of range falls back to kind 0, so a bad kind shows the first definition.
    return kinds().at(kind >= 0 && kind < kPhraseKindCount2024 ? kind : 0);
}

QString subjectName(int subject) {
    static const QStringList names = {
        QStringLiteral("糖尿病"),   QStringLiteral("高血圧"), QStringLiteral("脂質異常症"),
        QStringLiteral("体重"),     QStringLiteral("体重他"), QStringLiteral("治療計画"),
        QStringLiteral("検査計画"), QStringLiteral("服薬"),   QStringLiteral("食事"),
        QStringLiteral("運動"),     QStringLiteral("休養"),   QStringLiteral("嗜好"),
        QStringLiteral("その他"),
    };
    // Subjects are 1-based. A subject outside 1 to 13 yields an empty name, because `value`
    // returns a default string past the ends.
    return names.value(subject - 1);
}

int kindFromText(const QString& text, int count) {
    bool ok = false;
    const qint64 value = parseInteger(text.trimmed(), &ok);
    // Parses the trimmed text. A non-number, a negative value or one at or above `count` gives 0.
    // Example: " 2 " with count 4 gives 2; "7" gives 0.
    return ok && value >= 0 && value < count ? static_cast<int>(value) : 0;
}

} // namespace

int phraseKind2024(const QString& kind) {
    return kindFromText(kind, kPhraseKindCount2024);
}

QString phraseHeading2024(int kind) {
    return QString::fromUtf16(kindOf(kind).heading);
}

QString phraseTextCaption2024(int kind) {
    return QString::fromUtf16(kindOf(kind).textCaption);
}

QStringList phraseListSubjects2024(int kind) {
    QStringList names;
    for (int subject : kindOf(kind).listSubjects)
        names.append(subjectName(subject));
    return names;
}

QStringList phraseSubjectChoices2024(int kind) {
    QStringList choices;
    for (int subject : kindOf(kind).listSubjects)
        choices.append(
            QStringLiteral("%1:%2").arg(subject, 2, 10, QLatin1Char('0')).arg(subjectName(subject)));
    return choices;
}

int phraseSubjectOf2024(const QString& choice) {
    bool ok = false;
    // Depends on that two-digit prefix; an unparsable prefix, including an empty choice, gives
    // subject 0.
    const qint64 value = parseInteger(choice.left(2), &ok);
    return ok ? static_cast<int>(value) : 0;
}

int phraseListOf2024(int subject) {
    // Maps a subject onto a 1-based list number, 0 meaning not shown. Example: subjects 4, 5 and
    // 11 all land in list 4.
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

QList<PhraseRows> sortPhrases2024(const Phrase2024Records& phrases) {
    // Every list is created up front, even empty ones, so list number n always sits at position n
    // - 1.
    QList<PhraseRows> lists(kPhraseListCount2024);
    for (const Phrase2024Record& phrase : phrases) {
        const int list = phraseListOf2024(phrase.TK_KBN2);
        // Phrases whose subject has no list and phrases with blank text are dropped.
        if (list == 0 || phrase.NAIYO.trimmed().isEmpty())
            continue;
        PhraseRows& rows = lists[list - 1];
        // Labels count within each list in input order, not by `TK_CD`. Example: the third phrase
        // kept for list 2 gets "(3)".
        rows.append({QStringLiteral("(%1)").arg(rows.size() + 1), phrase});
    }
    return lists;
}

namespace {
// A new phrase of the user without its number.
Phrase2024Record teikei2024Row(int kind, int subject, const QString& text, const QDateTime& now) {
    Phrase2024Record phrase;
    // The dialog's kind is 0-based; the stored `TK_KBN` is 1-based.
    phrase.TK_KBN = kind + 1;
    phrase.TK_KBN2 = subject;
    phrase.NAIYO = text.trimmed();
    // New rows get `UKBN` 1, while `changedPhrase2024` writes 3.
    phrase.UKBN = 1;
    phrase.RDATE = stampDate(now);
    phrase.RTIME = stampTime(now);
    return phrase;
}
} // namespace

Phrase2024Record newPhrase2024(ClinicStores& access, int kind, int subject, const QString& text,
                               const QDateTime& now) {
    Phrase2024Record phrase = teikei2024Row(kind, subject, text, now);
    // Codes are numbered separately for each (`TK_KBN`, `TK_KBN2`) pair, and the circled `NUM`
    // label follows from the code.
    phrase.TK_CD = access.phrases.highestCode2024(phrase.TK_KBN, phrase.TK_KBN2) + 1;
    circledNumber(phrase.TK_CD, phrase.NUM);
    return phrase;
}

Phrase2024Record changedPhrase2024(const Phrase2024Record& key, const QString& label, const QString& text,
                                   const QDateTime& now) {
    // Starts from an empty record and copies only the three key fields from `key`; the caller's
    // label becomes `NUM` unchanged.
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

bool replacePhrase2024(ClinicStores& access, const Phrase2024Record& changed) {
    // One unit: a failed insert leaves the old phrase in place.
    return access.connection().inTransaction([&] {
        // The row is removed first because it goes back under the same key; `&&` skips the insert
        // when the remove fails.
        return access.phrases.remove2024(changed.TK_KBN, changed.TK_KBN2, changed.TK_CD) &&
               access.phrases.insert2024(changed);
    });
}

int phraseKind2022(const QString& kind) {
    // The 2022 dialog has two kinds, 0 and 1.
    return kindFromText(kind, 2);
}

QString phraseHeading2022(int kind) {
    // Every kind other than 1, out-of-range ones included, gets the 【達成目標】 heading.
    return kind == 1 ? QStringLiteral("【行動目標】") : QStringLiteral("【達成目標】");
}

const QStringList& phraseGroups2022() {
    static const QStringList groups = {QStringLiteral("共通"), QStringLiteral("糖尿病"),
                                       QStringLiteral("高血圧症"), QStringLiteral("脂質異常症")};
    return groups;
}

QString phraseCode2022(int kind, int group) {
    static const char kindLetters[] = {'t', 'k'};
    static const char groupLetters[] = {'k', 'd', 'h', 'l'};
    if (kind < 0 || kind > 1 || group < 0 || group > 3)
        return {};
    // Example: kind 1 with group 2 gives "kh". Out-of-range arguments give an empty string.
    return QString(QLatin1Char(kindLetters[kind])) + QLatin1Char(groupLetters[group]);
}

QList<PhraseRows2022> sortPhrases2022(const Phrase2022Records& phrases, int kind) {
    // Four lists, in the order of `phraseGroups2022`.
    QList<PhraseRows2022> lists(4);
    for (const Phrase2022Record& phrase : phrases) {
        if (phrase.NAIYO.trimmed().isEmpty())
            continue;
        for (int group = 0; group < 4; ++group) {
            // A prefix match: the first group whose code starts `TK_KBN` takes the phrase, and
            // later groups are not tried.
            if (phrase.TK_KBN.startsWith(phraseCode2022(kind, group))) {
                lists[group].append(phrase);
                break;
            }
        }
    }
    return lists;
}

Phrase2022Record phraseRow2022(const QString& code, int number, const QString& text, const QDateTime& now) {
    Phrase2022Record phrase;
    phrase.TK_KBN = code;
    phrase.TK_CD = number;
    phrase.NAIYO = text.trimmed();
    phrase.RDATE = stampDate(now);
    phrase.RTIME = stampTime(now);
    return phrase;
}

Phrase2022Record newPhrase2022(ClinicStores& access, const QString& code, const QString& text,
                               const QDateTime& now) {
    // Numbers are counted per code, one past the highest stored.
    return phraseRow2022(code, access.phrases.highestCode2022(code) + 1, text, now);
}

bool replacePhrase2022(ClinicStores& access, const Phrase2022Record& changed) {
    // One unit: a failed insert leaves the old phrase in place.
    return access.connection().inTransaction([&] {
        return access.phrases.remove2022(changed.TK_KBN, changed.TK_CD) && access.phrases.insert2022(changed);
    });
}

namespace {

class FormPhrasesOf2022 : public FormPhrases {
public:
    explicit FormPhrasesOf2022(ClinicStores& access) : m_access(access) {}

    // Reads every 2022 phrase and then sorts for the kind. Rows get no label, and their key is
    // `TK_KBN` with `TK_CD` as text.
    QList<PhraseListRows> lists(int kind) const override {
        Phrase2022Records phrases;
        m_access.phrases.list2022(phrases);
        QList<PhraseListRows> lists;
        for (const PhraseRows2022& sorted : sortPhrases2022(phrases, kind)) {
            PhraseListRows& rows = lists.emplace_back();
            for (const Phrase2022Record& phrase : sorted)
                rows.append({QString(), phrase.NAIYO, {phrase.TK_KBN, QString::number(phrase.TK_CD)}});
        }
        return lists;
    }

    bool add(int kind, int subjectIndex, const QString& text) override {
        // The dialog's subject index is used directly as the group index.
        const QString code = phraseCode2022(kind, subjectIndex);
        // The number is taken inside the unit that adds the phrase.
        Phrase2022Record phrase = phraseRow2022(code, 0, text, Clock::now());
        const BoundedWriteEnd added = addNumberedPhrase2022(m_access, phrase);
        if (!added.committed())
            numberedRowFailure(QStringLiteral("定型文登録 ") + code, added);
        return added.committed();
    }

    bool hasKey(const QStringList& key) const override {
        // Missing key parts read as an empty category or number 0, and either makes the key
        // invalid.
        return !categoryOf(key).isEmpty() && numberOf(key) > 0;
    }

    bool change(const QStringList& key, const QString& /*label*/, const QString& text) override {
        // The label is ignored because 2022 rows carry none.
        return replacePhrase2022(m_access, phraseRow2022(categoryOf(key), numberOf(key), text, Clock::now()));
    }

    bool remove(const QStringList& key) override {
        return m_access.phrases.remove2022(categoryOf(key), numberOf(key));
    }

private:
    // The key: TK_KBN, TK_CD.
    static QString categoryOf(const QStringList& key) { return key.value(0); }
    static int numberOf(const QStringList& key) { return key.value(1).toInt(); }

    ClinicStores& m_access;
};

class FormPhrasesOf2024 : public FormPhrases {
public:
    explicit FormPhrasesOf2024(ClinicStores& access) : m_access(access) {}

    QList<PhraseListRows> lists(int kind) const override {
        Phrase2024Records phrases;
        // Only the rows of the requested kind are read, with the kind stored 1-based.
        m_access.phrases.list2024(kind + 1, phrases);
        QList<PhraseListRows> lists;
        for (const PhraseRows& sorted : sortPhrases2024(phrases)) {
            PhraseListRows& rows = lists.emplace_back();
            for (const PhraseRow& row : sorted) {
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
        // The index selects among the kind's subject choices. Example: kind 2 with index 1 gives
        // choice "07:…", so subject 7; an index past the end gives subject 0.
        const int subject = phraseSubjectOf2024(phraseSubjectChoices2024(kind).value(subjectIndex));
        // The number, and the label that follows from it, are taken inside
        // the unit that adds the phrase.
        Phrase2024Record phrase = teikei2024Row(kind, subject, text, Clock::now());
        // Once the unit has assigned `TK_CD`, this callback fills `NUM` from it.
        const BoundedWriteEnd added = addNumberedPhrase2024(m_access, phrase, [](Phrase2024Record& numbered) {
            circledNumber(numbered.TK_CD, numbered.NUM);
        });
        if (!added.committed())
            numberedRowFailure(QStringLiteral("定型文登録 %1-%2").arg(phrase.TK_KBN).arg(phrase.TK_KBN2),
                               added);
        return added.committed();
    }

    bool hasKey(const QStringList& key) const override {
        const Phrase2024Record phrase = keyOf(key);
        // All three key parts must be positive; missing or non-numeric parts read as 0.
        return phrase.TK_KBN > 0 && phrase.TK_KBN2 > 0 && phrase.TK_CD > 0;
    }

    bool change(const QStringList& key, const QString& label, const QString& text) override {
        return replacePhrase2024(m_access, changedPhrase2024(keyOf(key), label, text, Clock::now()));
    }

    bool remove(const QStringList& key) override {
        const Phrase2024Record phrase = keyOf(key);
        return m_access.phrases.remove2024(phrase.TK_KBN, phrase.TK_KBN2, phrase.TK_CD);
    }

private:
    // The key: TK_KBN, TK_KBN2, TK_CD.
    static Phrase2024Record keyOf(const QStringList& key) {
        Phrase2024Record phrase;
        // `toInt` gives 0 for a missing or non-numeric part, which `hasKey` then rejects.
        phrase.TK_KBN = key.value(0).toInt();
        phrase.TK_KBN2 = key.value(1).toInt();
        phrase.TK_CD = key.value(2).toInt();
        return phrase;
    }

    ClinicStores& m_access;
};

} // namespace

// Each factory returns its class through the `FormPhrases` interface and holds a reference to
// `access`, which must outlive the result.
std::unique_ptr<FormPhrases> makeFormPhrases2022(ClinicStores& access) {
    return std::make_unique<FormPhrasesOf2022>(access);
}

std::unique_ptr<FormPhrases> makeFormPhrases2024(ClinicStores& access) {
    return std::make_unique<FormPhrasesOf2024>(access);
}

} // namespace tesmarin
