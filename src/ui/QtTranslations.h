#pragma once

class QCoreApplication;

namespace tesmarin {

// Called before the application object is made: lets Qt take Japanese as
// the system locale of dates (the file dialogs' "更新日" column), whatever
// LANG says. installQtJapanese puts the environment back afterwards.
void prepareJapaneseSystemLocale();

// Makes Japanese (ja_JP) the locale of every QLocale the program creates,
// whatever the machine's LANG: dates, the file dialogs' columns and the type
// names of files (taken from the MIME database in the locale's language).
void useJapaneseLocale();

// Sets the Japanese locale (useJapaneseLocale) and loads Qt's own Japanese
// texts, with the few the file dialogs need that Qt's file lacks ("Folder").
// It loads Qt's own Japanese
// texts (qtbase_ja.qm from Qt's translations folder) into the application,
// so that the standard buttons read はい/いいえ/キャンセル and the print,
// preview and file dialogs speak Japanese. False when the file is not
// installed; the program then goes on with Qt's English texts.
bool installQtJapanese(QCoreApplication& app);

} // namespace tesmarin
