#include "db/EmbeddedEngine.h"

#include "core/FileErrorText.h"
#include "core/ProcessSafety.h"
#include "core/ProgramFolder.h"
#include "core/SaveFileCommit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <ibase.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmarin {

namespace {

const QString engineModule = QStringLiteral("plugins/libEngine12.so");

struct SetupState {
    std::once_flag once;
    QString error;
    QString root;
};

SetupState& state() {
    static SetupState instance;
    return instance;
}

QString systemError() {
    return systemErrorReason(errno);
}

bool holdsEngine(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(engineModule)).isFile();
}

// A folder only this user can enter: created with mode 0700 when missing; an
// existing one must be a real folder (not a link), owned by this user, with
// no access for others.
QString ensurePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return path + QStringLiteral(": ") + systemError();
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return path + QStringLiteral(": ") + systemError();
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return path + QStringLiteral(": フォルダの所有者またはアクセス権が正しくありません");
    return QString();
}

QString privateBaseFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("tesmarin"));
    return QStringLiteral("/tmp/tesmarin-%1").arg(::geteuid());
}

// The Firebird installation that the client library belongs to: the root
// folder named by FIREBIRD when it is not ours, otherwise found from where
// the client library was loaded (Debian: LIBDIR/firebird/3.0; the upstream
// layout: the folder above lib/).
QString systemRootFolder(const QString& privateRoot) {
    const QString named = qEnvironmentVariable("FIREBIRD");
    if (!named.isEmpty() &&
        QFileInfo(named).canonicalFilePath() != QFileInfo(privateRoot).canonicalFilePath() &&
        holdsEngine(named))
        return QFileInfo(named).absoluteFilePath();
    Dl_info library{};
    if (::dladdr(reinterpret_cast<const void*>(&isc_attach_database), &library) != 0 && library.dli_fname) {
        const QString libraryDir =
            QFileInfo(QFileInfo(QFile::decodeName(library.dli_fname)).canonicalFilePath()).absolutePath();
        const QString candidates[] = {
            QDir(libraryDir).filePath(QStringLiteral("firebird/3.0")),
            QDir(libraryDir).filePath(QStringLiteral("..")),
        };
        for (const QString& candidate : candidates) {
            if (holdsEngine(candidate))
                return QDir::cleanPath(candidate);
        }
    }
    return QString();
}

// root/name as a link to target; an existing link elsewhere is replaced in
// one step (other processes may be reading the folder at the same moment).
QString ensureLink(const QString& root, const QString& name, const QString& target) {
    const QString link = QDir(root).filePath(name);
    const QFileInfo existing(link);
    if (existing.isSymLink() && existing.symLinkTarget() == target)
        return QString();
    const QString temporary = QDir(root).filePath(QStringLiteral(".%1.%2").arg(name).arg(::getpid()));
    QFile::remove(temporary);
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(temporary).constData()) != 0)
        return link + QStringLiteral(": ") + systemError();
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(link).constData()) != 0) {
        const QString reason = link + QStringLiteral(": ") + systemError();
        QFile::remove(temporary);
        return reason;
    }
    return QString();
}

// The character set module must be a real file inside the root folder (the
// engine refuses to load it through a link): a copy, renewed when the
// system's file changes. Its configuration can stay a link.
QString ensureCharacterSetFolder(const QString& root, const QString& systemIntl) {
    const QString folder = QDir(root).filePath(QStringLiteral("intl"));
    if (QFileInfo(folder).isSymLink() && !QFile::remove(folder))
        return folder + QStringLiteral(": ") + systemError();
    QString error = ensurePrivateFolder(folder);
    if (!error.isEmpty())
        return error;
    const QFileInfoList entries = QDir(systemIntl).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(folder).filePath(entry.fileName());
        if (!entry.fileName().endsWith(QLatin1String(".so"))) {
            error = ensureLink(folder, entry.fileName(), entry.absoluteFilePath());
            if (!error.isEmpty())
                return error;
            continue;
        }
        const QFileInfo present(target);
        if (present.isFile() && !present.isSymLink() && present.size() == entry.size() &&
            present.lastModified() >= entry.lastModified())
            continue;
        const QString temporary = target + QStringLiteral(".%1").arg(::getpid());
        QFile::remove(temporary);
        if (!QFile::copy(entry.absoluteFilePath(), temporary))
            return target + QStringLiteral(": コピーできません");
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
            error = target + QStringLiteral(": ") + systemError();
            QFile::remove(temporary);
            return error;
        }
    }
    return QString();
}

// Firebird takes the first value it finds for a setting, so the server mode
// comes before the system's file.
QByteArray configurationText(const QString& systemRoot) {
    QByteArray text = "# Written by Tesmarin for its own processes: database files opened with the\n"
                      "# embedded engine are shared by the processes of this computer.\n"
                      "ServerMode = SuperClassic\n";
    const QString systemConf =
        QFileInfo(QDir(systemRoot).filePath(QStringLiteral("firebird.conf"))).canonicalFilePath();
    if (!systemConf.isEmpty())
        text += "include " + QFile::encodeName(systemConf) + '\n';
    return text;
}

QString writeIfChanged(const QString& path, const QByteArray& text) {
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text)
        return QString();
    current.close();
    // Written beside and renamed into place: a process starting meanwhile
    // reads either the old file or the new one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return path + QStringLiteral(": ") + fileErrorReason(file);
    // On a full disk the old configuration stays whole.
    if (const QString reason = commitSaveFile(file); !reason.isEmpty())
        return path + QStringLiteral(": ") + reason;
    return QString();
}

QString prepareRoot(QString& root) {
    const QString base = privateBaseFolder();
    QString error = ensurePrivateFolder(base);
    if (!error.isEmpty())
        return error;
    root = QDir(base).filePath(QStringLiteral("firebird"));
    error = ensurePrivateFolder(root);
    if (!error.isEmpty())
        return error;

    const QString systemRoot = systemRootFolder(root);
    if (systemRoot.isEmpty())
        return QStringLiteral("Firebird のインストール先が見つかりません");
    const QStringList entries =
        QDir(systemRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    for (const QString& name : entries) {
        if (name == QLatin1String("firebird.conf"))
            continue;
        if (name == QLatin1String("intl"))
            error = ensureCharacterSetFolder(root, QDir(systemRoot).filePath(name));
        else
            error = ensureLink(root, name, QDir(systemRoot).filePath(name));
        if (!error.isEmpty())
            return error;
    }
    return writeIfChanged(QDir(root).filePath(QStringLiteral("firebird.conf")),
                          configurationText(systemRoot));
}

// The lock folder of the programs installed by the package, made by the
// package as root:tesmarin 2770.
const QString packagedLockFolder = QStringLiteral("/run/tesmarin");

// Programs installed by the package use the package's lock folder (unless
// FIREBIRD_LOCK says otherwise): the machine's default one belongs to the
// user who happened to create it first (or to the group of a Firebird
// server), so the members of the group `tesmarin` could not all open the
// databases of the shared program folder. Every packaged program makes the
// same choice, so they all see each other's locks.
void usePackagedLockFolder() {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (executable.isEmpty() || !ProgramFolder::isPackagedInstallation(QFileInfo(executable).path()))
        return;
    if (ProgramFolder::isSharedWithGroup(packagedLockFolder))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(packagedLockFolder));
}

} // namespace

QString useSharedEmbeddedEngine() {
    SetupState& setup = state();
    std::call_once(setup.once, [&setup] {
        usePackagedLockFolder();
        QString root;
        setup.error = prepareRoot(root);
        if (!setup.error.isEmpty())
            return;
        qputenv("FIREBIRD", QFile::encodeName(root));
        setup.root = root;
    });
    return setup.error;
}

QString sharedEmbeddedEngineRoot() {
    return state().root;
}

void shutDownEmbeddedEngine() {
    constexpr unsigned int timeoutMilliseconds = 5000;
    fb_shutdown(timeoutMilliseconds, fb_shutrsn_app_stopped);
}

void releaseDatabaseFiles() {
    for (const QString& name : QSqlDatabase::connectionNames()) {
        QSqlDatabase connection = QSqlDatabase::database(name, false);
        if (connection.isOpen())
            connection.close();
    }
    shutDownEmbeddedEngine();
    markDescriptorsCloseOnExec();
}

EngineThreadSignalGuard::EngineThreadSignalGuard() {
    sigset_t termination;
    sigemptyset(&termination);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&termination, signalNumber);
    ::pthread_sigmask(SIG_BLOCK, &termination, &m_previous);
}

EngineThreadSignalGuard::~EngineThreadSignalGuard() {
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace tesmarin
