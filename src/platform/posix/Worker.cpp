// Worker jobs on their own thread, for work the frame thread must not wait for.
#include "platform/posix/PosixPlatform.h"

#include <atomic>
#include <thread>

namespace vunt {

namespace {

class ThreadJob final : public WorkerJob {
  public:
    explicit ThreadJob(std::function<void()> job)
        : thread_([this, job = std::move(job)] {
              job();
              done_.store(true, std::memory_order_release);
          }) {}
    ~ThreadJob() override { Wait(); }
    bool Done() override { return done_.load(std::memory_order_acquire); }
    void Wait() override {
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace

std::unique_ptr<WorkerJob> PosixPlatform::StartWorker(std::function<void()> job) {
    return std::make_unique<ThreadJob>(std::move(job));
}

} // namespace vunt
