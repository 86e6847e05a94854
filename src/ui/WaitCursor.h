#pragma once

#include <QPointer>
#include <QWidget>

namespace tesmarin {

// Shows the wait cursor over a widget while the object lives: the cursor is
// restored however the work ends (a return, a failure, an exception).
class WaitCursor {
public:
    explicit WaitCursor(QWidget* widget) : m_widget(widget) {
        if (m_widget)
            m_widget->setCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (m_widget)
            m_widget->unsetCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    QPointer<QWidget> m_widget;
};

} // namespace tesmarin
