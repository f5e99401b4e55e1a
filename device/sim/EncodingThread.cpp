#include "device/sim/EncodingThread.h"

extern "C" {
#include <libavutil/frame.h>
}


namespace sim {

namespace {

constexpr int kMaxPictures = 4;

} // namespace

EncodingThread::EncodingThread(std::unique_ptr<VideoEncoder> encoder)
    : encoder_(std::move(encoder)), width_(encoder_->width()), height_(encoder_->height()) {
    worker_ = std::thread([this] { run(); });
}

EncodingThread::~EncodingThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    for (Item& item : queue_)
        av_frame_free(&item.picture);
}

audio::Status EncodingThread::push(Item item) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!status_) {
            if (item.kind == Item::Kind::Picture) --picturesOut_;
            av_frame_free(&item.picture);
            return status_;
        }
        queue_.push_back(std::move(item));
    }
    changed_.notify_all();
    return {};
}

audio::Status EncodingThread::writeFrame(const AVFrame* picture) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !status_ || picturesOut_ < kMaxPictures; });
        if (!status_) return status_;
        ++picturesOut_;
    }
    AVFrame* reference = av_frame_clone(picture);
    if (reference == nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        --picturesOut_;
        return audio::Error{"video " + encoder_->path() + ": out of memory"};
    }
    ++frames_;
    return push(Item{Item::Kind::Picture, reference, {}});
}

audio::Status EncodingThread::writeAudio(const float* samples, std::size_t count) {
    return push(Item{Item::Kind::Audio, nullptr, std::vector<float>(samples, samples + count)});
}

audio::Status EncodingThread::finish() {
    if (audio::Status s = push(Item{Item::Kind::Finish, nullptr, {}}); !s) return s;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return finished_ || !status_; });
    return status_;
}

void EncodingThread::run() {
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping with nothing left
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        audio::Status s;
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
            if (item.kind == Item::Kind::Picture) --picturesOut_;
            if (!s && status_) status_ = s;
            if (item.kind == Item::Kind::Finish) finished_ = true;
            if (stopping_ && !finished_) {
                // Abandoned: what is left is not encoded.
                for (Item& rest : queue_)
                    av_frame_free(&rest.picture);
                queue_.clear();
            }
        }
        changed_.notify_all();
    }
}

} // namespace sim
