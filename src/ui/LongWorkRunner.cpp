/*
 * Runs a work function on a QThread while the window's thread waits in a local event loop, with a
 * LongWorkPanel over the window. runOnWorker creates a fresh WorkControl, marks the run, pushes
 * itself onto s_active, disables the window's inputs, shows the panel and starts the thread and
 * the repaint timer, then waits until the thread finishes. Teardown runs in reverse order and ends
 * by rethrowing the work's exception. The panel is painted from the WorkControl only on the timer.
 * "キャンセル" reaches the work through requestCancel and the control's flag, and the window's event
 * filter turns close and Escape into askToStopForClose.
 */
#include "ui/LongWorkRunner.h"

#include "core/Messenger.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

namespace tesmarin {

namespace {
// The innermost running runner; a nested run saves the one it replaces in m_outer and restores it
// when it ends.
LongWorkRunner* s_active = nullptr;
// The bar runs from 0 to 1000 whatever the total, which gives it per-mille resolution.
constexpr int progressBarSteps = 1000;
} // namespace

// The panel over the window: title, count, progress bar and remaining time,
// status line, "キャンセル". Its close box and Esc do what "キャンセル" does.
class LongWorkPanel : public QDialog {
public:
    LongWorkPanel(QWidget* window, const LongWorkOptions& options, std::function<void()> cancel)
        : QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          m_cancel(std::move(cancel)) {
        setObjectName(QStringLiteral("LongWorkPanel"));
        setWindowTitle(options.title);
        // Not modal, so the window stays movable and painted; its inputs are blocked by
        // disableWindowInputs instead.
        setModal(false);
        auto* layout = new QVBoxLayout(this);
        m_title = new QLabel(QStringLiteral("「%1」を実行しています").arg(options.title), this);
        m_title->setObjectName(QStringLiteral("lblLongWorkTitle"));
        layout->addWidget(m_title);
        m_count = new QLabel(this);
        m_count->setObjectName(QStringLiteral("lblLongWorkCount"));
        layout->addWidget(m_count);
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("barLongWork"));
        m_bar->setRange(0, progressBarSteps);
        m_bar->setVisible(false);
        layout->addWidget(m_bar);
        m_remaining = new QLabel(this);
        m_remaining->setObjectName(QStringLiteral("lblLongWorkRemaining"));
        layout->addWidget(m_remaining);
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("lblLongWorkStatus"));
        m_status->setWordWrap(true);
        layout->addWidget(m_status);
        // The bar, the remaining time and the status line keep their room
        // while hidden, so that "キャンセル" stays where it is when the
        // total becomes known or the first estimate appears.
        for (QWidget* line : {static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_remaining),
                              static_cast<QWidget*>(m_status)}) {
            QSizePolicy policy = line->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            line->setSizePolicy(policy);
        }
        // One line of height each, so the hidden or empty lines still reserve their room.
        m_remaining->setMinimumHeight(m_remaining->fontMetrics().height());
        m_status->setMinimumHeight(m_status->fontMetrics().height());
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        m_cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
        m_cancelButton->setObjectName(QStringLiteral("btnLongWorkCancel"));
        // Enter never presses "キャンセル".
        m_cancelButton->setAutoDefault(false);
        // When the work cannot be cancelled, the button is hidden, and reject then does nothing
        // because it checks visibility.
        m_cancelButton->setVisible(options.cancellable);
        connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_cancel(); });
        buttons->addWidget(m_cancelButton);
        layout->addLayout(buttons);
        setMinimumWidth(360);
    }

    void showValues(const QString& count, qint64 done, qint64 total, const QString& remaining,
                    const QString& status, bool stopping) {
        m_count->setText(count);
        // A total of zero or less means the total is unknown, so the bar is hidden.
        const bool known = total > 0;
        m_bar->setVisible(known);
        if (known)
            m_bar->setValue(int(std::min<qint64>(done, total) * progressBarSteps / total));
        m_remaining->setText(remaining);
        m_remaining->setVisible(!remaining.isEmpty());
        QString line = status;
        // Once stopping, the note comes first and the button is disabled, so the user cannot ask a
        // second time.
        if (stopping) {
            const QString note = QStringLiteral("中止しています（区切りのよいところで止めます）");
            line = line.isEmpty() ? note : note + QLatin1Char('\n') + line;
            m_cancelButton->setEnabled(false);
        }
        m_status->setText(line);
        m_status->setVisible(!line.isEmpty());
    }

    // Escape and the close event end up here; the panel never closes itself and is removed only by
    // the runner.
    void reject() override {
        if (m_cancelButton->isVisible() && m_cancelButton->isEnabled())
            m_cancel();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignored so the panel stays open while the work still runs.
        event->ignore();
        reject();
    }

private:
    std::function<void()> m_cancel;
    QLabel* m_title;
    QLabel* m_count;
    QProgressBar* m_bar;
    QLabel* m_remaining;
    QLabel* m_status;
    QPushButton* m_cancelButton;
};

LongWorkRunner::LongWorkRunner(QWidget* window, LongWorkOptions options)
    : m_window(window), m_options(std::move(options)), m_control(std::make_unique<WorkControl>()) {}

LongWorkRunner::~LongWorkRunner() = default;

LongWorkRunner* LongWorkRunner::active() {
    return s_active;
}

QWidget* LongWorkRunner::panel() const {
    return m_panel;
}

void LongWorkRunner::requestCancel() {
    // Does nothing outside a run or for work that cannot be cancelled.
    if (m_running && m_options.cancellable)
        m_control->requestCancel();
}

QString LongWorkRunner::countText(const WorkControl& control, const QString& unit) {
    const qint64 total = control.total();
    if (total > 0)
        return QStringLiteral("%1 / %2 %3").arg(control.done()).arg(total).arg(unit);
    return QStringLiteral("%1 %2").arg(control.done()).arg(unit);
}

QString LongWorkRunner::remainingText(qint64 done, qint64 total, qint64 elapsedMs) {
    // Less than a second of pace says little about the rest.
    if (total <= 0 || done <= 0 || done >= total || elapsedMs < 1000)
        return QString();
    // Scales the elapsed time by the work that remains, rounding up: 200 of 1000 done after 5000
    // ms gives 20000 ms, which is "残り 約20秒"; 90 seconds rounds up to 2 minutes.
    const qint64 seconds = (elapsedMs * (total - done) / done + 999) / 1000;
    if (seconds < 60)
        return QStringLiteral("残り 約%1秒").arg(seconds);
    return QStringLiteral("残り 約%1分").arg((seconds + 59) / 60);
}

void LongWorkRunner::runOnWorker(const std::function<void(WorkControl&)>& work) {
    if (m_running)
        throw std::logic_error("LongWorkRunner::run: the runner's work is still running");
    // Each run gets a fresh control, so counts and the cancel flag do not carry over from the
    // previous run.
    m_control = std::make_unique<WorkControl>();
    m_closeAfterWork = false;
    WorkControl* control = m_control.get();
    std::exception_ptr failure;
    // work and failure are held by reference; they live in this frame until thread->wait returns.
    std::unique_ptr<QThread> thread(QThread::create([control, &work, &failure] {
        // Makes control the worker thread's WorkControl::ofThisThread() for the duration of the
        // work.
        const WorkControlScope scope(control);
        try {
            work(*control);
        } catch (...) {
            // The exception is stored rather than allowed to leave the thread, and it is rethrown
            // on the window's thread after cleanup.
            failure = std::current_exception();
        }
    }));
    thread->setObjectName(QStringLiteral("LongWork"));
    QEventLoop loop;
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer repaintTimer;
    repaintTimer.setInterval(m_repaintInterval);
    connect(&repaintTimer, &QTimer::timeout, this, &LongWorkRunner::repaintPanel);

    m_running = true;
    m_outer = s_active;
    s_active = this;
    if (m_window) {
        // The filter is installed before the thread starts, so close and Escape are intercepted
        // from the very first moment.
        m_window->installEventFilter(this);
        disableWindowInputs();
        m_panel = new LongWorkPanel(m_window, m_options, [this] { requestCancel(); });
        m_panel->adjustSize();
        placePanel();
        m_panel->show();
    }
    m_elapsed.start();
    // Painted once before the thread starts, so the panel appears with a count of zero.
    repaintPanel();
    thread->start();
    repaintTimer.start();
    loop.exec();
    // The thread has fully ended before failure is read and before the thread object is destroyed.
    thread->wait();
    repaintTimer.stop();

    // A final repaint lets onRepaint see the last counts.
    repaintPanel();
    if (m_panel) {
        m_panel->hide();
        delete m_panel;
        m_panel = nullptr;
    }
    if (m_window) {
        // The inputs come back only after the panel is gone.
        restoreWindowInputs();
        m_window->removeEventFilter(this);
    }
    // Pops this runner off s_active.
    s_active = m_outer;
    m_outer = nullptr;
    m_running = false;
    // The user asked to close the window and to stop the work for it.
    if (m_closeAfterWork && m_window)
        m_window->close();
    // Rethrown only after all teardown, so the window is restored even when the work failed.
    if (failure)
        std::rethrow_exception(failure);
}

void LongWorkRunner::placePanel() {
    if (m_panel && m_window)
        m_panel->move(m_window->frameGeometry().center() - m_panel->rect().center());
}

void LongWorkRunner::repaintPanel() {
    const WorkControl& control = *m_control;
    if (m_panel) {
        const qint64 done = control.done();
        const qint64 total = control.total();
        m_panel->showValues(countText(control, m_options.unit), done, total,
                            remainingText(done, total, m_elapsed.elapsed()), control.status(),
                            m_running && control.cancelRequested());
    }
    if (m_onRepaint)
        m_onRepaint(control);
}

void LongWorkRunner::disableWindowInputs() {
    m_disabled.clear();
    const QList<QWidget*> children = m_window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        // Other windows (a panel, a dialog the screen keeps) keep their state.
        if (child->window() != m_window || !child->isEnabled())
            continue;
        const auto* lineEdit = qobject_cast<QLineEdit*>(child);
        const bool input =
            qobject_cast<QAbstractButton*>(child) != nullptr ||
            qobject_cast<QAbstractItemView*>(child) != nullptr ||
            qobject_cast<QComboBox*>(child) != nullptr || qobject_cast<QAbstractSpinBox*>(child) != nullptr ||
            qobject_cast<QTextEdit*>(child) != nullptr || qobject_cast<QPlainTextEdit*>(child) != nullptr ||
            (lineEdit != nullptr && !lineEdit->isReadOnly());
        if (!input)
            continue;
        child->setEnabled(false);
        // Kept as QPointer, so a widget deleted during the work is skipped on restore.
        m_disabled.append(child);
    }
}

void LongWorkRunner::restoreWindowInputs() {
    for (const QPointer<QWidget>& child : std::as_const(m_disabled))
        if (child)
            child->setEnabled(true);
    m_disabled.clear();
}

QString LongWorkRunner::closeQuestion(const LongWorkOptions& options) {
    QString question = QStringLiteral("「%1」を実行中です。\n中止して画面を閉じますか？").arg(options.title);
    if (!options.keptOnStop.isEmpty())
        question += QStringLiteral("\n（%1）").arg(options.keptOnStop);
    return question;
}

void LongWorkRunner::askToStopForClose() {
    // messenger().ask may deliver further events, so a second close while the question is open, or
    // one after the stop was already agreed, is ignored.
    if (m_asking || m_closeAfterWork)
        return;
    m_asking = true;
    if (!m_options.cancellable) {
        messenger().show(
            m_options.title,
            QStringLiteral("「%1」を実行中です。終わるまでお待ちください。").arg(m_options.title),
            MessageIcon::Information);
    } else if (messenger().ask(m_options.title, closeQuestion(m_options))) {
        // The answer may come after the work ended by itself.
        if (m_running) {
            m_closeAfterWork = true;
            m_control->requestCancel();
            repaintPanel();
        } else if (m_window) {
            m_window->close();
        }
    }
    m_asking = false;
}

bool LongWorkRunner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && m_running) {
        if (event->type() == QEvent::Close) {
            // The window stays open; runOnWorker closes it once the stopped work has ended.
            event->ignore();
            askToStopForClose();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            askToStopForClose();
            return true;
        }
        // The panel stays over the middle of the window it belongs to.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            placePanel();
    }
    // Every other event, and every event outside a run, goes on as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace tesmarin
