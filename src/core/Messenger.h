#pragma once

#include <QString>

namespace tesmarin {

enum class MessageIcon { None, Information, Warning, Error, Question };

// The one seam through which logic and screens tell the user something or ask
// a yes/no question. Production installs a message-box implementation (ui);
// tests install a recording one that answers from a script.
class Messenger {
public:
    virtual ~Messenger() = default;
    virtual void show(const QString& title, const QString& text, MessageIcon icon) = 0;
    // Returns true for "Yes".
    virtual bool ask(const QString& title, const QString& text) = 0;
};

// The installed messenger; a silent one that answers "No" until one is set.
Messenger& messenger();
// Installs a messenger (not owned); nullptr restores the silent one.
void setMessenger(Messenger* instance);

} // namespace tesmarin
