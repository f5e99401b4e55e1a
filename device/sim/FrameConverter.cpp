#include "device/sim/FrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/media/FfmpegSupport.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace sim {

using foundation::Error;
using foundation::Status;

namespace {

constexpr int kBlock = 32;               // converted widths are multiples of this
constexpr std::size_t kMostSpares = 16;  // pictures kept for reuse
constexpr std::size_t kHistory = 16;     // updates remembered

SwsContext* makeConversion(int width, int height) {
    SwsContext* sws = sws_alloc_context();
    if (sws == nullptr) return nullptr;
    av_opt_set_int(sws, "srcw", width, 0);
    av_opt_set_int(sws, "srch", height, 0);
    av_opt_set_int(sws, "src_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set_int(sws, "dstw", width, 0);
    av_opt_set_int(sws, "dsth", height, 0);
    av_opt_set_int(sws, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(sws, "sws_flags", SWS_POINT, 0);
    // On this thread alone: waking other threads for the few changed pixels of most frames
    // costs more than it saves.
    av_opt_set_int(sws, "threads", 1, 0);
    if (sws_init_context(sws, nullptr, nullptr) < 0) {
        sws_freeContext(sws);
        return nullptr;
    }
    return sws;
}

// Copies a rectangle (even place and size) of every plane.
void copyRect(AVFrame* to, const AVFrame* from, const render::PixelRect& r) {
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const int x = r.x >> shift, bytes = r.width >> shift;
        for (int y = r.y >> shift; y < (r.y + r.height) >> shift; ++y)
            std::memcpy(to->data[plane] + std::ptrdiff_t(y) * to->linesize[plane] + x,
                        from->data[plane] + std::ptrdiff_t(y) * from->linesize[plane] + x,
                        std::size_t(bytes));
    }
}

} // namespace

foundation::Expected<std::unique_ptr<FrameConverter>> FrameConverter::create(int width,
                                                                             int height) {
    std::unique_ptr<FrameConverter> c(new FrameConverter(width, height));
    c->conversions_.assign(std::size_t(width / kBlock) + 1, nullptr);
    if (c->conversionFor(width) == nullptr) return Error{"cannot set up the colour conversion"};
    return c;
}

FrameConverter::~FrameConverter() {
    av_frame_free(&current_.frame);
    for (Picture& p : spares_)
        av_frame_free(&p.frame);
    for (SwsContext* sws : conversions_)
        sws_freeContext(sws);
}

// A conversion of `width` pixels a row (a multiple of kBlock, or the whole width), made once.
SwsContext* FrameConverter::conversionFor(int width) {
    const std::size_t slot = width == width_ ? conversions_.size() - 1 : std::size_t(width / kBlock);
    if (conversions_[slot] == nullptr) conversions_[slot] = makeConversion(width, height_);
    return conversions_[slot];
}

// The damage as rectangles libswscale converts exactly: from an even column, a multiple of
// kBlock wide (or the whole width), over even rows.
std::vector<render::PixelRect>
FrameConverter::rectanglesOf(const std::vector<render::PixelRect>& damage) const {
    std::vector<render::PixelRect> out;
    for (const render::PixelRect& d : damage) {
        const int y0 = std::clamp(d.y, 0, height_) & ~1;
        const int y1 = std::min(height_, (std::clamp(d.y + d.height, 0, height_) + 1) & ~1);
        int x0 = std::clamp(d.x, 0, width_) & ~1;
        const int x1 = std::clamp(d.x + d.width, 0, width_);
        if (y1 <= y0 || x1 <= x0) continue;
        int w = (x1 - x0 + kBlock - 1) / kBlock * kBlock;
        if (w >= width_) {
            x0 = 0;
            w = width_;
        } else if (x0 + w > width_) {
            x0 = (width_ - w) & ~1;
        }
        out.push_back({x0, y0, w, y1 - y0});
    }
    return out;
}

// Makes `current_` a picture nobody else holds that shows the newest update (unless `whole`,
// when all of it is converted anyway).
Status FrameConverter::writablePicture(bool whole) {
    if (current_.frame != nullptr && av_frame_is_writable(current_.frame)) return {};
    Picture next;
    for (auto it = spares_.begin(); it != spares_.end(); ++it)
        if (av_frame_is_writable(it->frame)) {
            next = *it;
            spares_.erase(it);
            break;
        }
    if (next.frame == nullptr) {
        next.frame = av_frame_alloc();
        if (next.frame == nullptr) return Error{"out of memory"};
        next.frame->format = AV_PIX_FMT_YUV420P;
        next.frame->width = width_;
        next.frame->height = height_;
        if (av_frame_get_buffer(next.frame, 0) < 0) {
            av_frame_free(&next.frame);
            return Error{"out of memory"};
        }
    }
    if (current_.frame != nullptr && !whole) {
        // What changed since the picture was current, if every update since is remembered;
        // else all of it.
        const bool remembered = next.version > 0 && !history_.empty() &&
                                history_.front().first <= next.version + 1;
        if (remembered) {
            for (const auto& [version, rects] : history_)
                if (version > next.version)
                    for (const render::PixelRect& r : rects)
                        copyRect(next.frame, current_.frame, r);
        } else if (int rc = av_frame_copy(next.frame, current_.frame); rc < 0) {
            spares_.push_back(next);
            return Error{"cannot copy a picture: " + media::ffmpeg::errorText(rc)};
        }
    }
    if (current_.frame != nullptr) spares_.push_back(current_);
    // Pictures the encoder keeps for long are let go of rather than piling up.
    while (spares_.size() > kMostSpares) {
        av_frame_free(&spares_.front().frame);
        spares_.erase(spares_.begin());
    }
    current_ = next;
    return {};
}

Status FrameConverter::update(const render::Renderer& frame, bool whole) {
    if (frame.pixels() == nullptr) return Error{"no frame has been drawn"};
    if (frame.pixelWidth() < width_ || frame.pixelHeight() < height_)
        return Error{"the screen changed size during the recording"};
    // What changed since the last update, however many renders ago (the window and snapshots
    // render too); too far back, or another renderer: all of it.
    std::optional<std::vector<render::PixelRect>> changed;
    if (!whole && current_.frame != nullptr && from_ == &frame)
        changed = frame.damageSince(fromRender_);
    whole = !changed;
    from_ = &frame;
    fromRender_ = frame.renderCount();

    std::vector<render::PixelRect> rects =
        whole ? std::vector<render::PixelRect>{{0, 0, width_, height_}} : rectanglesOf(*changed);
    pixelsConverted_ = 0;
    if (rects.empty()) return {}; // the screen did not change: the picture stands
    if (Status s = writablePicture(whole); !s) return s;

    // Each rectangle is converted as a frame of its own whose first pixel is the rectangle's:
    // libswscale then converts every pixel exactly as in a whole frame. (Its slice calls, asked
    // for rows further down, write them at the wrong place in FFmpeg 5.1.)
    const std::uint8_t* const pixels = frame.pixels();
    const int stride = frame.stride();
    AVFrame* to = current_.frame;
    int rc = 0;
    for (const render::PixelRect& r : rects) {
        SwsContext* sws = conversionFor(r.width);
        if (sws == nullptr) {
            rc = AVERROR(ENOMEM);
            break;
        }
        const std::uint8_t* src[4] = {pixels + std::ptrdiff_t(r.y) * stride + std::ptrdiff_t(r.x) * 4,
                                      nullptr, nullptr, nullptr};
        const int srcStride[4] = {stride, 0, 0, 0};
        std::uint8_t* dst[4] = {
            to->data[0] + std::ptrdiff_t(r.y) * to->linesize[0] + r.x,
            to->data[1] + std::ptrdiff_t(r.y / 2) * to->linesize[1] + r.x / 2,
            to->data[2] + std::ptrdiff_t(r.y / 2) * to->linesize[2] + r.x / 2, nullptr};
        rc = sws_scale(sws, src, srcStride, 0, r.height, dst, to->linesize);
        if (rc < 0) break;
        pixelsConverted_ += (long long)r.width * r.height;
    }
    if (rc < 0) {
        // What the pictures hold is unknown: the next update converts whole, and no earlier
        // picture is brought up to date from this one.
        from_ = nullptr;
        history_.clear();
        for (Picture& p : spares_)
            p.version = 0;
        return Error{"cannot convert a frame: " + media::ffmpeg::errorText(rc)};
    }
    ++version_;
    current_.version = version_;
    if (whole) history_.clear(); // earlier pictures are brought up to date wholly
    history_.emplace_back(version_, std::move(rects));
    while (history_.size() > kHistory)
        history_.pop_front();
    return {};
}

} // namespace sim
