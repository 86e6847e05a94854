/*
 * Keeps the installed Messenger in a file-scope pointer and falls back on a do-nothing one whose
 * ask answers false, so messenger() never yields a null reference.
 */
#include "core/Messenger.h"

namespace tesmarin {

namespace {
class SilentMessenger final : public Messenger {
public:
    void show(const QString&, const QString&, MessageIcon) override {}
    bool ask(const QString&, const QString&) override { return false; }
};

SilentMessenger silent;
Messenger* installed = nullptr;
} // namespace

Messenger& messenger() {
    return installed ? *installed : silent;
}

void setMessenger(Messenger* instance) {
    installed = instance;
}

} // namespace tesmarin
