#pragma once

#include "core/ProgramFolder.h"
#include "db/Connections.h"
#include "db/Installation.h"
#include "db/SharedAccess.h"

#include <QTemporaryDir>
#include <memory>

namespace tesmarin {

// A program folder of a benchmark's own: a temporary folder holding freshly
// installed databases, with the clinic and master connections open. A
// benchmark's folder derives from it and adds its rows.
class BenchProgramFolder {
public:
    BenchProgramFolder() {
        if (!m_dir.isValid())
            qFatal("cannot create a temporary folder");
        ProgramFolder::setPath(m_dir.path());
        const InstallationReport report = installProgramFolder();
        if (!report.ok())
            qFatal("installation failed: %s", qPrintable(report.error));
        access = std::make_unique<SharedAccess>(dataModule);
        access->setUp();
    }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    Connections dataModule;
    std::unique_ptr<SharedAccess> access;

private:
    QTemporaryDir m_dir;
};

} // namespace tesmarin
