/*
 * Helpers for code that calls the Firebird client library directly. Descriptors are zeroed blocks
 * from calloc and freed with free through XsqldaDeleter. The attachment handle is taken from a Qt
 * QIBASE driver. A statement's insert, update and delete counts for its last run are read from the
 * engine's info buffer.
 */
#include "db/ClientLibrary.h"

#include "db/SqlConnection.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <cstdlib>
#include <new>

namespace tesmarin {

void XsqldaDeleter::operator()(XSQLDA* descriptor) const {
    std::free(descriptor);
}

XsqldaPointer newDescriptor(short variables) {
    // A descriptor always has room for at least one variable, so 0 or a negative count gives one.
    variables = std::max<short>(variables, 1);
    auto* descriptor = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(variables)));
    if (descriptor == nullptr)
        throw std::bad_alloc();
    descriptor->version = SQLDA_VERSION1;
    descriptor->sqln = variables;
    return XsqldaPointer(descriptor);
}

isc_db_handle attachmentOf(SqlConnection& connection) {
    const QSqlDatabase db = connection.database();
    const QSqlDriver* driver = db.driver();
    if (driver == nullptr || !db.isOpen())
        return 0;
    const QVariant handle = driver->handle();
    // Only a handle the variant holds as isc_db_handle is used; anything else counts as no
    // attachment.
    if (handle.metaType() != QMetaType::fromType<isc_db_handle>())
        return 0;
    return *static_cast<const isc_db_handle*>(handle.constData());
}

bool readChangedRows(isc_stmt_handle* statement, int& inserted, int& updated, int& deleted) {
    inserted = updated = deleted = 0;
    ISC_STATUS_ARRAY status{};
    const char request[] = {isc_info_sql_records};
    char answer[64] = {};
    if (isc_dsql_sql_info(status, statement, sizeof request, request, sizeof answer, answer) != 0 ||
        answer[0] != isc_info_sql_records)
        return false;
    const char* end = answer + sizeof answer;
    // The item list starts after the records tag and its 2-byte length. Each item is a kind byte,
    // a 2-byte length read by isc_vax_integer, then the count.
    for (const char* item = answer + 3; item + 3 <= end && *item != isc_info_end;) {
        const char kind = item[0];
        const short length = static_cast<short>(isc_vax_integer(item + 1, 2));
        // A length that would run past the 64-byte answer ends the walk, and counts already read
        // stay.
        if (length < 0 || item + 3 + length > end)
            break;
        const int rows = static_cast<int>(isc_vax_integer(item + 3, length));
        if (kind == isc_info_req_insert_count)
            inserted = rows;
        else if (kind == isc_info_req_update_count)
            updated = rows;
        else if (kind == isc_info_req_delete_count)
            deleted = rows;
        item += 3 + length;
    }
    return true;
}

} // namespace tesmarin
