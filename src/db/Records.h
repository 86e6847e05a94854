#pragma once

#include <QList>
#include <QString>

namespace tesmarin {

// Template phrase of the 2022 form (table TEIKEI).
struct Phrase2022Record {
    QString TK_KBN;
    int TK_CD = 0;
    QString NAIYO;
    QString RDATE;
    QString RTIME;
};
using Phrase2022Records = QList<Phrase2022Record>;

// Template phrase of the 2024 and 2026 forms (table TEIKEI2024).
struct Phrase2024Record {
    int TK_KBN = 0;
    int TK_KBN2 = 0;
    int TK_CD = 0;
    QString NUM;
    QString NAIYO;
    int UKBN = 0;
    QString RDATE;
    QString RTIME;
};
using Phrase2024Records = QList<Phrase2024Record>;

} // namespace tesmarin
