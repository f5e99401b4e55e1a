#include "device/sim/FrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/audio/engine/FfmpegSupport.h"

#include <algorithm>
#include <utility>

namespace sim {

using audio::Error;
using audio::Status;

namespace {

constexpr std::size_t kMostSpares = 16;

} // namespace

namespace {

SwsContext* makeConversion(int width, int height, unsigned threads) {
    SwsContext* sws = sws_alloc_context();
    if (sws == nullptr) return nullptr;
    av_opt_set_int(sws, "srcw", width, 0);
    av_opt_set_int(sws, "srch", height, 0);
    av_opt_set_int(sws, "src_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set_int(sws, "dstw", width, 0);
    av_opt_set_int(sws, "dsth", height, 0);
    av_opt_set_int(sws, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(sws, "sws_flags", SWS_POINT, 0);
    av_opt_set_int(sws, "threads", threads, 0);
    if (sws_init_context(sws, nullptr, nullptr) < 0) {
        sws_freeContext(sws);
        return nullptr;
    }
    return sws;
}

} // namespace

audio::Expected<std::unique_ptr<FrameConverter>> FrameConverter::create(int width, int height) {
    std::unique_ptr<FrameConverter> c(new FrameConverter(width, height));
    // On this thread alone: waking other threads for the few changed rows of most frames costs
    // more than it saves.
    c->sws_ = makeConversion(width, height, 1);
    if (c->sws_ == nullptr) return Error{"cannot set up the colour conversion"};
    return c;
}

FrameConverter::~FrameConverter() {
    av_frame_free(&current_);
    for (AVFrame*& f : spares_)
        av_frame_free(&f);
    sws_freeContext(sws_);
}

// Makes `current_` a picture nobody else holds, starting as a copy of the newest one.
Status FrameConverter::writablePicture() {
    if (current_ != nullptr && av_frame_is_writable(current_)) return {};
    AVFrame* next = nullptr;
    for (auto it = spares_.begin(); it != spares_.end(); ++it)
        if (av_frame_is_writable(*it)) {
            next = *it;
            spares_.erase(it);
            break;
        }
    if (next == nullptr) {
        next = av_frame_alloc();
        if (next == nullptr) return Error{"out of memory"};
        next->format = AV_PIX_FMT_YUV420P;
        next->width = width_;
        next->height = height_;
        if (av_frame_get_buffer(next, 0) < 0) {
            av_frame_free(&next);
            return Error{"out of memory"};
        }
    }
    if (current_ != nullptr) {
        if (int rc = av_frame_copy(next, current_); rc < 0) {
            spares_.push_back(next);
            return Error{"cannot copy a picture: " + audio::ffmpeg::errorText(rc)};
        }
        spares_.push_back(current_);
        // Pictures the encoder keeps for long are let go of rather than piling up.
        while (spares_.size() > kMostSpares) {
            av_frame_free(&spares_.front());
            spares_.erase(spares_.begin());
        }
    }
    current_ = next;
    return {};
}

Status FrameConverter::update(const render::Renderer& frame, bool whole) {
    if (frame.pixels() == nullptr) return Error{"no frame has been drawn"};
    if (frame.pixelWidth() < width_ || frame.pixelHeight() < height_)
        return Error{"the screen changed size during the recording"};
    whole = whole || current_ == nullptr || from_ != &frame ||
            fromRender_ + 1 != frame.renderCount();
    from_ = &frame;
    fromRender_ = frame.renderCount();

    // The rows to convert, [first, end), rounded out to whole rows of chroma.
    std::vector<std::pair<int, int>> rows;
    if (whole) {
        rows.emplace_back(0, height_);
    } else {
        const int a = 2; // rows of chroma are shared by two rows of luma
        for (const render::PixelRect& r : frame.damage()) {
            const int first = std::clamp(r.y, 0, height_) / a * a;
            const int end = std::min(height_, (std::clamp(r.y + r.height, 0, height_) + a - 1) / a * a);
            if (end > first) rows.emplace_back(first, end);
        }
        std::sort(rows.begin(), rows.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& r : rows)
            if (!merged.empty() && r.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, r.second);
            else
                merged.push_back(r);
        rows = std::move(merged);
    }
    rowsConverted_ = 0;
    if (rows.empty()) return {}; // the screen did not change: the picture stands
    if (Status s = writablePicture(); !s) return s;

    // Each run of rows is converted as a frame of its own, its first row the picture's row
    // `first`: libswscale then converts every row exactly as in a whole frame. (Its slice calls,
    // asked for rows further down, write them at the wrong place in FFmpeg 5.1.)
    const std::uint8_t* const pixels = frame.pixels();
    const int stride = frame.stride();
    int rc = 0;
    for (const auto& [first, end] : rows) {
        const std::uint8_t* from[4] = {pixels + std::ptrdiff_t(first) * stride, nullptr, nullptr,
                                       nullptr};
        const int fromStride[4] = {stride, 0, 0, 0};
        std::uint8_t* to[4] = {current_->data[0] + std::ptrdiff_t(first) * current_->linesize[0],
                               current_->data[1] + std::ptrdiff_t(first / 2) * current_->linesize[1],
                               current_->data[2] + std::ptrdiff_t(first / 2) * current_->linesize[2],
                               nullptr};
        rc = sws_scale(sws_, from, fromStride, 0, end - first, to, current_->linesize);
        if (rc < 0) break;
        rowsConverted_ += end - first;
    }
    if (rc < 0) {
        // What the picture holds is unknown: the next update converts it whole.
        from_ = nullptr;
        return Error{"cannot convert a frame: " + audio::ffmpeg::errorText(rc)};
    }
    return {};
}

} // namespace sim
