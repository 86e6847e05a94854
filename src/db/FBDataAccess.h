#pragma once

#include "db/Records.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

class SqlConnection;
class TDataModule1;

// Access to the clinic database (TESMARIN.FDB). Every operation runs one
// statement with named parameters (sData1... for keys and filters, Act1...
// for inserted values): queries raise DbError, changes are committed at once
// and give false after a rollback.
class TFBDataAccess {
public:
    // Opens the clinic connection (IFLoginDB).
    explicit TFBDataAccess(TDataModule1& dataModule);

    void IFLoginDB();
    void IFCloseDB();
    bool IFCommitR();
    bool IFRollBKR();

    SqlConnection& connection();

    // Catalogue.
    bool IFMakeTabelList(QStringList& tables);
    bool IFMakeFieldList(const QString& table, QStringList& fields);

    // Schema steps of the upgrade.
    bool IFCreateTeikei2024();
    bool IFAlterUser();
    bool IFAlterUser2();
    bool IFAlterPatient();
    bool IFAlterPatient2();
    bool IFAlterTeikei2024();
    bool IFAlterTesmarin();
    bool IFAlterTesmarin2();
    bool IFAlterTesmarin3();
    bool IFAlterTesmarin4();
    bool IFAlterTesmarin5();
    bool IFAlterTesmarin6(int number);
    bool IFAlterTesmarin7(int number);
    bool IFAlterTesmarin8();

    // Template phrases of the 2024/2026 forms.
    int IFGetTeikei2024Cnt();
    bool IFMakeTKList2024(int pinKbn, TTeikei2024List& plsList);
    bool IFInsTeikei2024(const TTeikei2024& record);

private:
    TDataModule1& m_dataModule;
};

// The column that IFAlterTesmarin6 adds for a number 1-30 ("CB8" for 1);
// empty outside that range.
QString tesmarin6Column(int number);

} // namespace tesmarin
