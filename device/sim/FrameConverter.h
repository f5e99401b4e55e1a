// Keeps a recording's picture in the encoder's colour format (yuv420p) up to date with the
// renderer's frame, converting only the rows the last render changed.
//
// The screen mostly stands still between frames (bars move, the clock and the labels do not), and
// converting a whole 640 × 1136 frame costs more than drawing what changed. The picture is a
// reference-counted FFmpeg frame the encoder is given references to; when the encoder still holds
// the current one, the next picture starts as a copy of it in a buffer the encoder has let go of,
// so a picture is never changed under the encoder. libswscale converts the changed rows (whole
// rows, in pairs for the shared chroma), exactly as it converts them in a whole frame.
#pragma once

#include "device/render/Renderer.h"
#include "platform/audio/engine/Expected.h"

#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace sim {

class FrameConverter {
public:
    // `width` × `height` is the encoded size (even); frames may be larger (the last column or
    // row of an odd size is dropped).
    static audio::Expected<std::unique_ptr<FrameConverter>> create(int width, int height);
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Brings the picture up to date with the renderer's frame after one more render (its damage),
    // or converts the whole frame the first time and when `whole` is set.
    audio::Status update(const render::Renderer& frame, bool whole = false);
    // The current picture; hand the encoder a reference of its own (av_frame_ref).
    [[nodiscard]] const AVFrame* picture() const { return current_; }
    // Rows converted by the last update (for the tests and the benchmark's curiosity).
    [[nodiscard]] int rowsConverted() const { return rowsConverted_; }

private:
    FrameConverter(int width, int height) : width_(width), height_(height) {}
    audio::Status writablePicture();

    int width_, height_;
    SwsContext* sws_ = nullptr;
    AVFrame* current_ = nullptr;           // the newest picture
    std::vector<AVFrame*> spares_;         // earlier pictures, reused once the encoder lets go
    const render::Renderer* from_ = nullptr; // the renderer converted from, and after which render
    std::uint64_t fromRender_ = 0;
    int rowsConverted_ = 0;
};

} // namespace sim
