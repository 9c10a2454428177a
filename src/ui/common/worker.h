#pragma once
// One long job at a time on a thread of its own, for a window that must stay
// usable meanwhile. The job reads only what it was given and the cancel flag;
// all it hands back reaches the window on the GUI thread, in order, through
// post(). Nothing a stopped or replaced job posted is delivered, and no job
// outlives its worker.

#include <QObject>
#include <atomic>
#include <functional>

class QThread;

namespace quorvel::ui {

class Worker : public QObject {
    Q_OBJECT
public:
    // Queues a call on the GUI thread; callable from the job's thread.
    using Post = std::function<void(std::function<void()>)>;
    // The job: it may post as it goes, and returns what runs on the GUI
    // thread once the thread has ended (running() is false by then).
    using Job = std::function<std::function<void()>(const Post& post)>;

    explicit Worker(QObject* parent);
    ~Worker() override;

    // Starts `job` unless one runs; false when one does.
    bool start(Job job);
    // Asks the job to end; what it posts on the way, and its last call, still
    // arrive.
    void cancel() { cancelled_ = true; }
    // Cancels, waits for the thread and drops all the job posted: nothing of
    // it runs after this call. True when a job was running.
    bool stop();
    bool running() const { return thread_ != nullptr; }
    // Whether the running (or the last) job was asked to end.
    bool cancelled() const { return cancelled_; }
    // The flag a job's engine watches; set by cancel() and stop().
    const std::atomic<bool>* cancel_flag() const { return &cancelled_; }

private:
    void post(unsigned job, std::function<void()> call);
    void join();

    QThread* thread_ = nullptr;
    std::atomic<bool> cancelled_{false};
    unsigned job_ = 0;  // which start a posted call belongs to
};

}  // namespace quorvel::ui
