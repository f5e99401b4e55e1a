#include "platform/audio/engine/BackgroundEncoder.h"

#include "platform/audio/engine/SampleHandOff.h"

#include <pthread.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audio {

namespace {
constexpr std::size_t kRingSamples = std::size_t{1} << 16; // about 1.5 s at 44.1 kHz
// The worker is woken once this much waits: live, a few times a second rather than ten (each
// wake-up is two context switches), and a quarter of the ring, so the main thread never waits
// for it.
constexpr std::size_t kChunk = std::size_t{1} << 14; // about 0.37 s
// More idle workers than recordings ever run at once would only hold memory.
constexpr std::size_t kMaxIdleWorkers = 2;
} // namespace

// A thread and its hand-off, serving one recording at a time.
//
// Between recordings the worker sleeps in the hand-off's pop(). The main thread gives it a writer
// and opens a stream; at the end it closes the stream and sleeps until the worker has encoded what
// was queued and come back for more. The writer and the error text are only touched by the side
// whose turn it is; the hand-off's lock orders the turns.
class EncoderWorker {
public:
    EncoderWorker() : handOff_(kRingSamples, kChunk), thread_([this] { run(); }) {}
    ~EncoderWorker() {
        handOff_.shutdown();
        thread_.join();
    }
    EncoderWorker(const EncoderWorker&) = delete;
    EncoderWorker& operator=(const EncoderWorker&) = delete;

    void begin(AacFileWriter* writer) {
        writer_ = writer;
        error_.clear();
        handOff_.open();
    }

    // Sleeps, without using the CPU, while the worker is a whole ring behind.
    void write(const float* samples, std::size_t n) { handOff_.push(samples, n); }

    // Waits for everything queued to be encoded; the first write failure, or "".
    std::string end() {
        handOff_.close();
        handOff_.awaitDrained();
        writer_ = nullptr;
        return error_;
    }

private:
    void run() {
        std::vector<float> chunk(kChunk);
        // The worker is woken once a chunk's worth waits, not for every tick's few hundred
        // samples: each wake encodes many frames.
        while (const std::size_t n = handOff_.pop(chunk.data(), chunk.size())) {
            if (error_.empty())
                if (foundation::Status s = writer_->write(chunk.data(), n); !s) error_ = s.error();
        }
    }

    SampleHandOff handOff_;
    AacFileWriter* writer_ = nullptr; // set between recordings, used while one runs
    std::string error_;               // written by the worker, read once the stream drained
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

foundation::Status BackgroundEncoder::finish() {
    if (finished_) return result_;
    finished_ = true;
    const std::string error = worker_->end();
    WorkerPool::pool().give(std::move(worker_));
    foundation::Status ending = writer_.finish();
    if (!error.empty())
        result_ = foundation::Error{error};
    else result_ = ending;
    return result_;
}

std::size_t BackgroundEncoder::idleWorkers() {
    WorkerPool& pool = WorkerPool::pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.idle.size();
}

} // namespace audio
