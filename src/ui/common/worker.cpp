#include "ui/common/worker.h"

#include <QThread>

namespace quorvel::ui {

Worker::Worker(QObject* parent) : QObject(parent) {}

Worker::~Worker() { stop(); }

bool Worker::start(Job job) {
    if (thread_) return false;
    cancelled_ = false;
    const unsigned id = ++job_;
    thread_ = QThread::create([this, id, job = std::move(job)] {
        const Post post = [this, id](std::function<void()> call) { this->post(id, std::move(call)); };
        std::function<void()> last = job(post);
        post([this, last = std::move(last)] {
            join();
            if (last) last();
        });
    });
    thread_->start();
    return true;
}

// A call runs only while its own job does: a stopped job has no thread, and
// a job started since has another number.
void Worker::post(unsigned job, std::function<void()> call) {
    QMetaObject::invokeMethod(
        this,
        [this, job, call = std::move(call)] {
            if (job == job_ && thread_) call();
        },
        Qt::QueuedConnection);
}

void Worker::join() {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

bool Worker::stop() {
    if (!thread_) return false;
    cancelled_ = true;
    join();
    return true;
}

}  // namespace quorvel::ui
