// Qt's own texts in Japanese: the standard buttons of the question boxes and
// the print preview, once the translations the set-up script installs are
// loaded as the program loads them at start-up.

#include "ui/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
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

// The open and save dialogs speak Japanese whatever the machine's LANG: their
// labels and the type names of folders and files.
TEST(QtJapanese, FileDialogsShowJapaneseLabelsAndTypeNames) {
    QLocale::setDefault(QLocale::c()); // as on a machine with LANG=C
    ASSERT_TRUE(tesmarin::installQtJapanese(*qApp)) << "qtbase_ja.qm is not installed";
    EXPECT_EQ(QLocale().name(), QStringLiteral("ja_JP"));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    QFile pdf(folder.filePath(QStringLiteral("a.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n%%EOF\n");
    pdf.close();

    QFileDialog dialog(nullptr, QStringLiteral("PDF出力"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex sub = model->index(folder.filePath(QStringLiteral("sub")));
    const QModelIndex file = model->index(folder.filePath(QStringLiteral("a.pdf")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->data(sub.siblingAtColumn(2)).toString().isEmpty(); }));

    const QString folderType = model->data(sub.siblingAtColumn(2)).toString();
    EXPECT_NE(folderType, QStringLiteral("Folder"));
    EXPECT_TRUE(folderType.contains(QStringLiteral("フォルダ"))) << folderType.toStdString();
    const QString fileType = model->data(file.siblingAtColumn(2)).toString();
    EXPECT_TRUE(fileType.contains(QStringLiteral("PDF ドキュメント"))) << fileType.toStdString();
    // (The dates follow the system locale, which Qt reads when the
    // application is made; the program prepares it before that, in main.)

    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_FALSE(label->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))))
            << name << ": " << label->text().toStdString();
    }
}

} // namespace
