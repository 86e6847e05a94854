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
    if (handle.metaType() != QMetaType::fromType<isc_db_handle>())
        return 0;
    return *static_cast<const isc_db_handle*>(handle.constData());
}

} // namespace tesmarin
