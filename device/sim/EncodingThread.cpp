#include "device/sim/EncodingThread.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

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
    for (AVFrame*& f : freePictures_)
        av_frame_free(&f);
}

audio::Status EncodingThread::push(Item item) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!status_) {
            av_frame_free(&item.picture);
            return status_;
        }
        queue_.push_back(std::move(item));
    }
    changed_.notify_all();
    return {};
}

audio::Status EncodingThread::writeFrame(const std::uint8_t* pixels, int stride) {
    AVFrame* picture = nullptr;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !status_ || picturesOut_ < kMaxPictures; });
        if (!status_) return status_;
        if (!freePictures_.empty()) {
            picture = freePictures_.back();
            freePictures_.pop_back();
        }
        ++picturesOut_;
    }
    if (picture == nullptr) picture = encoder_->allocatePicture();
    if (picture == nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        --picturesOut_;
        return audio::Error{"video " + encoder_->path() + ": out of memory"};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::memcpy(picture->data[0] + static_cast<std::ptrdiff_t>(y) * picture->linesize[0],
                    pixels + static_cast<std::ptrdiff_t>(y) * stride, rowBytes);
    ++frames_;
    return push(Item{Item::Kind::Picture, picture, {}});
}

audio::Status EncodingThread::repeatFrame() {
    ++frames_;
    return push(Item{Item::Kind::Repeat, nullptr, {}});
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
            break;
        case Item::Kind::Repeat:
            s = encoder_->repeatFrame();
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
            if (item.picture) {
                freePictures_.push_back(item.picture);
                --picturesOut_;
            }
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
