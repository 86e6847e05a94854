#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tesmarin {

// The one seam through which screens ask the user for a file or a folder.
// Production shows the platform's dialogs; a test queues the answers with
// setNextAnswer, and the next request takes the oldest queued answer without
// showing anything (an empty answer stands for a cancelled dialog).
class FileDialog {
public:
    // The chosen file, or empty when the user cancelled.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder = QString(),
                                   const QString& filter = QString());
    // The file name chosen to save to, or empty when the user cancelled.
    static QString getSaveFileName(QWidget* parent, const QString& caption,
                                   const QString& proposed = QString(), const QString& filter = QString());
    // The chosen folder (without a trailing separator), or empty when the user
    // cancelled.
    static QString getExistingDirectory(QWidget* parent, const QString& caption,
                                        const QString& folder = QString());

    // Tests: answers for the next requests, oldest first.
    static void setNextAnswer(const QString& answer);
    // Tests: the captions of the dialogs requested since the last clear.
    static QStringList requestedCaptions();
    // Tests: the folder or file each of those dialogs proposed.
    static QStringList requestedProposals();
    // Tests: drops queued answers and recorded captions.
    static void clear();
};

} // namespace tesmarin
