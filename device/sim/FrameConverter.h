// Keeps a recording's picture in the encoder's colour format (yuv420p) up to date with the
// renderer's frame, converting only what the renders since the last update changed.
//
// The screen mostly stands still between frames (bars move, the clock and the labels do not), and
// converting a whole 640 × 1136 frame costs more than drawing what changed. The picture is a
// reference-counted FFmpeg frame the encoder is given references to, so a picture the encoder
// still holds is never changed: the next one goes into an earlier picture the encoder has let go
// of, which is first brought up to date by copying in what changed since it was current (the
// last few updates' rectangles are remembered for that), or wholly when it is too old.
//
// libswscale converts each changed rectangle, widened to a multiple of 32 pixels from an even
// column and rounded out to even rows, with a conversion made for that width: converted so, the
// pixels are exactly those of a whole-frame conversion (narrower or odd-placed pieces are not, as
// its vector code works on whole blocks).
#pragma once

#include "device/render/Renderer.h"
#include "platform/foundation/Expected.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace sim {

class FrameConverter {
public:
    // `width` × `height` is the encoded size (even); frames may be larger (the last column or
    // row of an odd size is dropped).
    static foundation::Expected<std::unique_ptr<FrameConverter>> create(int width, int height);
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Brings the picture up to date with the renderer's frame, converting what the renders since
    // the last update changed (Renderer::damageSince), or the whole frame the first time, when
    // `whole` is set and when the renderer no longer remembers that far back.
    foundation::Status update(const render::Renderer& frame, bool whole = false);
    // The current picture; hand the encoder a reference of its own (av_frame_ref).
    [[nodiscard]] const AVFrame* picture() const { return current_.frame; }
    // Pixels converted by the last update (for the tests).
    [[nodiscard]] long long pixelsConverted() const { return pixelsConverted_; }

private:
    struct Picture {
        AVFrame* frame = nullptr;
        std::uint64_t version = 0; // the update it shows; 0: nothing yet
    };
    FrameConverter(int width, int height) : width_(width), height_(height) {}
    foundation::Status writablePicture(bool whole);
    SwsContext* conversionFor(int width);
    std::vector<render::PixelRect> rectanglesOf(const std::vector<render::PixelRect>& damage) const;

    int width_, height_;
    std::vector<SwsContext*> conversions_; // by width / 32; the last is the whole width
    Picture current_;                     // the newest picture
    std::vector<Picture> spares_;         // earlier ones, reused once the encoder lets go
    // What each of the last updates converted, oldest first.
    std::deque<std::pair<std::uint64_t, std::vector<render::PixelRect>>> history_;
    std::uint64_t version_ = 0;
    const render::Renderer* from_ = nullptr; // the renderer converted from, and after which render
    std::uint64_t fromRender_ = 0;
    long long pixelsConverted_ = 0;
};

} // namespace sim
