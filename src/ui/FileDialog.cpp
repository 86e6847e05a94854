/*
 * Wraps QFileDialog's static requests so that tests can answer them. Each of the three requests
 * first records its caption and proposal in the one shared Script, then takes the oldest queued
 * answer if there is one; only when the queue is empty does the platform dialog open. The Script
 * lives for the whole program until clear empties it.
 */
#include "ui/FileDialog.h"

#include <QFileDialog>
#include <QList>

namespace tesmarin {

namespace {
struct Script {
    QList<QString> answers;
    QStringList captions;
    QStringList proposals;
};

Script& script() {
    // Constructed on first use and shared by every request and every test helper.
    static Script instance;
    return instance;
}

// Records the request; true with the answer when one was queued.
bool takeQueued(const QString& caption, const QString& proposal, QString& answer) {
    Script& s = script();
    // Recorded before the queue is checked, so requests answered by the real dialog are recorded
    // too.
    s.captions.append(caption);
    s.proposals.append(proposal);
    if (s.answers.isEmpty())
        return false;
    // First in, first out: after setNextAnswer("a") and setNextAnswer("b"), the first request gets
    // "a" and the next gets "b".
    answer = s.answers.takeFirst();
    return true;
}
} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) {
    QString answer;
    if (takeQueued(caption, folder, answer))
        return answer;
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                    const QString& filter) {
    QString answer;
    if (takeQueued(caption, proposed, answer))
        return answer;
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString FileDialog::getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder) {
    QString answer;
    if (takeQueued(caption, folder, answer))
        return answer;
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

void FileDialog::setNextAnswer(const QString& answer) {
    script().answers.append(answer);
}

QStringList FileDialog::requestedCaptions() {
    return script().captions;
}

QStringList FileDialog::requestedProposals() {
    return script().proposals;
}

void FileDialog::clear() {
    script().answers.clear();
    script().captions.clear();
    script().proposals.clear();
}

} // namespace tesmarin
