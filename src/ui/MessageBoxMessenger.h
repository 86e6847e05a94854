#pragma once

#include "core/Messenger.h"

namespace tesmarin {

// Shows messages and questions as modal message boxes over the active window.
class MessageBoxMessenger final : public Messenger {
public:
    void show(const QString& title, const QString& text, MessageIcon icon) override;
    bool ask(const QString& title, const QString& text) override;
};

} // namespace tesmarin
