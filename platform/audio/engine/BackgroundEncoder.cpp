#include "platform/audio/engine/BackgroundEncoder.h"

#include "platform/audio/engine/SpscRing.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audio {

namespace {
constexpr std::size_t kRingSamples = std::size_t{1} << 16; // about 1.5 s at 44.1 kHz
constexpr std::size_t kChunk = 4096;
// More idle workers than recordings ever run at once would only hold memory.
constexpr std::size_t kMaxIdleWorkers = 2;
} // namespace

// A thread and its ring, serving one recording at a time.
//
// Between recordings the worker sleeps on `signal_`. The main thread gives it a writer while it
// is idle, then marks it running; at the end it marks it closing and waits until the worker has
// encoded what the ring holds and marked itself idle again. The ring carries the samples; the
// writer and the error text are only touched by the side whose turn it is.
class EncoderWorker {
public:
    EncoderWorker() : ring_(kRingSamples), thread_([this] { run(); }) {}
    ~EncoderWorker() {
        quit_.store(true, std::memory_order_release);
        wake();
        thread_.join();
    }
    EncoderWorker(const EncoderWorker&) = delete;
    EncoderWorker& operator=(const EncoderWorker&) = delete;

    void begin(AacFileWriter* writer) {
        writer_ = writer;
        error_.clear();
        phase_.store(kRunning, std::memory_order_release);
        wake();
    }

    void write(const float* samples, std::size_t n) {
        while (n > 0) {
            const std::size_t pushed = ring_.push(samples, n);
            samples += pushed;
            n -= pushed;
            // The worker is woken once a chunk's worth waits (about 0.09 s of sound), not for
            // every tick's few hundred samples: a few wakes a second, each encoding several frames.
            if (n > 0 || ring_.size() >= kChunk) wake();
            if (n > 0) std::this_thread::yield(); // a whole ring behind: let it catch up
        }
    }

    // Waits for everything queued to be encoded; the first write failure, or "".
    std::string end() {
        phase_.store(kClosing, std::memory_order_release);
        wake();
        for (int p = kClosing; p != kIdle; p = phase_.load(std::memory_order_acquire))
            phase_.wait(p, std::memory_order_acquire);
        writer_ = nullptr;
        return error_;
    }

private:
    enum : int { kIdle, kRunning, kClosing };

    void wake() {
        signal_.fetch_add(1, std::memory_order_release);
        signal_.notify_one();
    }

    void run() {
        std::vector<float> chunk(kChunk);
        for (;;) {
            // Read the signal before looking at the state, so a change after the look wakes the
            // wait.
            const std::uint32_t seen = signal_.load(std::memory_order_acquire);
            if (quit_.load(std::memory_order_acquire)) return;
            const int phase = phase_.load(std::memory_order_acquire);
            if (phase != kIdle) {
                if (const std::size_t n = ring_.pop(chunk.data(), chunk.size()); n > 0) {
                    if (error_.empty())
                        if (Status s = writer_->write(chunk.data(), n); !s) error_ = s.error();
                    continue;
                }
                if (phase == kClosing) {
                    phase_.store(kIdle, std::memory_order_release);
                    phase_.notify_all();
                    continue;
                }
            }
            signal_.wait(seen, std::memory_order_acquire);
        }
    }

    SpscRing<float> ring_;
    std::atomic<std::uint32_t> signal_{0}; // bumped at every change the worker must look at
    std::atomic<int> phase_{kIdle};
    std::atomic<bool> quit_{false};
    AacFileWriter* writer_ = nullptr; // set while idle, used while running and closing
    std::string error_;               // written by the worker, read once it is idle
    std::thread thread_;
};

namespace {

struct WorkerPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<EncoderWorker>> idle;

    WorkerPool() {
        // A forked child has none of the parent's threads: it must not take their workers.
        pthread_atfork(nullptr, nullptr, [] {
            for (auto& worker : pool().idle)
                (void)worker.release();
            pool().idle.clear();
        });
    }

    // Never destroyed: a recorder the program still holds at exit gives its worker back after
    // every static object is gone (the idle threads end with the process).
    static WorkerPool& pool() {
        static auto* instance = new WorkerPool;
        return *instance;
    }

    std::unique_ptr<EncoderWorker> take() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!idle.empty()) {
                std::unique_ptr<EncoderWorker> worker = std::move(idle.back());
                idle.pop_back();
                return worker;
            }
        }
        return std::make_unique<EncoderWorker>();
    }

    void give(std::unique_ptr<EncoderWorker> worker) {
        std::lock_guard<std::mutex> lock(mutex);
        if (idle.size() < kMaxIdleWorkers) idle.push_back(std::move(worker));
        // else the worker's thread ends here
    }
};

} // namespace

BackgroundEncoder::BackgroundEncoder(AacFileWriter writer)
    : writer_(std::move(writer)), worker_(WorkerPool::pool().take()) {
    worker_->begin(&writer_);
}

BackgroundEncoder::~BackgroundEncoder() { (void)finish(); } // nobody left to tell of a failure

void BackgroundEncoder::write(const float* samples, std::size_t n) {
    worker_->write(samples, n);
}

Status BackgroundEncoder::finish() {
    if (finished_) return result_;
    finished_ = true;
    const std::string error = worker_->end();
    WorkerPool::pool().give(std::move(worker_));
    Status ending = writer_.finish();
    if (!error.empty()) result_ = Error{error};
    else result_ = ending;
    return result_;
}

std::size_t BackgroundEncoder::idleWorkers() {
    WorkerPool& pool = WorkerPool::pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.idle.size();
}

} // namespace audio
