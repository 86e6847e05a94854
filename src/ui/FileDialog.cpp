#include "ui/FileDialog.h"

#include <QFileDialog>
#include <QList>

namespace tesmarin {

namespace {
struct Script {
    QList<QString> answers;
    QStringList captions;
};

Script& script() {
    static Script instance;
    return instance;
}

// Records the request; true with the answer when one was queued.
bool takeQueued(const QString& caption, QString& answer) {
    Script& s = script();
    s.captions.append(caption);
    if (s.answers.isEmpty())
        return false;
    answer = s.answers.takeFirst();
    return true;
}
} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) {
    QString answer;
    if (takeQueued(caption, answer))
        return answer;
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                    const QString& filter) {
    QString answer;
    if (takeQueued(caption, answer))
        return answer;
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString FileDialog::getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder) {
    QString answer;
    if (takeQueued(caption, answer))
        return answer;
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

void FileDialog::setNextAnswer(const QString& answer) {
    script().answers.append(answer);
}

QStringList FileDialog::requestedCaptions() {
    return script().captions;
}

void FileDialog::clear() {
    script().answers.clear();
    script().captions.clear();
}

} // namespace tesmarin
