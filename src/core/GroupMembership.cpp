/*
 * Explains in Japanese why this account cannot use a folder its group shares. folderGroupRefusal
 * returns empty early unless the folder is a directory whose group has read, write and search
 * rights, and the process can use it neither through its groups nor through access(). It then
 * compares the process's groups with the group database to choose between asking for a fresh login
 * and giving the adduser command.
 */
#include "core/GroupMembership.h"

#include <QFile>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tesmarin {

namespace {

bool processHasGroup(gid_t group) {
    if (::getegid() == group)
        return true;
    // A size of zero only returns the count, and zero or an error leaves no supplementary group to
    // search.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int read = ::getgroups(count, groups.data());
    for (int i = 0; i < read; ++i) {
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    }
    return false;
}

// Whether the account's entry in the group database lists the group (added
// after the session began: the process does not have it yet).
bool accountListedInGroup(const passwd* account, gid_t group) {
    if (account == nullptr)
        return false;
    int count = 32;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // When 32 slots are too few, getgrouplist fails and stores the number needed in count, so the
    // list grows to that size and is asked once more.
    if (::getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (::getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i) {
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    }
    return false;
}

} // namespace

QString folderGroupRefusal(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    if ((status.st_mode & S_IRWXG) != S_IRWXG || processHasGroup(status.st_gid) ||
        ::access(native.constData(), R_OK | W_OK | X_OK) == 0)
        return {};

    const passwd* account = ::getpwuid(::geteuid());
    const QString accountName =
        account != nullptr ? QString::fromLocal8Bit(account->pw_name) : QString::number(::geteuid());
    const group* owners = ::getgrgid(status.st_gid);
    const QString groupName =
        owners != nullptr ? QString::fromLocal8Bit(owners->gr_name) : QString::number(status.st_gid);
    // The account is listed in the database but the process lacks the group, so it joined after
    // this login began.
    if (accountListedInGroup(account, status.st_gid))
        return QStringLiteral(
                   "このアカウント（%1）はグループ「%2」に追加されていますが、追加の前に始めたログイン"
                   "のままなので、プログラムフォルダ %3 を使えません。\n"
                   "いったんログアウトして、もう一度ログインしてください。")
            .arg(accountName, groupName, folder);
    return QStringLiteral(
               "このアカウント（%1）はグループ「%2」のメンバーではないため、プログラムフォルダ %3 "
               "を使えません。\n"
               "管理者が root で次のコマンドを実行してから、このアカウントでログインし直してください:\n"
               "  adduser %1 %2")
        .arg(accountName, groupName, folder);
}

} // namespace tesmarin
