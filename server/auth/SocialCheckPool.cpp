/*
 * Runs jobs on a fixed set of threads while the caller waits under two time limits. Run queues a
 * Job and sleeps on that job's condition variable; Serve moves it from Queued to Running to Done,
 * while Run or the destructor turns one still queued into Dropped. The state changes are made
 * under _mutex, which Serve releases while the work runs.
 */
#include "server/auth/SocialCheckPool.h"

#include <algorithm>

namespace quill::server {

SocialCheckPool::SocialCheckPool(int threads, int queueMax)
    : _threads(std::max(threads, 1)), _queueMax(size_t(std::max(queueMax, 0))) {}

SocialCheckPool::~SocialCheckPool() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        for (auto& job : _queue) {
            job->state = State::Dropped;
            job->changed.notify_all();
        }
        _queue.clear();
    }
    _queued.notify_all();
    // A running job is not interrupted, so this takes as long as its work does.
    for (auto& t : _workers) t.join();
}

SocialCheckPool::Outcome SocialCheckPool::Run(std::function<void()> work,
                                              std::chrono::milliseconds startWait,
                                              std::chrono::milliseconds runWait) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    std::unique_lock<std::mutex> lock(_mutex);
    // Running and queued jobs count together: with 8 threads and a queueMax of 8, a seventeenth
    // job is refused.
    if (_stopping || _queue.size() + _running >= size_t(_threads) + _queueMax) return Outcome::Busy;
    if (_workers.empty())
        for (int i = 0; i < _threads; ++i) _workers.emplace_back([this] { Serve(); });
    _queue.push_back(job);
    _queued.notify_one();
    auto now = std::chrono::steady_clock::now();
    if (!job->changed.wait_until(lock, now + startWait,
                                 [&] { return job->state != State::Queued; })) {
        job->state = State::Dropped;
        // The state was still Queued under this lock, so the job is in the queue and find cannot
        // miss.
        _queue.erase(std::find(_queue.begin(), _queue.end(), job));
        return Outcome::Busy;
    }
    if (job->state == State::Dropped) return Outcome::Busy;
    bool done = job->changed.wait_for(lock, runWait, [&] { return job->state == State::Done; });
    return done ? Outcome::Done : Outcome::TooLate;
}

void SocialCheckPool::Serve() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _queued.wait(lock, [&] { return _stopping || !_queue.empty(); });
        if (_stopping) return;
        std::shared_ptr<Job> job = _queue.front();
        _queue.pop_front();
        job->state = State::Running;
        job->changed.notify_all();
        ++_running;
        lock.unlock();
        // The work must not throw: an exception leaving a thread's function ends the program.
        job->work();
        lock.lock();
        --_running;
        job->state = State::Done;
        job->changed.notify_all();
    }
}

}  // namespace quill::server
