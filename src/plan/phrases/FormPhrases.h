#pragma once

// Rules of the template phrase screens without a window: which lists a kind
// of text shows, which list a phrase goes to, the phrase rows that adding
// and changing store, and each form's phrase store that its screen calls.

#include "db/Records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace tesmarin {

class ClinicStores;

// ---- 2024/2026 phrases (TEIKEI2024) ----

// The kinds of text: 0 達成状況, 1 達成目標, 2 計画, 3 行動目標 (TK_KBN − 1).
constexpr int kPhraseKindCount2024 = 4;
constexpr int kPhraseListCount2024 = 6;

// The kind given as text; anything but "0" … "3" counts as 0.
int phraseKind2024(const QString& kind);

// "【達成状況】", "【達成目標】", "【計画】", "【行動目標】".
QString phraseHeading2024(int kind);
// The caption above the working text: "達成状況", "達成目標", "計　画・行動目標".
QString phraseTextCaption2024(int kind);
// The subject names of the lists the kind shows, list 1 first.
QStringList phraseListSubjects2024(int kind);
// The subjects offered for adding: "01:糖尿病" …
QStringList phraseSubjectChoices2024(int kind);
// The subject (TK_KBN2) of a choice "08:服薬": the number of its first two
// characters, 0 when they are not one.
int phraseSubjectOf2024(const QString& choice);
// The list (1-6) that shows a subject; 0 for an unknown subject.
int phraseListOf2024(int subject);

// One row of a phrase list.
struct PhraseRow {
    QString label; // "(1)", "(2)", … within the list (2024 screen only)
    Phrase2024Record phrase;
};
using PhraseRows = QList<PhraseRow>;

// Sorts the phrases (in the store's order) into the six lists; phrases
// whose text, trimmed, is empty are left out.
QList<PhraseRows> sortPhrases2024(const Phrase2024Records& phrases);

// The row that "追加" stores: the next number of (kind + 1, subject),
// NUM = its circled number, UKBN 1, stamped now. The store itself takes the
// number again inside the unit that adds the phrase (addNumberedPhrase2024),
// so a phrase another workstation adds meanwhile keeps its own.
Phrase2024Record newPhrase2024(ClinicStores& access, int kind, int subject, const QString& text,
                               const QDateTime& now);

// The row that replaces a changed phrase: same key, the new text, the row
// label it had in its list, UKBN 3, stamped now.
Phrase2024Record changedPhrase2024(const Phrase2024Record& key, const QString& label, const QString& text,
                                   const QDateTime& now);

// Replaces a phrase by its changed row: delete, then insert. When the insert
// fails the phrase as it was is put back, so a failed change never loses it.
// True when the changed row was stored.
bool replacePhrase2024(ClinicStores& access, const Phrase2024Record& changed);

// ---- 2022 phrases (TEIKEI) ----

// 0 達成目標, 1 行動目標; anything else given as text counts as 0.
int phraseKind2022(const QString& kind);
// "【達成目標】" or "【行動目標】".
QString phraseHeading2022(int kind);
// The subject groups: "共通", "糖尿病", "高血圧症", "脂質異常症".
const QStringList& phraseGroups2022();
// The category code of a kind and a group (0-3): "tk", "td", … "kl"; empty
// when either is out of range.
QString phraseCode2022(int kind, int group);

// A 2022 phrase row of a list.
using PhraseRows2022 = QList<Phrase2022Record>;
// Sorts every phrase of the table into the four lists of the kind by its
// category code; other codes and phrases with an empty text are left out.
QList<PhraseRows2022> sortPhrases2022(const Phrase2022Records& phrases, int kind);

// The row that "追加" stores for the 2022 form: the next number of the
// category (1001 for an empty one), stamped now; numbered again by the
// store inside the unit that adds it (addNumberedPhrase2022).
Phrase2022Record newPhrase2022(ClinicStores& access, const QString& code, const QString& text,
                               const QDateTime& now);

// The 2022 phrase row of a category and number (a new phrase's, or the one
// that replaces a changed phrase): the text trimmed, stamped now.
Phrase2022Record phraseRow2022(const QString& code, int number, const QString& text, const QDateTime& now);

// Replaces a 2022 phrase by a changed row, putting the old one back when the
// insert fails. True when the changed row was stored.
bool replacePhrase2022(ClinicStores& access, const Phrase2022Record& changed);

// ---- The phrase store a screen works on ----

// One row of a phrase list as a screen shows it.
struct PhraseListRow {
    QString label;   // "(1)", "(2)", … in the 2024 lists; empty in the 2022 ones
    QString text;    // the phrase
    QStringList key; // the phrase's key as text (the screen keeps it in hidden columns)
};
using PhraseListRows = QList<PhraseListRow>;

// The phrases of one form as its screen lists, adds, changes and deletes
// them. Rows are stamped with Clock::now().
class FormPhrases {
public:
    virtual ~FormPhrases() = default;

    // The lists of a kind of text, in the order the screen shows them.
    virtual QList<PhraseListRows> lists(int kind) const = 0;
    // Stores a new phrase of the kind under the subject at subjectIndex of
    // the kind's subject choices. True when it was stored.
    virtual bool add(int kind, int subjectIndex, const QString& text) = 0;
    // True when key names a phrase (every part present).
    virtual bool hasKey(const QStringList& key) const = 0;
    // Replaces the phrase of key (labelled label in its list) by its changed
    // text; the phrase as it was stays when that fails.
    virtual bool change(const QStringList& key, const QString& label, const QString& text) = 0;
    virtual bool remove(const QStringList& key) = 0;
};

// TEIKEI: kind 0 達成目標 or 1 行動目標, the subject one of phraseGroups2022(),
// key {TK_KBN, TK_CD}.
std::unique_ptr<FormPhrases> makeFormPhrases2022(ClinicStores& access);
// TEIKEI2024: kinds 0-3, the subject one of phraseSubjectChoices2024(kind),
// key {TK_KBN, TK_KBN2, TK_CD}.
std::unique_ptr<FormPhrases> makeFormPhrases2024(ClinicStores& access);

} // namespace tesmarin
