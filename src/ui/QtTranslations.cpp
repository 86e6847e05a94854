#include "ui/QtTranslations.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <optional>

namespace tesmarin {

namespace {

// Qt texts that qtbase_ja.qm leaves in English: the type names the file
// dialogs' model shows for folders and files without a MIME description.
class QtJapaneseSupplement : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        struct Text {
            const char* context;
            const char* source;
            const char* japanese;
        };
        static constexpr Text texts[] = {
            {"QAbstractFileIconProvider", "Folder", "フォルダ"},
            {"QAbstractFileIconProvider", "File", "ファイル"},
            {"QAbstractFileIconProvider", "%1 File", "%1 ファイル"},
            {"QAbstractFileIconProvider", "Drive", "ドライブ"},
            {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
            {"QAbstractFileIconProvider", "Alias", "エイリアス"},
        };
        if (context == nullptr || sourceText == nullptr)
            return QString();
        for (const Text& text : texts) {
            if (qstrcmp(context, text.context) == 0 && qstrcmp(sourceText, text.source) == 0)
                return QString::fromUtf8(text.japanese);
        }
        return QString();
    }
};

// The environment as it was before prepareJapaneseSystemLocale.
struct SavedVariable {
    const char* name;
    std::optional<QByteArray> value;
};
SavedVariable savedVariables[] = {{"LC_ALL", std::nullopt}, {"LC_TIME", std::nullopt}};
bool environmentChanged = false;

} // namespace

void prepareJapaneseSystemLocale() {
    // Qt reads the system locale once, while the application object is made:
    // the dates of the file dialogs' lists follow LC_ALL, else LC_TIME.
    for (SavedVariable& variable : savedVariables) {
        if (qEnvironmentVariableIsSet(variable.name))
            variable.value = qgetenv(variable.name);
    }
    if (qEnvironmentVariableIsSet("LC_ALL"))
        qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LC_TIME", "ja_JP.UTF-8");
    environmentChanged = true;
}

void useJapaneseLocale() {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    if (!environmentChanged)
        return;
    // Qt keeps what it read; the C library and the programs started from
    // here get the machine's own settings back.
    for (const SavedVariable& variable : savedVariables) {
        if (variable.value)
            qputenv(variable.name, *variable.value);
        else
            qunsetenv(variable.name);
    }
    std::setlocale(LC_ALL, "");
    environmentChanged = false;
}

bool installQtJapanese(QCoreApplication& app) {
    useJapaneseLocale();
    QCoreApplication::installTranslator(new QtJapaneseSupplement(&app));
    // Owned by the application, so it lives as long as the texts are used.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tesmarin
