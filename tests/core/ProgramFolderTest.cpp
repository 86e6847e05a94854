// How the program folder is chosen (option, environment, packaged default,
// executable folder) and the modes of what the programs create in a folder
// that a group shares (the package's /var/lib/tesmarin: root:tesmarin 2770).

#include "core/ProgramFolder.h"

#include "TestSupport.h"
#include "core/AppSettings.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tesmarin {
namespace {

using test::TempFolder;

mode_t modeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// TESMARIN_HOME set (or unset) for the lifetime of the object.
class ScopedHomeVariable {
public:
    explicit ScopedHomeVariable(const QByteArray& value)
        : m_had(qEnvironmentVariableIsSet("TESMARIN_HOME")), m_previous(qgetenv("TESMARIN_HOME")) {
        if (value.isNull())
            qunsetenv("TESMARIN_HOME");
        else
            qputenv("TESMARIN_HOME", value);
    }
    ~ScopedHomeVariable() {
        if (m_had)
            qputenv("TESMARIN_HOME", m_previous);
        else
            qunsetenv("TESMARIN_HOME");
    }

private:
    bool m_had;
    QByteArray m_previous;
};

TEST(ProgramFolderChoice, OptionThenEnvironmentThenPackagedDefaultThenExecutableFolder) {
    TempFolder prefix;
    QDir(prefix.path()).mkpath(QStringLiteral("packaged/bin"));
    QDir(prefix.path()).mkpath(QStringLiteral("packaged/share/tesmarin"));
    QFile mark(prefix.filePath(QStringLiteral("packaged/share/tesmarin/packaged")));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    QDir(prefix.path()).mkpath(QStringLiteral("source/bin"));
    QDir(prefix.path()).mkpath(QStringLiteral("source/share/tesmarin")); // data folder without the mark
    const QString packagedBin = prefix.filePath(QStringLiteral("packaged/bin"));
    const QString sourceBin = prefix.filePath(QStringLiteral("source/bin"));
    const QString buildFolder = prefix.path(); // a build tree: not a bin folder

    EXPECT_TRUE(ProgramFolder::isPackagedInstallation(packagedBin));
    EXPECT_FALSE(ProgramFolder::isPackagedInstallation(sourceBin));
    EXPECT_FALSE(ProgramFolder::isPackagedInstallation(buildFolder));
    EXPECT_FALSE(ProgramFolder::isPackagedInstallation(QString()));

    struct Case {
        const char* what;
        QStringList arguments;
        QByteArray environment; // null: unset
        QString executableFolder;
        QString expected;
    };
    const Case cases[] = {
        {"option over all",
         {QStringLiteral("--home"), QStringLiteral("/srv/a")},
         "/srv/b",
         packagedBin,
         QStringLiteral("/srv/a")},
        {"option with =",
         {QStringLiteral("--home=/srv/a")},
         QByteArray(),
         packagedBin,
         QStringLiteral("/srv/a")},
        {"environment over the package's default", {}, "/srv/b", packagedBin, QStringLiteral("/srv/b")},
        {"package's default", {}, QByteArray(), packagedBin, QStringLiteral("/var/lib/tesmarin")},
        {"empty environment counts as unset", {}, "", packagedBin, QStringLiteral("/var/lib/tesmarin")},
        {"source install: its bin folder", {}, QByteArray(), sourceBin, sourceBin},
        {"build tree: the executable's folder", {}, QByteArray(), buildFolder, buildFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedHomeVariable home(c.environment);
        EXPECT_EQ(ProgramFolder::resolve(c.arguments, c.executableFolder), c.expected);
    }
}

// A folder shared with its group gives the group what the owner has to
// everything the programs create there; an ordinary folder keeps private
// files to their owner.
TEST(ProgramFolderModes, ASharedFolderGivesTheGroupWhatTheOwnerHas) {
    const mode_t previousMask = ::umask(022);
    struct Case {
        const char* what;
        mode_t folderMode;
        bool shared;
        mode_t settingsMode; // user.ini and its lock file
        mode_t logFolderMode;
        mode_t plainFileMode; // a file made with the process's mask (as the database engine does)
    };
    const Case cases[] = {
        {"group-shared 2770", 02770, true, 0660, 02770, 0660},
        {"group-writable without set-group-ID", 0770, false, 0600, 0700, 0644},
        // The log folder inherits the set-group-ID bit (Linux does that), not
        // the group's access.
        {"set-group-ID, group may only read", 02750, false, 0600, 02700, 0644},
        {"private 0700", 0700, false, 0600, 0700, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::umask(022);
        TempFolder parent;
        const QString folder = parent.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        EXPECT_EQ(ProgramFolder::isSharedWithGroup(folder), c.shared);

        test::ScopedProgramFolder scoped(folder);
        settings::writeText(settings::param::masterUpdateMode, QStringLiteral("0"));
        EXPECT_EQ(modeOf(ProgramFolder::settingsFile()), c.settingsMode);
        EXPECT_EQ(modeOf(ProgramFolder::settingsFile() + QStringLiteral(".lock")), c.settingsMode);
        ASSERT_TRUE(ProgramFolder::makeLogFolder());
        EXPECT_EQ(modeOf(ProgramFolder::logFolder()), c.logFolderMode);
        QFile plain(ProgramFolder::filePath(QStringLiteral("plain")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.close();
        EXPECT_EQ(modeOf(plain.fileName()), c.plainFileMode);
    }
    ::umask(previousMask);
}

} // namespace
} // namespace tesmarin
