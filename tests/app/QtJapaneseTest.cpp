// Qt's own texts in Japanese: the standard buttons of the question boxes and
// the print preview, once the translations the set-up script installs are
// loaded as the program loads them at start-up.

#include "ui/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

TEST(QtJapanese, SetUpScriptInstallsTheTranslations) {
    QFile script(QStringLiteral(TESMARIN_SOURCE_DIR "/scripts/install-deps.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("qt6-translations-l10n"))) << text.toStdString();
}

TEST(QtJapanese, QuestionBoxesAndThePreviewSpeakJapanese) {
    ASSERT_TRUE(tesmarin::installQtJapanese(*qApp)) << "qtbase_ja.qm is not installed";

    QMessageBox box(QMessageBox::Question, QStringLiteral("確認"),
                    QStringLiteral("初回用を印刷しますか？（初回用＝はい、継続用＝いいえ）"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.show();
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")))
        << box.button(QMessageBox::No)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")))
        << box.button(QMessageBox::Cancel)->text().toStdString();

    QPrinter printer;
    QPrintPreviewDialog preview(&printer);
    EXPECT_NE(preview.windowTitle(), QStringLiteral("Print Preview"));
    EXPECT_TRUE(preview.windowTitle().contains(QStringLiteral("プレビュー")))
        << preview.windowTitle().toStdString();
}

} // namespace
