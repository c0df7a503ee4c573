#pragma once
// A few threads of its own that make the calls to the social network, so a
// slow or hanging network holds them and never more request threads than
// wait for an answer. Requests queue at most queueMax jobs beyond the ones
// running; the waiting request gives a job up if no thread took it in time.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quill::server {

class SocialCheckPool {
  public:
    SocialCheckPool(int threads, int queueMax);
    ~SocialCheckPool();
    SocialCheckPool(const SocialCheckPool&) = delete;
    SocialCheckPool& operator=(const SocialCheckPool&) = delete;

    enum class Outcome {
        Done,     // the job ran to its end
        Busy,     // queue full, or no thread took the job in time: it never ran
        TooLate,  // the job runs on, its answer came too late for this request
    };

    // Runs work on a pool thread and waits: for a thread to take it up to
    // startWait, then for it to end up to runWait.
    Outcome Run(std::function<void()> work, std::chrono::milliseconds startWait,
                std::chrono::milliseconds runWait);

  private:
    enum class State { Queued, Running, Done, Dropped };
    struct Job {
        std::function<void()> work;
        State state = State::Queued;
        std::condition_variable changed;
    };
    void Serve();

    const int _threads;
    const size_t _queueMax;
    std::mutex _mutex;
    std::condition_variable _queued;
    std::deque<std::shared_ptr<Job>> _queue;
    size_t _running = 0;
    std::vector<std::thread> _workers;  // started with the first job
    bool _stopping = false;
};

}  // namespace quill::server
