#pragma once

#include <QMutex>
#include <QString>
#include <QtGlobal>
#include <atomic>

namespace tesmarin {

// What long work and the window that started it share. The work writes how
// far it has got and, while it waits for something, a line saying what; the
// window reads both on a timer of its own and may ask the work to stop. Every
// member can be called from any thread. Writing progress costs an atomic
// store, so work may report every record without slowing down: the window,
// not the work, decides how often to repaint.
//
// Stopping is cooperative: the work looks at cancelRequested() where stopping
// keeps its promises (between commit units, never inside one) and reports
// what it kept, as it does when it fails midway.
class WorkControl {
public:
    WorkControl() = default;
    WorkControl(const WorkControl&) = delete;
    WorkControl& operator=(const WorkControl&) = delete;

    void requestCancel() { m_cancelRequested.store(true, std::memory_order_relaxed); }
    bool cancelRequested() const { return m_cancelRequested.load(std::memory_order_relaxed); }

    // Units of work done so far, and the whole when it is known (-1: unknown).
    void setTotal(qint64 total) { m_total.store(total, std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }
    void setDone(qint64 done) { m_done.store(done, std::memory_order_relaxed); }
    void addDone(qint64 units = 1) { m_done.fetch_add(units, std::memory_order_relaxed); }
    qint64 done() const { return m_done.load(std::memory_order_relaxed); }

    // A line on what the work is doing or waiting for ("他の端末の処理を待っています
    // (2/5)"); empty when there is nothing to add to the count.
    void setStatus(const QString& status) {
        QMutexLocker locker(&m_statusMutex);
        m_status = status;
    }
    QString status() const {
        QMutexLocker locker(&m_statusMutex);
        return m_status;
    }

    // The control of the work running on the calling thread, or nullptr.
    // Pieces deep below the work (the bounded-wait retries of a transaction)
    // report through it without every caller passing it down.
    static WorkControl* ofThisThread() { return s_ofThisThread; }

private:
    friend class WorkControlScope;

    std::atomic<bool> m_cancelRequested{false};
    std::atomic<qint64> m_total{-1};
    std::atomic<qint64> m_done{0};
    mutable QMutex m_statusMutex;
    QString m_status;

    static inline thread_local WorkControl* s_ofThisThread = nullptr;
};

// Makes a control the one of the calling thread for the scope's life (the
// previous one comes back at its end).
class WorkControlScope {
public:
    explicit WorkControlScope(WorkControl* control) : m_previous(WorkControl::s_ofThisThread) {
        WorkControl::s_ofThisThread = control;
    }
    ~WorkControlScope() { WorkControl::s_ofThisThread = m_previous; }
    WorkControlScope(const WorkControlScope&) = delete;
    WorkControlScope& operator=(const WorkControlScope&) = delete;

private:
    WorkControl* m_previous;
};

} // namespace tesmarin
