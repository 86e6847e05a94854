#pragma once

#include "core/WorkControl.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QTimer;

namespace tesmarin {

class LongWorkPanel;

// What the panel of a long work says and offers.
struct LongWorkOptions {
    // The work's name, the panel's title ("レセ電データ取込").
    QString title;
    // The unit after the count ("件", "行").
    QString unit = QStringLiteral("件");
    // Whether "キャンセル" is offered. Work that cannot stop where its
    // promises hold (a copy that must finish) leaves it false.
    bool cancellable = true;
    // What a stop keeps, added to the close question in brackets
    // ("登録済みの分は残ります"); empty for work whose stop keeps nothing
    // (an export that leaves no file, a print that shows no page).
    QString keptOnStop = QString();
};

// The one way screens run long work beside the window.
//
// run() starts the work on a worker thread and keeps the window's thread in
// its event loop until the work ends, then returns the work's value on the
// window's thread (or raises there the exception the work raised, so the
// screen's existing handling shows the same message as before). Meanwhile:
// - a small panel over the window shows the work's title, the count (with a
//   progress bar and the remaining time when the work set a total), the
//   work's status line and "キャンセル"; it is painted from the work's
//   WorkControl on a timer (every 100 ms), never per record, so reporting
//   costs the work one atomic store;
// - the window stays painted and movable, the panel moving with it; its
//   buttons, lists and input fields are disabled (and enabled again
//   afterwards);
// - closing the window (its close box or Esc) asks whether to stop the work;
//   on "はい" the work is asked to stop and the window closes once it has.
//
// The work gets the WorkControl of the run, which is also
// WorkControl::ofThisThread() on the worker, so pieces deep below the work
// (the bounded-wait retries) report through it. Stopping is cooperative: the
// work looks at cancelRequested() between its commit units and returns what
// it kept, as it does when it fails midway.
//
// Database connections belong to the thread that opened them: the work opens
// its own on the worker (WorkerDatabases in the db layer), as a local of the
// work function, so they are closed and removed however the work ends.
//
//     LongWorkRunner runner(this, {QStringLiteral("レセ電データ取込")});
//     const ReceiptImportResult result = runner.run([&](WorkControl& control) {
//         WorkerDatabases databases;
//         ReceiptImporter importer(databases.clinic(), databases.master());
//         importer.setProgress([&control](int receipts) { control.setDone(receipts); });
//         return importer.importReceiptFile(file);
//     });
//
// One run at a time per runner; run() is called on the window's thread.
class LongWorkRunner : public QObject {
    Q_OBJECT
public:
    explicit LongWorkRunner(QWidget* window, LongWorkOptions options = {});
    ~LongWorkRunner() override;
    LongWorkRunner(const LongWorkRunner&) = delete;
    LongWorkRunner& operator=(const LongWorkRunner&) = delete;

    void setOptions(const LongWorkOptions& options) { m_options = options; }
    const LongWorkOptions& options() const { return m_options; }

    // Called on the window's thread at every repaint of the panel (and once
    // when the work has ended), for a screen that shows the count in a box
    // of its own.
    void setOnRepaint(std::function<void(const WorkControl&)> onRepaint) {
        m_onRepaint = std::move(onRepaint);
    }
    // How often the panel is repainted (milliseconds).
    void setRepaintInterval(int milliseconds) { m_repaintInterval = milliseconds; }

    // Runs work(WorkControl&) on a worker thread and returns its value.
    template <typename Work> auto run(Work&& work) -> std::invoke_result_t<Work&, WorkControl&> {
        using Value = std::invoke_result_t<Work&, WorkControl&>;
        if constexpr (std::is_void_v<Value>) {
            runOnWorker([&work](WorkControl& control) { work(control); });
        } else {
            std::optional<Value> value;
            runOnWorker([&work, &value](WorkControl& control) { value.emplace(work(control)); });
            return std::move(*value);
        }
    }

    bool isRunning() const { return m_running; }
    // The control of the running work (of the last one after it ended).
    WorkControl& control() { return *m_control; }
    // Asks the running work to stop ("キャンセル").
    void requestCancel();
    // The user agreed to stop the work when closing the window.
    bool closeRequested() const { return m_closeAfterWork; }
    // The panel of the running work, nullptr when none runs.
    QWidget* panel() const;

    // The runner whose work runs now on the calling (window's) thread, the
    // innermost one; nullptr when none runs. Tests and benchmarks use it to
    // act at a point of the work they choose.
    static LongWorkRunner* active();

    // The question asked when the window is closed during the work.
    static QString closeQuestion(const LongWorkOptions& options);

    // The text of the panel's count line: "1234 件" or "1234 / 10000 件".
    static QString countText(const WorkControl& control, const QString& unit);
    // The remaining time estimated from the pace so far ("残り 約12秒",
    // "残り 約3分"); empty while the total is unknown or too little is done.
    static QString remainingText(qint64 done, qint64 total, qint64 elapsedMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runOnWorker(const std::function<void(WorkControl&)>& work);
    void repaintPanel();
    // Centres the panel over the window (also when the window moves).
    void placePanel();
    void disableWindowInputs();
    void restoreWindowInputs();
    // The user asked to close the window while the work runs.
    void askToStopForClose();

    QPointer<QWidget> m_window;
    LongWorkOptions m_options;
    std::unique_ptr<WorkControl> m_control;
    std::function<void(const WorkControl&)> m_onRepaint;
    int m_repaintInterval = 100;
    bool m_running = false;
    bool m_closeAfterWork = false;
    bool m_asking = false;
    QElapsedTimer m_elapsed;
    LongWorkPanel* m_panel = nullptr;
    QList<QPointer<QWidget>> m_disabled;
    LongWorkRunner* m_outer = nullptr;
};

} // namespace tesmarin
