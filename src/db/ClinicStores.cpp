#include "db/FBDataAccess.h"

#include "db/DataModule.h"
#include "db/FBDataAccessRows.h"

#include <QSqlQuery>
#include <array>

namespace tesmarin {

namespace {
// Columns that the upgrade adds hold Japanese text such as "①" or "髙",
// which SJIS_0208 cannot store: they are created in UTF8.
const QString textType = QStringLiteral(" CHARACTER SET UTF8");

struct AddedColumn {
    const char* name;
    const char* type;
};

// The columns of IFAlterTesmarin6 by number (1-30).
constexpr std::array<AddedColumn, 30> tesmarin6Columns = {{
    {"CB8", "INTEGER"},      {"CB11", "INTEGER"},     {"CB12", "INTEGER"},     {"CB27", "INTEGER"},
    {"CB32", "INTEGER"},     {"CB33", "INTEGER"},     {"CB36", "INTEGER"},     {"CB41", "INTEGER"},
    {"CB42", "INTEGER"},     {"CB43", "INTEGER"},     {"CB44", "INTEGER"},     {"CB45", "INTEGER"},
    {"CB49", "INTEGER"},     {"CB61", "INTEGER"},     {"CB62", "INTEGER"},     {"CB65", "INTEGER"},
    {"CB66", "INTEGER"},     {"SOKORE_2", "INTEGER"}, {"CHUSEI_2", "INTEGER"}, {"HDL_2", "INTEGER"},
    {"LDL_2", "INTEGER"},    {"ETC2_2", "INTEGER"},   {"KATEI", "INTEGER"},    {"COUNT", "INTEGER"},
    {"PDATE", "VARCHAR(8)"}, {"CB5", "INTEGER"},      {"CB6", "INTEGER"},      {"CB9", "INTEGER"},
    {"CB16", "INTEGER"},     {"CB70", "INTEGER"},
}};

QString addClause(const char* name, const char* type) {
    QString clause =
        QStringLiteral("add \"") + QLatin1String(name) + QStringLiteral("\" ") + QLatin1String(type);
    if (QLatin1String(type).startsWith(QLatin1String("VARCHAR")))
        clause += textType;
    return clause + QLatin1Char(';');
}
} // namespace

QString tesmarin6Column(int number) {
    if (number < 1 || number > static_cast<int>(tesmarin6Columns.size()))
        return QString();
    return QLatin1String(tesmarin6Columns[static_cast<std::size_t>(number - 1)].name);
}

TFBDataAccess::TFBDataAccess(TDataModule1& dataModule) : m_dataModule(dataModule) {
    IFLoginDB();
}

void TFBDataAccess::IFLoginDB() {
    m_dataModule.LoginDB();
}

void TFBDataAccess::IFCloseDB() {
    m_dataModule.CloseDB();
}

SqlConnection& TFBDataAccess::connection() {
    return m_dataModule.clinic();
}

QSqlQuery TFBDataAccess::select(const QString& sql, const SqlParams& params) {
    return connection().select(sql, clinicrows::nonNullTexts(params));
}

bool TFBDataAccess::change(const QString& sql, const SqlParams& params) {
    return connection().change(sql, clinicrows::nonNullTexts(params));
}

bool TFBDataAccess::IFMakeTabelList(QStringList& tables) {
    QSqlQuery query = connection().select(QStringLiteral(
        "SELECT RDB$RELATION_NAME AS TABLE_NAME FROM RDB$RELATIONS  WHERE RDB$VIEW_SOURCE IS NULL "
        "AND RDB$SYSTEM_FLAG = 0     ORDER BY RDB$RELATION_NAME ASC"));
    bool any = false;
    while (query.next()) {
        tables.append(query.value(0).toString().trimmed());
        any = true;
    }
    return any;
}

bool TFBDataAccess::IFMakeFieldList(const QString& table, QStringList& fields) {
    fields.clear();
    QSqlQuery query =
        connection().select(QStringLiteral("select rdb$field_name as field_name from rdb$relation_fields "
                                           " where rdb$relation_name=:sData1"),
                            {{QStringLiteral("sData1"), table}});
    bool any = false;
    while (query.next()) {
        fields.append(query.value(0).toString().trimmed());
        any = true;
    }
    return any;
}

bool TFBDataAccess::IFCreateTeikei2024() {
    return connection().change(
        QStringLiteral(
            "CREATE TABLE \"TEIKEI2024\" (\"TK_KBN\" INTEGER NOT NULL, \"TK_KBN2\" INTEGER NOT NULL, "
            "\"TK_CD\" INTEGER NOT NULL, \"NAIYO\" VARCHAR(300)") +
        textType +
        QStringLiteral(", \"UKBN\" INTEGER, \"RDATE\" CHAR(8) CHARACTER SET ASCII NOT NULL, "
                       "\"RTIME\" CHAR(6) CHARACTER SET ASCII NOT NULL, "
                       "PRIMARY KEY (\"TK_KBN\", \"TK_KBN2\", \"TK_CD\"))"));
}

bool TFBDataAccess::IFAlterUser() {
    return connection().change(QStringLiteral("ALTER TABLE \"USER\" add \"MASTER\" INTEGER;"));
}

bool TFBDataAccess::IFAlterUser2() {
    return connection().change(QStringLiteral("ALTER TABLE \"USER\" add \"KBN3\" INTEGER;"));
}

bool TFBDataAccess::IFAlterPatient() {
    return connection().change(QStringLiteral("ALTER TABLE \"PATIENT\" add \"LKBN\" INTEGER;"));
}

bool TFBDataAccess::IFAlterPatient2() {
    return connection().change(QStringLiteral("ALTER TABLE \"PATIENT\" add \"SYUBYO\" INTEGER;"));
}

bool TFBDataAccess::IFAlterTeikei2024() {
    return connection().change(QStringLiteral("ALTER TABLE \"TEIKEI2024\" ") +
                               addClause("NUM", "VARCHAR(10)"));
}

bool TFBDataAccess::IFAlterTesmarin() {
    return connection().change(QStringLiteral("ALTER TABLE \"TESMARIN\" ") + addClause("BMI", "VARCHAR(10)"));
}

bool TFBDataAccess::IFAlterTesmarin2() {
    return connection().change(QStringLiteral("ALTER TABLE \"TESMARIN\" ") +
                               addClause("KNS_ETC", "VARCHAR(200)"));
}

bool TFBDataAccess::IFAlterTesmarin3() {
    return connection().change(QStringLiteral("ALTER TABLE \"TESMARIN\" ") +
                               addClause("JYOKYO", "VARCHAR(500)"));
}

bool TFBDataAccess::IFAlterTesmarin4() {
    return connection().change(QStringLiteral("ALTER TABLE \"TESMARIN\" add \"SHOKUJI4_KBN_3\" INTEGER;"));
}

bool TFBDataAccess::IFAlterTesmarin5() {
    return connection().change(QStringLiteral("ALTER TABLE \"TESMARIN\" add \"SHOKUJI5_KBN_3\" INTEGER;"));
}

bool TFBDataAccess::IFAlterTesmarin6(int number) {
    QString statement = QStringLiteral("ALTER TABLE \"TESMARIN\"");
    if (number >= 1 && number <= static_cast<int>(tesmarin6Columns.size())) {
        const AddedColumn& column = tesmarin6Columns[static_cast<std::size_t>(number - 1)];
        statement += QLatin1Char('\n') + addClause(column.name, column.type);
    }
    return connection().change(statement);
}

bool TFBDataAccess::IFAlterTesmarin7(int number) {
    QString statement = QStringLiteral("ALTER TABLE \"TESMARIN\"");
    if (number == 1)
        statement += QLatin1Char('\n') + addClause("UNDO1_KND_NAIYO2", "VARCHAR(100)");
    else if (number == 2)
        statement += QLatin1Char('\n') + addClause("UNDO1_TIME_NAIYO2", "VARCHAR(100)");
    return connection().change(statement);
}

bool TFBDataAccess::IFAlterTesmarin8() {
    return connection().change(QStringLiteral("ALTER TABLE \"TESMARIN\" add \"AGE\" INTEGER;"));
}

} // namespace tesmarin
