#pragma once

#include <QString>

namespace tesmarin {

// Why this account cannot use a program folder that its group shares, in
// Japanese, or an empty text when it can (or when the folder is not a group's,
// or does not exist yet). A folder whose group has every right but that this
// process may not open belongs to a group the account is not in: the text
// names the folder, the group and the command an administrator runs
// ("adduser USER GROUP"), or asks for a new login when the account was added
// to the group after this session began.
QString folderGroupRefusal(const QString& folder);

} // namespace tesmarin
