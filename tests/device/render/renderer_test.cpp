#include "device/render/Renderer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <numbers>
#include <string>
#include <sys/stat.h>
#include <vector>

using render::Node;
using render::Renderer;
using render::Rgba;
using render::Scene;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTolerance = 0.02;

// The pixel under a point, read straight from the frame (premultiplied; the frames here are opaque
// unless a test says otherwise).
Rgba rawPixel(const Renderer& r, double scale, CGPoint p) {
    const int x = int(std::floor(p.x * scale)), y = int(std::floor(p.y * scale));
    std::uint32_t v;
    std::memcpy(&v, r.pixels() + std::ptrdiff_t(y) * r.stride() + std::ptrdiff_t(x) * 4, 4);
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0,
            (v >> 24) / 255.0};
}

Rgba over(Rgba top, double alpha, Rgba bottom) {
    const double a = top.a * alpha;
    return {top.r * a + bottom.r * (1 - a), top.g * a + bottom.g * (1 - a),
            top.b * a + bottom.b * (1 - a), 1};
}

void expectColour(const Renderer& r, double scale, CGPoint p, Rgba expected,
                  const std::string& what) {
    const Rgba got = rawPixel(r, scale, p);
    EXPECT_NEAR(got.r, expected.r, kTolerance) << what << " at " << p;
    EXPECT_NEAR(got.g, expected.g, kTolerance) << what << " at " << p;
    EXPECT_NEAR(got.b, expected.b, kTolerance) << what << " at " << p;
    EXPECT_NEAR(got.a, expected.a, kTolerance) << what << " at " << p;
}

Node box(CGRect frame, Rgba colour) {
    Node n;
    n.frame = frame;
    n.background = colour;
    return n;
}

Scene sceneOf(std::vector<Node> roots, Rgba wallpaper, CGSize size = {200, 200}, double scale = 2) {
    Scene s;
    s.wallpaper.colour = wallpaper;
    s.roots = std::move(roots);
    s.size = size;
    s.scale = scale;
    return s;
}

std::vector<std::uint8_t> frameBytes(const Renderer& r) {
    return {r.pixels(), r.pixels() + std::size_t(r.stride()) * r.pixelHeight()};
}

// Where two frames of the same size differ: empty when they are the same, else the first pixel
// that differs, how many do, and by how much at most.
std::string frameDifference(const Renderer& a, const Renderer& b) {
    int count = 0, largest = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth() * 4; ++x) {
            const int d = std::abs(int(a.pixels()[y * a.stride() + x]) -
                                   int(b.pixels()[y * b.stride() + x]));
            if (d == 0) continue;
            if (count++ == 0) firstX = x / 4, firstY = y;
            largest = std::max(largest, d);
        }
    if (count == 0) return "";
    return std::to_string(count) + " bytes differ (by up to " + std::to_string(largest) +
           "), the first at pixel " + std::to_string(firstX) + "," + std::to_string(firstY);
}

// A folder of the test's own, removed at the end.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = testing::TempDir() + "render_test_XXXXXX";
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Vertical bands of green, red, blue and yellow, each 10 × 20 pixels.
void writeBandsPng(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
    cairo_t* cr = cairo_create(s);
    const Rgba bands[] = {{0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        cairo_rectangle(cr, i * 10, 0, 10, 20);
        cairo_set_source_rgb(cr, bands[i].r, bands[i].g, bands[i].b);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

// Cairo's and fontconfig's font caches are freed after the last test, so that a leak checker sees
// only what the renderer itself might leak.
class ReleaseProcessCaches : public testing::Environment {
    void TearDown() override { render::releaseProcessCaches(); }
};
[[maybe_unused]] testing::Environment* const kReleaseProcessCaches =
    testing::AddGlobalTestEnvironment(new ReleaseProcessCaches);

const Rgba kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1};
const Rgba kWhite{1, 1, 1, 1}, kSky{0.2, 0.4, 0.6, 1};

} // namespace

// A rotated, rounded, half-transparent view, a layer tilted about x, nested alphas, and two
// degenerate layers that must draw nothing without stopping the nodes after them.
TEST(Renderer, TransformedTranslucentShapesLandWhereTheGeometrySays) {
    const double th = kPi / 6, c = std::cos(th), s = std::sin(th);
    Node rotated = box(CGRectMake(20, 20, 80, 40), kRed); // centre (60, 40)
    rotated.alpha = 0.5;
    rotated.cornerRadius = 10;
    rotated.transform = CGAffineTransformMakeRotation(th);
    // Local coordinates about the centre, turned clockwise by th, to the screen.
    auto onRotated = [&](double x, double y) {
        return CGPointMake(60 + x * c - y * s, 40 + x * s + y * c);
    };

    Node squashed = box(CGRectMake(100, 20, 40, 40), {0, 0, 0, 1});
    squashed.layerTransform = CATransform3DMakeScale(1, 0, 1); // singular
    Node edgeOn = box(CGRectMake(100, 20, 40, 40), {0, 0, 0, 1});
    edgeOn.layerTransform = CATransform3DMakeRotation(kPi / 2, 1, 0, 0);

    Node tilted = box(CGRectMake(120, 100, 60, 80), kGreen);             // centre (150, 140)
    tilted.layerTransform = CATransform3DMakeRotation(kPi / 3, 1, 0, 0); // 80 tall shows as 40

    Node parent;
    parent.frame = CGRectMake(20, 120, 60, 60);
    parent.alpha = 0.5;
    Node child = box(CGRectMake(0, 0, 60, 60), kRed);
    child.alpha = 0.5;
    parent.children.push_back(child);

    Renderer r;
    ASSERT_TRUE(r.render(sceneOf({rotated, squashed, edgeOn, tilted, parent}, kSky)).ok());
    ASSERT_EQ(r.pixelWidth(), 400);
    ASSERT_EQ(r.pixelHeight(), 400);

    const Rgba halfRed = over(kRed, 0.5, kSky);
    struct Sample {
        const char* what;
        CGPoint p;
        Rgba expected;
    };
    const Sample samples[] = {
        {"rotated: centre blends half red over the wallpaper", onRotated(0, 0), halfRed},
        {"rotated: inside, beyond the unrotated frame", onRotated(37, 5), halfRed},
        {"rotated: inside a rounded corner's arc", onRotated(-33, -13), halfRed},
        {"rotated: cut off by a rounded corner", onRotated(39, 19), kSky},
        {"rotated: outside, inside the unrotated frame", {95, 25}, kSky},
        {"degenerate layers draw nothing", {120, 40}, kSky},
        {"tilted: inside the squashed height", {150, 124}, kGreen},
        {"tilted: full width kept", {123, 140}, kGreen},
        {"tilted: above the squashed height", {150, 116}, kSky},
        {"tilted: below the squashed height", {150, 164}, kSky},
        {"nested alpha 0.5 × 0.5", {50, 150}, over(kRed, 0.25, kSky)},
    };
    for (const Sample& k : samples)
        expectColour(r, 2, k.p, k.expected, k.what);
    // The point 37 across is outside the frame as set.
    EXPECT_FALSE(CGRectContainsPoint(rotated.frame, onRotated(37, 5)));
}

TEST(Renderer, ClipsChildrenToRoundedBoundsOnlyWhenAsked) {
    struct Case {
        bool clips;
        double radius;
        CGPoint p;
        Rgba expected;
    };
    // The parent spans 20..80; its child spans 60..120 on screen in both directions.
    const Case cases[] =
        {
            {true, 0, {70, 70}, kBlue},    {true, 0, {110, 110}, kSky},
            {false, 0, {110, 110}, kBlue}, {true, 20, {70, 70}, kBlue},
            {true, 20, {78, 78}, kSky}, // beyond the rounded corner (centre 60,60, radius 20)
            {false, 20, {78, 78}, kBlue},
        };
    for (const Case& k : cases) {
        Node parent;
        parent.frame = CGRectMake(20, 20, 60, 60);
        parent.clipsToBounds = k.clips;
        parent.cornerRadius = k.radius;
        parent.children.push_back(box(CGRectMake(40, 40, 60, 60), kBlue));
        Renderer r;
        ASSERT_TRUE(r.render(sceneOf({parent}, kSky)).ok());
        expectColour(r, 2, k.p, k.expected,
                     std::string(k.clips ? "clipped" : "unclipped") + " radius " +
                         std::to_string(k.radius));
    }
}

TEST(Renderer, HiddenAndFullyTransparentNodesDrawNothing) {
    Renderer plain;
    ASSERT_TRUE(plain.render(sceneOf({}, kSky)).ok());

    Node hidden = box(CGRectMake(10, 10, 100, 100), kRed);
    hidden.hidden = true;
    hidden.children.push_back(box(CGRectMake(0, 0, 50, 50), kGreen));
    Node transparent = box(CGRectMake(50, 50, 100, 100), kRed);
    transparent.alpha = 0;
    transparent.children.push_back(box(CGRectMake(0, 0, 50, 50), kGreen));
    Renderer r;
    ASSERT_TRUE(r.render(sceneOf({hidden, transparent}, kSky)).ok());
    EXPECT_EQ(frameBytes(r), frameBytes(plain));
}

TEST(Renderer, CornerRadiusIsSquareWhenNotPositiveAndClampedWhenTooLarge) {
    struct Case {
        double radius;
        CGPoint local; // in the 80 × 40 box
        bool filled;
    };
    const Case cases[] = {
        {-5, {1, 1}, true},    {0, {1, 1}, true},      {10, {1, 1}, false},
        {10, {40, 1}, true},   {1000, {3, 5}, false},  {1000, {40, 1}, true},
        {1000, {1, 20}, true}, {1000, {40, 20}, true}, {1000, {77, 35}, false},
    };
    for (const Case& k : cases) {
        Node n = box(CGRectMake(20, 20, 80, 40), kBlue);
        n.cornerRadius = k.radius;
        Renderer r;
        ASSERT_TRUE(r.render(sceneOf({n}, kWhite)).ok());
        expectColour(r, 2, {20 + k.local.x, 20 + k.local.y}, k.filled ? kBlue : kWhite,
                     "radius " + std::to_string(k.radius));
    }

    // An over-large radius draws exactly the capsule of half the shorter side.
    Node capsule = box(CGRectMake(20, 20, 80, 40), kBlue);
    capsule.cornerRadius = 20;
    Node huge = capsule;
    huge.cornerRadius = 1000;
    Renderer a, b;
    ASSERT_TRUE(a.render(sceneOf({capsule}, kWhite)).ok());
    ASSERT_TRUE(b.render(sceneOf({huge}, kWhite)).ok());
    EXPECT_EQ(frameBytes(a), frameBytes(b));
}

namespace {
struct Ink {
    int inside = 0, outside = 0;
    double meanX = 0; // in points
};
// Dark pixels of a frame drawn black on white, inside and outside a rectangle in points.
Ink inkOf(const Renderer& r, double scale, CGRect rect) {
    Ink ink;
    double sumX = 0;
    for (int y = 0; y < r.pixelHeight(); ++y)
        for (int x = 0; x < r.pixelWidth(); ++x) {
            const Rgba p = rawPixel(r, 1, {double(x), double(y)});
            const CGPoint pt{(x + 0.5) / scale, (y + 0.5) / scale};
            if (CGRectContainsPoint(rect, pt)) {
                if (p.r < 0.5) {
                    ++ink.inside;
                    sumX += pt.x;
                }
            } else if (p.r != 1 || p.g != 1 || p.b != 1) {
                ++ink.outside;
            }
        }
    ink.meanX = ink.inside ? sumX / ink.inside : 0;
    return ink;
}
} // namespace

TEST(Renderer, LabelTextInksItsRectAndNothingOutside) {
    const CGRect rect = CGRectMake(20, 20, 120, 30);
    auto label = [&](std::string text, render::TextAlignment alignment) {
        Node n;
        n.frame = rect;
        n.text = render::Text{std::move(text), 18, {0, 0, 0, 1}, alignment, false};
        Renderer r;
        EXPECT_TRUE(r.render(sceneOf({n}, kWhite, {160, 80})).ok());
        return inkOf(r, 2, rect);
    };
    using render::TextAlignment;
    const Ink left = label("Hi", TextAlignment::Left);
    const Ink centre = label("Hi", TextAlignment::Centre);
    const Ink right = label("Hi", TextAlignment::Right);
    for (const Ink& ink : {left, centre, right}) {
        EXPECT_GT(ink.inside, 50);
        EXPECT_EQ(ink.outside, 0);
    }
    EXPECT_LT(left.meanX, 50);
    EXPECT_NEAR(centre.meanX, CGRectGetMidX(rect), 3);
    EXPECT_GT(right.meanX, 110);

    // Text wider than the label and on several lines stays inside it.
    const Ink overflowing = label("WWWWWWWWWWWWWWWWWWWW\nWWWW\nWWWW", TextAlignment::Centre);
    EXPECT_GT(overflowing.inside, 500);
    EXPECT_EQ(overflowing.outside, 0);
}

TEST(Renderer, WallpaperImageCoversTheScreenAndNodeImagesFillTheirBounds) {
    TempDir dir;
    const std::string png = (dir.path / "bands.png").string();
    writeBandsPng(png);

    // The 40 × 20 bands cover a 100 × 100 screen at 5×: the outer bands are cut off.
    Scene scene = sceneOf({}, kSky, {100, 100}, 1);
    scene.wallpaper.imagePath = png;
    Node picture;
    picture.frame = CGRectMake(0, 70, 40, 20);
    auto loaded = render::Image::fromPng(png);
    ASSERT_TRUE(loaded) << loaded.error();
    picture.image = *loaded;
    scene.roots.push_back(picture);

    Renderer r;
    ASSERT_TRUE(r.render(scene).ok());
    expectColour(r, 1, {5, 40}, kRed, "left edge of the wallpaper");
    expectColour(r, 1, {45, 40}, kRed, "left of the middle");
    expectColour(r, 1, {55, 40}, kBlue, "right of the middle");
    expectColour(r, 1, {95, 40}, kBlue, "right edge of the wallpaper");
    expectColour(r, 1, {5, 80}, kGreen, "image node, first band");
    expectColour(r, 1, {35, 80}, kYellow, "image node, last band");

    // The cached wallpaper follows the file when it changes on disk.
    {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 1, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        ASSERT_EQ(cairo_surface_write_to_png(s, png.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
        struct stat st {};
        ASSERT_EQ(::stat(png.c_str(), &st), 0);
        const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 10, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, png.c_str(), times, 0), 0);
    }
    ASSERT_TRUE(r.render(scene).ok());
    expectColour(r, 1, {5, 40}, kYellow, "rewritten wallpaper");

    // A wallpaper that cannot be read is reported, every frame, and its colour shows instead.
    scene.wallpaper.imagePath = (dir.path / "missing.png").string();
    for (int frame = 0; frame < 2; ++frame) {
        const foundation::Status status = r.render(scene);
        EXPECT_FALSE(status.ok());
        EXPECT_NE(status.error().find("missing.png"), std::string::npos) << status.error();
        expectColour(r, 1, {50, 40}, kSky, "colour in place of a missing wallpaper");
    }
}

TEST(Renderer, FrameIsReusedClearedAndExported) {
    TempDir dir;
    Renderer r;
    EXPECT_EQ(r.pixels(), nullptr);
    EXPECT_FALSE(r.writePng((dir.path / "none.png").string()).ok());

    ASSERT_TRUE(r.render(sceneOf({box(CGRectMake(10, 10, 50, 50), kRed)}, kSky)).ok());
    const std::uint8_t* first = r.pixels();
    ASSERT_TRUE(r.render(sceneOf({}, kSky)).ok());
    EXPECT_EQ(r.pixels(), first) << "same size, same surface";
    expectColour(r, 2, {30, 30}, kSky, "the previous frame's node is gone");

    // The exported file holds the frame.
    ASSERT_TRUE(
        r.render(sceneOf({box(CGRectMake(10, 10, 50, 50), kRed)}, kSky, {100, 60}, 3)).ok());
    EXPECT_EQ(r.pixelWidth(), 300);
    EXPECT_EQ(r.pixelHeight(), 180);
    const std::string png = (dir.path / "frame.png").string();
    ASSERT_TRUE(r.writePng(png).ok());
    cairo_surface_t* back = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back), 300);
    EXPECT_EQ(cairo_image_surface_get_height(back), 180);
    std::uint32_t red, sky;
    const std::uint8_t* data = cairo_image_surface_get_data(back);
    const int stride = cairo_image_surface_get_stride(back);
    std::memcpy(&red, data + 90 * stride + 90 * 4, 4);
    std::memcpy(&sky, data + 90 * stride + 250 * 4, 4);
    EXPECT_EQ(red, 0xffff0000u);
    EXPECT_EQ(sky, 0xff336699u);
    cairo_surface_destroy(back);
    EXPECT_FALSE(r.writePng((dir.path / "no-such-folder" / "x.png").string()).ok());

    // pixelAt divides the alpha out of a translucent frame.
    ASSERT_TRUE(r.render(sceneOf({}, {0.8, 0.4, 0, 0.5}, {10, 10}, 1)).ok());
    const Rgba p = r.pixelAt(5, 5);
    EXPECT_NEAR(p.a, 0.5, kTolerance);
    EXPECT_NEAR(p.r, 0.8, kTolerance);
    EXPECT_NEAR(p.g, 0.4, kTolerance);
    EXPECT_EQ(r.pixelAt(10, 0), (Rgba{0, 0, 0, 0}));

    // A scene without area is refused and the last frame stays.
    EXPECT_FALSE(r.render(sceneOf({}, kSky, {0, 10}, 1)).ok());
    EXPECT_FALSE(r.render(sceneOf({}, kSky, {10, 10}, 0)).ok());
    EXPECT_EQ(r.pixelWidth(), 10);
}

// The renderer redraws only where the scene changed; the frame must still be exactly the one a
// fresh renderer draws, through moves, resizes, colours, reorders, nodes coming and going, clips,
// text and wallpaper changes. The scene is changed at random (a fixed seed) for many frames.
TEST(Renderer, RedrawingOnlyTheDamageGivesTheFrameAFreshRendererDraws) {
    TempDir dir;
    const std::string bands = (dir.path / "bands.png").string();
    writeBandsPng(bands);
    auto loaded = render::Image::fromPng(bands);
    ASSERT_TRUE(loaded) << loaded.error();
    const std::shared_ptr<const render::Image>& image = *loaded;

    std::uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(seed >> 11) / double(1ULL << 53);
    };
    auto randomNode = [&] {
        Node n = box(CGRectMake(next() * 180 - 10, next() * 180 - 10, 5 + next() * 60,
                                5 + next() * 60),
                     Rgba{next(), next(), next(), 0.3 + 0.7 * next()});
        n.alpha = next() < 0.3 ? 0.5 : 1;
        n.cornerRadius = next() < 0.3 ? 6 : 0;
        if (next() < 0.2) n.transform = CGAffineTransformMakeRotation(next() * kPi);
        if (next() < 0.15) n.image = image;
        if (next() < 0.15) n.text = render::Text{"Ab " + std::to_string(int(next() * 100)), 12};
        return n;
    };
    Scene scene = sceneOf({}, kSky);
    for (int i = 0; i < 12; ++i)
        scene.roots.push_back(randomNode());
    Node clipper = box(CGRectMake(40, 40, 100, 80), kWhite);
    clipper.clipsToBounds = true;
    clipper.cornerRadius = 10;
    clipper.children = {randomNode(), randomNode()};
    scene.roots.push_back(clipper);

    Renderer incremental;
    for (int frame = 0; frame < 150; ++frame) {
        const double what = next();
        auto& roots = scene.roots;
        Node& some = roots[std::size_t(next() * double(roots.size() - 1))];
        if (what < 0.15) {
            some.frame.origin.x += next() * 10 - 5;
            some.frame.size.height = 5 + next() * 60;
        } else if (what < 0.3) { // as a bar grows or shrinks from one end
            const double grow = next() * 20 - 10;
            if (next() < 0.5) some.frame.origin.y -= grow;
            some.frame.size.height = std::max(1.0, some.frame.size.height + grow);
        } else if (what < 0.4) {
            some.background = Rgba{next(), next(), next(), 1};
        } else if (what < 0.5) {
            some.hidden = !some.hidden;
        } else if (what < 0.55) {
            std::swap(roots[0], roots[std::size_t(next() * double(roots.size() - 1))]);
        } else if (what < 0.6 && roots.size() > 4) {
            roots.erase(roots.begin() + std::ptrdiff_t(next() * double(roots.size() - 2)));
        } else if (what < 0.65) {
            roots.insert(roots.begin() + std::ptrdiff_t(next() * double(roots.size())),
                         randomNode());
        } else if (what < 0.75) {
            Node& c = roots.back(); // the clipping node, or what took its place
            c.frame.origin.y = 30 + next() * 40;
            if (!c.children.empty()) c.children[0].frame.origin.x = next() * 80;
        } else if (what < 0.8) {
            some.text = render::Text{"t" + std::to_string(frame), 10 + next() * 10};
        } else if (what < 0.83) {
            scene.wallpaper.colour = Rgba{next(), next(), next(), 1};
        } else if (what < 0.9) {
            some.transform = CGAffineTransformMakeRotation(next() * kPi);
        } // else: nothing changes, and nothing is drawn

        ASSERT_TRUE(incremental.render(scene).ok());
        Renderer fresh;
        ASSERT_TRUE(fresh.render(scene).ok());
        ASSERT_EQ(frameDifference(incremental, fresh), "") << "frame " << frame;
    }
}

// The visualizer's screen, frame by frame: bars of one colour at alpha 0.4 growing up and down in
// turn from a line by fractions of a pixel (drawn together where no two share a pixel), a label
// over them that turns, a rounded marker fading in and out above them, the clock's label, and a
// bar taken away and put back. Each frame drawn over the last, only where it changed, must be the
// very frame a renderer drawing it whole gives, and far less than the whole must be drawn.
TEST(Renderer, BarsDrawnOnlyWhereTheyChangedGiveTheFrameAFullRedrawGives) {
    constexpr int kBars = 13;
    const double width = 160, middle = 150;
    Scene scene = sceneOf({}, kSky, {width, 300}, 2);
    Node clock;
    clock.frame = CGRectMake(0, 20, width, 50);
    clock.text = render::Text{"09:41", 40, kWhite, render::TextAlignment::Centre};
    scene.roots.push_back(clock);
    const std::size_t firstBar = scene.roots.size();
    for (int i = 0; i < kBars; ++i)
        scene.roots.push_back(box({}, Rgba{0.3, 0.7, 1, 1}));
    for (int i = 0; i < kBars; ++i)
        scene.roots[firstBar + std::size_t(i)].alpha = 0.4;
    Node turning;
    turning.frame = CGRectMake(40, 120, 80, 20);
    turning.text = render::Text{"level", 14, kWhite};
    scene.roots.push_back(turning);
    Node marker = box(CGRectMake(10, 200, 30, 30), kWhite);
    marker.cornerRadius = 8;
    scene.roots.push_back(marker);

    Renderer incremental;
    long long drawn = 0, whole = 0;
    for (int frame = 0; frame < 80; ++frame) {
        const double level = 0.5 + 0.5 * std::sin(0.37 * frame);
        for (int i = 0; i < kBars; ++i) {
            const double h = (i % 2 ? 1 : -1) * (6 + (1 + i % 4) * 17.3 * level);
            scene.roots[firstBar + std::size_t(i)].frame =
                CGRectMake(i * (width / kBars), middle, width / kBars, h);
        }
        Node& turned = scene.roots[firstBar + kBars];
        turned.transform = CGAffineTransformMakeRotation(0.05 * frame);
        scene.roots.back().alpha = 0.5 + 0.5 * std::cos(0.2 * frame);
        if (frame == 30) scene.roots.erase(scene.roots.begin() + std::ptrdiff_t(firstBar + 5));
        if (frame == 50) {
            Node bar = box({}, Rgba{0.3, 0.7, 1, 1});
            bar.alpha = 0.4;
            scene.roots.insert(scene.roots.begin() + std::ptrdiff_t(firstBar + 5), bar);
        }

        ASSERT_TRUE(incremental.render(scene).ok());
        Renderer fresh;
        ASSERT_TRUE(fresh.render(scene).ok());
        ASSERT_EQ(frameDifference(incremental, fresh), "") << "frame " << frame;
        if (frame > 0) {
            EXPECT_FALSE(incremental.damage().empty()) << "frame " << frame;
            for (const render::PixelRect& r : incremental.damage())
                drawn += r.area();
            whole += (long long)incremental.pixelWidth() * incremental.pixelHeight();
        }
    }
    EXPECT_LT(drawn * 4, whole) << "most of each frame is kept, not drawn again";

    // Bars of one colour that do share pixels are each drawn over the other.
    const Rgba tint{0.3, 0.7, 1, 1};
    Scene overlapping = sceneOf({box(CGRectMake(10, 10, 40, 40), tint),
                                 box(CGRectMake(30, 10, 40, 40), tint)},
                                kSky);
    for (Node& n : overlapping.roots)
        n.alpha = 0.4;
    Renderer r;
    ASSERT_TRUE(r.render(overlapping).ok());
    expectColour(r, 2, {20, 30}, over(tint, 0.4, kSky), "one bar");
    expectColour(r, 2, {40, 30}, over(tint, 0.4, over(tint, 0.4, kSky)), "both bars");
}

// What a render changed: all of the first frame, nothing for the same scene again, a moving node's
// old and new places, and all of it for a new wallpaper.
TEST(Renderer, DamageIsWhatTheFrameChanged) {
    Renderer r;
    Scene s = sceneOf({box(CGRectMake(10, 10, 20, 20), kRed), box(CGRectMake(150, 150, 20, 20), kBlue)},
                      kSky);
    ASSERT_TRUE(r.render(s).ok());
    EXPECT_EQ(r.damageBounds(), (render::PixelRect{0, 0, 400, 400}));
    ASSERT_TRUE(r.render(s).ok());
    EXPECT_TRUE(r.damage().empty());

    // Pixels 20..60 → 80..120: a square upright rectangle reaches no pixel beyond its sides.
    s.roots[0].frame.origin.y = 40;
    ASSERT_TRUE(r.render(s).ok());
    EXPECT_EQ(r.damageBounds(), (render::PixelRect{20, 20, 40, 100}));
    // A rotated one may reach a pixel further for its antialiasing.
    s.roots[0].transform = CGAffineTransformMakeRotation(kPi / 2);
    ASSERT_TRUE(r.render(s).ok());
    EXPECT_EQ(r.damageBounds(), (render::PixelRect{19, 79, 42, 42}));

    s.wallpaper.colour = kGreen;
    ASSERT_TRUE(r.render(s).ok());
    EXPECT_EQ(r.damageBounds(), (render::PixelRect{0, 0, 400, 400}));

    // What changed since an earlier render: nothing since this one, both moves since two back,
    // and unknown further back than the renderer remembers.
    const std::uint64_t seen = r.renderCount();
    EXPECT_EQ(r.damageSince(seen), std::vector<render::PixelRect>{});
    s.roots[0].frame.origin.x = 60; // turned: pixels 19..61 → 119..161 across
    ASSERT_TRUE(r.render(s).ok());
    s.roots[1].frame.origin.y = 100; // upright: pixels 300..340 → 200..240 down
    ASSERT_TRUE(r.render(s).ok());
    const auto since = r.damageSince(seen);
    ASSERT_TRUE(since);
    render::PixelRect bounds;
    long long area = 0;
    for (const render::PixelRect& d : *since) {
        bounds = render::boundingBox(bounds, d);
        area += d.area();
    }
    EXPECT_EQ(bounds, (render::PixelRect{19, 79, 321, 261}));
    EXPECT_LE(area, 4 * 42 * 42) << "four squares, not the box round them";
    for (std::size_t i = 0; i < Renderer::kDamageHistory - 2; ++i)
        ASSERT_TRUE(r.render(s).ok());
    EXPECT_TRUE(r.damageSince(seen));
    ASSERT_TRUE(r.render(s).ok());
    EXPECT_FALSE(r.damageSince(seen));
}
