#pragma once

// Pieces shared by the sources of this folder that call the Firebird client
// library directly (the loads' and the imports' transactions).

#include <ibase.h>
#include <limits>
#include <memory>

namespace tesmarin {

class SqlConnection;

// The longest text one parameter of the engine can carry.
inline constexpr int longestParameterText = std::numeric_limits<short>::max() - 2;

struct XsqldaDeleter {
    void operator()(XSQLDA* descriptor) const;
};
using XsqldaPointer = std::unique_ptr<XSQLDA, XsqldaDeleter>;

// A descriptor with room for the given number of variables (at least one).
XsqldaPointer newDescriptor(short variables);

// The attachment behind a QIBASE connection; 0 when there is none.
isc_db_handle attachmentOf(SqlConnection& connection);

// The rows the last run of a statement inserted, updated and deleted, as
// the engine counts them; false when it cannot say.
bool readChangedRows(isc_stmt_handle* statement, int& inserted, int& updated, int& deleted);

} // namespace tesmarin
