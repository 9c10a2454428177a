// The worker thread behind the windows' long jobs: what a job posts reaches
// the GUI thread in order, its last call comes once the thread has ended, one
// job at a time, and a stopped (or destroyed) worker delivers nothing more of
// what its job posted.

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "ui/common/worker.h"

using quorvel::ui::Worker;

namespace {

// Guards against a hang when the flag is never set; not used for ordering.
constexpr int kGiveUpMs = 30000;

// Spins until the worker asks the job to end, as a job's engine does.
bool wait_for(const std::atomic<bool>* flag) {
    const QDeadlineTimer deadline(kGiveUpMs);
    while (!flag->load()) {
        if (deadline.hasExpired()) return false;
        std::this_thread::yield();
    }
    return true;
}

bool on_gui_thread() { return QThread::currentThread() == qApp->thread(); }

// Tells when the calling thread has ended: QThread emits finished() from the
// thread itself, before anyone waiting on it is let go.
void watch_end_of_this_thread(std::atomic<bool>* ended) {
    QObject::connect(QThread::currentThread(), &QThread::finished, [ended] { *ended = true; });
}

// Runs every call queued so far: one queued behind them has then come, and
// whatever was dropped will never come.
bool drain() {
    bool sentinel = false;
    QMetaObject::invokeMethod(
        qApp, [&sentinel] { sentinel = true; }, Qt::QueuedConnection);
    const QDeadlineTimer deadline(kGiveUpMs);
    while (!sentinel && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return sentinel;
}

}  // namespace

class WorkerTest : public QObject {
    Q_OBJECT

private slots:
    void posts_arrive_in_order_on_the_gui_thread_then_the_last_call();
    void the_last_call_comes_after_the_thread_has_ended();
    void a_job_without_a_last_call_still_ends();
    void the_last_call_can_start_the_next_job();
    void start_while_a_job_runs_is_refused();
    void cancel_lets_the_job_end_and_deliver();
    void stop_waits_for_the_job_and_drops_all_it_posted();
    void stop_after_the_job_returned_drops_its_last_call();
    void stop_from_a_post_drops_the_rest();
    void stop_without_a_job();
    void destroying_the_worker_ends_its_job();
};

void WorkerTest::posts_arrive_in_order_on_the_gui_thread_then_the_last_call() {
    constexpr int kPosts = 1000;
    std::atomic<bool> job_on_gui_thread{true};
    std::vector<int> seen;
    bool all_on_gui_thread = true;
    bool last_ran = false;
    bool running_in_last = true;
    std::size_t seen_before_last = 0;

    Worker worker(nullptr);
    QVERIFY(!worker.running());
    QVERIFY(worker.start([&](const Worker::Post& post) -> std::function<void()> {
        job_on_gui_thread = on_gui_thread();
        for (int i = 0; i < kPosts; ++i) {
            post([&, i] {
                all_on_gui_thread = all_on_gui_thread && on_gui_thread();
                seen.push_back(i);
            });
        }
        return [&] {
            all_on_gui_thread = all_on_gui_thread && on_gui_thread();
            running_in_last = worker.running();
            seen_before_last = seen.size();
            last_ran = true;
        };
    }));
    QVERIFY(worker.running());
    QTRY_VERIFY(last_ran);

    QVERIFY(!job_on_gui_thread);
    QVERIFY(all_on_gui_thread);
    QCOMPARE(seen_before_last, std::size_t{kPosts});
    std::vector<int> expected(kPosts);
    for (int i = 0; i < kPosts; ++i) expected[i] = i;
    QCOMPARE(seen, expected);
    QVERIFY(!running_in_last);
    QVERIFY(!worker.running());
    QVERIFY(!worker.cancelled());
}

// The last call may free what the job used, so its thread must be over by then.
// The thread lingers in its end until the last call has begun (or a while
// has passed): a last call that did not wait for the thread begins meanwhile.
void WorkerTest::the_last_call_comes_after_the_thread_has_ended() {
    constexpr int kLingerMs = 300;
    std::atomic<bool> last_began{false};
    std::atomic<bool> thread_ended{false};
    bool ended_in_last = false;
    bool last_ran = false;

    Worker worker(nullptr);
    QVERIFY(worker.start([&](const Worker::Post&) -> std::function<void()> {
        QObject::connect(QThread::currentThread(), &QThread::finished, [&] {
            const QDeadlineTimer linger(kLingerMs);
            while (!last_began && !linger.hasExpired()) std::this_thread::yield();
            thread_ended = true;
        });
        return [&] {
            last_began = true;
            ended_in_last = thread_ended;
            last_ran = true;
        };
    }));
    QTRY_VERIFY(last_ran);
    QVERIFY(ended_in_last);
}

void WorkerTest::a_job_without_a_last_call_still_ends() {
    bool posted = false;

    Worker worker(nullptr);
    QVERIFY(worker.start([&](const Worker::Post& post) -> std::function<void()> {
        post([&] { posted = true; });
        return {};
    }));
    QTRY_VERIFY(!worker.running());
    QVERIFY(posted);
    // Free for the next one.
    bool next_ran = false;
    QVERIFY(worker.start([&](const Worker::Post&) -> std::function<void()> { return [&] { next_ran = true; }; }));
    QTRY_VERIFY(next_ran);
}

// A window that runs one job after another starts the next from the last call.
void WorkerTest::the_last_call_can_start_the_next_job() {
    std::vector<int> seen;
    bool restarted = false;
    bool second_done = false;

    Worker worker(nullptr);
    QVERIFY(worker.start([&](const Worker::Post& post) -> std::function<void()> {
        post([&] { seen.push_back(1); });
        return [&] {
            restarted = worker.start([&](const Worker::Post& post2) -> std::function<void()> {
                post2([&] { seen.push_back(2); });
                return [&] { second_done = true; };
            });
        };
    }));
    QTRY_VERIFY(second_done);
    QVERIFY(restarted);
    QCOMPARE(seen, (std::vector<int>{1, 2}));
    QVERIFY(!worker.running());
}

void WorkerTest::start_while_a_job_runs_is_refused() {
    std::atomic<bool> go_on{false};
    std::atomic<bool> second_ran{false};
    std::vector<int> seen;
    bool first_done = false;

    Worker worker(nullptr);
    const std::atomic<bool>* flag = worker.cancel_flag();
    QVERIFY(worker.start([&](const Worker::Post& post) -> std::function<void()> {
        post([&] { seen.push_back(1); });
        // Held here until let go; a failed check ends the test and stops it.
        while (!go_on && !*flag) std::this_thread::yield();
        post([&] { seen.push_back(2); });
        return [&] { first_done = true; };
    }));
    QVERIFY(!worker.start([&](const Worker::Post& post) -> std::function<void()> {
        second_ran = true;
        post([&] { seen.push_back(-1); });
        return [&] { seen.push_back(-2); };
    }));
    // The refused start must not have disowned the first job's posts.
    QTRY_COMPARE(seen, std::vector<int>{1});
    QVERIFY(worker.running());
    go_on = true;
    QTRY_VERIFY(first_done);
    QVERIFY(drain());
    QCOMPARE(seen, (std::vector<int>{1, 2}));
    QVERIFY(!second_ran);
    QVERIFY(!worker.running());
}

void WorkerTest::cancel_lets_the_job_end_and_deliver() {
    std::atomic<bool> gave_up{false};
    std::vector<int> seen;
    bool last_ran = false;
    bool cancelled_in_last = false;

    Worker worker(nullptr);
    const std::atomic<bool>* flag = worker.cancel_flag();
    QVERIFY(worker.start([&](const Worker::Post& post) -> std::function<void()> {
        post([&] { seen.push_back(1); });
        gave_up = !wait_for(flag);
        post([&] { seen.push_back(2); });
        return [&] {
            cancelled_in_last = worker.cancelled();
            last_ran = true;
        };
    }));
    QTRY_COMPARE(seen, std::vector<int>{1});
    QVERIFY(!worker.cancelled());
    QVERIFY(!flag->load());

    worker.cancel();
    QVERIFY(flag->load());
    QVERIFY(worker.cancelled());
    // Its last call has not been delivered yet, so it still counts as running.
    QVERIFY(worker.running());
    QTRY_VERIFY(last_ran);
    QVERIFY(!gave_up);
    QCOMPARE(seen, (std::vector<int>{1, 2}));
    QVERIFY(cancelled_in_last);
    QVERIFY(worker.cancelled());  // still said of the last job
    QVERIFY(!worker.running());

    // A new job starts uncancelled.
    std::atomic<bool> flag_at_start{true};
    bool next_done = false;
    QVERIFY(worker.start([&](const Worker::Post&) -> std::function<void()> {
        flag_at_start = flag->load();
        return [&] { next_done = true; };
    }));
    QVERIFY(!worker.cancelled());
    QTRY_VERIFY(next_done);
    QVERIFY(!flag_at_start);
}

void WorkerTest::stop_waits_for_the_job_and_drops_all_it_posted() {
    constexpr int kPostsAfterCancel = 1000;
    std::promise<void> reached;
    std::future<void> reached_future = reached.get_future();
    std::atomic<bool> gave_up{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> thread_ended{false};
    std::vector<int> stale;  // anything the stopped job got delivered
    bool last_ran = false;

    Worker worker(nullptr);
    const std::atomic<bool>* flag = worker.cancel_flag();
    QVERIFY(worker.start([&](const Worker::Post& post) -> std::function<void()> {
        watch_end_of_this_thread(&thread_ended);
        post([&] { stale.push_back(1); });
        reached.set_value();
        gave_up = !wait_for(flag);
        // Still working when asked to end: stop() has to wait this out.
        for (int i = 0; i < kPostsAfterCancel; ++i) post([&] { stale.push_back(2); });
        finished = true;
        return [&] { last_ran = true; };
    }));
    // Its first post is queued but not delivered: nothing processes events here.
    reached_future.wait();
    QVERIFY(worker.stop());
    QVERIFY(finished);
    QVERIFY(thread_ended);
    QVERIFY(!gave_up);
    QVERIFY(!worker.running());
    QVERIFY(worker.cancelled());

    // Started before the stopped job's posts are taken off the queue: they
    // must not be taken for the new job's.
    std::atomic<bool> flag_at_start{true};
    std::vector<int> seen;
    bool next_done = false;
    QVERIFY(worker.start([&](const Worker::Post& post) -> std::function<void()> {
        flag_at_start = flag->load();
        post([&] { seen.push_back(10); });
        post([&] { seen.push_back(11); });
        return [&] { next_done = true; };
    }));
    QVERIFY(!worker.cancelled());
    QTRY_VERIFY(next_done);
    QVERIFY(drain());
    QVERIFY(!flag_at_start);
    QCOMPARE(seen, (std::vector<int>{10, 11}));
    QVERIFY(stale.empty());
    QVERIFY(!last_ran);

    // And with nothing started after it, they never come either.
    std::promise<void> reached_again;
    std::future<void> reached_again_future = reached_again.get_future();
    QVERIFY(worker.start([&](const Worker::Post& post) -> std::function<void()> {
        post([&] { stale.push_back(3); });
        reached_again.set_value();
        gave_up = !wait_for(flag);
        post([&] { stale.push_back(4); });
        return [&] { last_ran = true; };
    }));
    reached_again_future.wait();
    QVERIFY(worker.stop());
    QVERIFY(drain());
    QVERIFY(!gave_up);
    QVERIFY(stale.empty());
    QVERIFY(!last_ran);
}

// The job is done but its last call still queued: the worker still counts it
// as running, and stopping it drops that call.
void WorkerTest::stop_after_the_job_returned_drops_its_last_call() {
    std::promise<void> returning;
    std::future<void> returning_future = returning.get_future();
    bool posted_ran = false;
    bool last_ran = false;

    Worker worker(nullptr);
    QVERIFY(worker.start([&](const Worker::Post& post) -> std::function<void()> {
        post([&] { posted_ran = true; });
        returning.set_value();
        return [&] { last_ran = true; };
    }));
    returning_future.wait();
    QVERIFY(worker.running());
    QVERIFY(worker.stop());
    QVERIFY(!worker.running());
    QVERIFY(drain());
    QVERIFY(!posted_ran);
    QVERIFY(!last_ran);
    QVERIFY(!worker.stop());
}

// A window may, on one of the job's posts, replace the job with a new one (the
// player changed what it works on); the rest of the old job's posts are
// already queued by then, ahead of the new job's.
void WorkerTest::stop_from_a_post_drops_the_rest() {
    std::atomic<bool> gave_up{false};
    std::vector<int> seen;
    bool stopped = false;
    bool restarted = false;
    bool last_ran = false;
    bool next_done = false;

    Worker worker(nullptr);
    const std::atomic<bool>* flag = worker.cancel_flag();
    const Worker::Job next = [&](const Worker::Post& post) -> std::function<void()> {
        post([&] { seen.push_back(10); });
        return [&] { next_done = true; };
    };
    QVERIFY(worker.start([&](const Worker::Post& post) -> std::function<void()> {
        post([&] {
            seen.push_back(1);
            stopped = worker.stop();
            restarted = worker.start(next);
        });
        post([&] { seen.push_back(2); });
        gave_up = !wait_for(flag);
        post([&] { seen.push_back(3); });
        return [&] { last_ran = true; };
    }));
    QTRY_VERIFY(next_done);
    QVERIFY(drain());
    QVERIFY(stopped);
    QVERIFY(restarted);
    QVERIFY(!gave_up);
    QCOMPARE(seen, (std::vector<int>{1, 10}));
    QVERIFY(!last_ran);
    QVERIFY(!worker.running());
}

void WorkerTest::stop_without_a_job() {
    bool done = false;

    Worker worker(nullptr);
    QVERIFY(!worker.stop());
    QVERIFY(worker.start([&](const Worker::Post&) -> std::function<void()> { return [&] { done = true; }; }));
    QTRY_VERIFY(done);
    // Ended on its own: nothing left to stop, and it was not cancelled.
    QVERIFY(!worker.stop());
    QVERIFY(!worker.cancelled());
}

void WorkerTest::destroying_the_worker_ends_its_job() {
    std::promise<void> reached;
    std::future<void> reached_future = reached.get_future();
    std::atomic<bool> gave_up{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> thread_ended{false};
    // Shared so that a call delivered after the worker is gone finds it alive.
    auto delivered = std::make_shared<std::atomic<int>>(0);

    auto worker = std::make_unique<Worker>(nullptr);
    const std::atomic<bool>* flag = worker->cancel_flag();
    QVERIFY(worker->start([&, delivered](const Worker::Post& post) -> std::function<void()> {
        watch_end_of_this_thread(&thread_ended);
        post([delivered] { ++*delivered; });
        reached.set_value();
        gave_up = !wait_for(flag);
        post([delivered] { ++*delivered; });
        finished = true;
        return [delivered] { ++*delivered; };
    }));
    reached_future.wait();
    worker.reset();
    QVERIFY(finished);
    QVERIFY(thread_ended);
    QVERIFY(!gave_up);
    QVERIFY(drain());
    QCOMPARE(delivered->load(), 0);
}

QTEST_MAIN(WorkerTest)

#include "worker_test.moc"
