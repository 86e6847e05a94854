#pragma once

class QCoreApplication;

namespace tesmarin {

// Loads Qt's own Japanese texts (qtbase_ja.qm from Qt's translations
// folder) into the application, so that the standard buttons read
// はい/いいえ/キャンセル and the print, preview and file dialogs speak
// Japanese whatever the desktop's language. False when the file is not
// installed; the program then goes on with Qt's English texts.
bool installQtJapanese(QCoreApplication& app);

} // namespace tesmarin
