/*
 * Hands pictures and sound from a calling thread to two worker threads through two queues guarded
 * by one mutex and one condition variable. Each write goes through push, which queues an item and
 * wakes the workers; run takes items off, encodes them outside the lock, then records the outcome
 * under it. The finish item travels behind the pictures, so it follows them by queue order and the
 * sound by an explicit wait.
 */
#include "device/sim/EncodingThread.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace sim {

namespace {

// Counts pictures queued and being encoded together: with 4 out, the next writeFrame sleeps until
// one has been encoded.
constexpr int kMaxPictures = 4;

} // namespace

EncodingThread::EncodingThread(std::unique_ptr<VideoEncoder> encoder)
    : encoder_(std::move(encoder)), width_(encoder_->width()), height_(encoder_->height()) {
    // Started in the body, once the mutex, queues and flags that run uses have been constructed.
    videoWorker_ = std::thread([this] { run(pictures_, false); });
    audioWorker_ = std::thread([this] { run(sound_, true); });
}

EncodingThread::~EncodingThread() {
    {
        // Set under the lock, so a worker that has just tested its wait condition cannot fall
        // asleep and miss the change.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    videoWorker_.join();
    audioWorker_.join();
    for (Item& item : pictures_)
        av_frame_free(&item.picture);
}

foundation::Status EncodingThread::push(Item item) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!status_) {
            // Gives back the slot writeFrame took, since no worker will see this picture to do it.
            if (item.kind == Item::Kind::Picture) --picturesOut_;
            av_frame_free(&item.picture);
            return status_;
        }
        (item.kind == Item::Kind::Audio ? sound_ : pictures_).push_back(std::move(item));
    }
    changed_.notify_all();
    return {};
}

foundation::Status EncodingThread::writeFrame(const AVFrame* picture) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !status_ || picturesOut_ < kMaxPictures; });
        if (!status_) return status_;
        // The slot is taken before cloning, so each later way out must return it: the failure
        // below, push when it refuses, or the worker after encoding.
        ++picturesOut_;
    }
    AVFrame* reference = av_frame_clone(picture);
    if (reference == nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        --picturesOut_;
        return foundation::Error{"video " + encoder_->path() + ": out of memory"};
    }
    ++frames_;
    return push(Item{Item::Kind::Picture, reference, {}});
}

foundation::Status EncodingThread::writeAudio(const float* samples, std::size_t count) {
    return push(Item{Item::Kind::Audio, nullptr, std::vector<float>(samples, samples + count)});
}

foundation::Status EncodingThread::finish() {
    if (foundation::Status s = push(Item{Item::Kind::Finish, nullptr, {}}); !s) return s;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return finished_ || !status_; });
    return status_;
}

// One worker: the pictures' (and the finish, once the sound is all encoded) or the sound's.
void EncodingThread::run(std::deque<Item>& queue, bool sound) {
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] {
                if (stopping_) return true;
                if (queue.empty()) return false;
                // The file is completed only after every block of sound queued before.
                return queue.front().kind != Item::Kind::Finish || (sound_.empty() && !soundBusy_);
            });
            if (queue.empty() || (stopping_ && !finished_ && queue.front().kind == Item::Kind::Finish))
                return; // stopping with nothing left, or abandoned before the finish
            item = std::move(queue.front());
            queue.pop_front();
            // Set under the same lock as the pop; otherwise the video worker could see an empty
            // sound queue and complete the file while the last block is still being encoded.
            if (sound) soundBusy_ = true;
        }
        foundation::Status s;
        switch (item.kind) {
        case Item::Kind::Picture:
            s = encoder_->writeFrame(item.picture);
            av_frame_free(&item.picture); // the encoder has its own reference, if any
            break;
        case Item::Kind::Audio:
            s = encoder_->writeAudio(item.samples.data(), item.samples.size());
            break;
        case Item::Kind::Finish:
            s = encoder_->finish();
            break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (sound) soundBusy_ = false;
            if (item.kind == Item::Kind::Picture) --picturesOut_;
            if (!s && status_) status_ = s;
            if (item.kind == Item::Kind::Finish) finished_ = true;
            // The item in hand was still encoded; emptying the queue makes the next pass of the
            // loop return.
            if (stopping_ && !finished_) {
                // Abandoned: what is left is not encoded.
                for (Item& rest : queue)
                    av_frame_free(&rest.picture);
                queue.clear();
            }
        }
        changed_.notify_all();
    }
}

} // namespace sim
