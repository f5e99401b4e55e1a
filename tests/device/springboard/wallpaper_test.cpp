/*
 * Compares the average wallpaper colour that the lock-screen view returns for a rectangle with
 * means that can be worked out by hand. One helper draws a PNG in two colours under the test's
 * root, another sends the query, and a third checks each channel within a tolerance. Setting a
 * solid colour replaces the image and clears its path, while a failed load leaves the earlier
 * colour in place.
 */
#include "HostFixture.h"

#include <cairo.h>

using hosttest::HostTest;

namespace {

// A screen-sized PNG: the left half red, the right half blue.
std::string writeTwoColourPng(const std::filesystem::path& folder) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 320, 568);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 160, 568);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 160, 0, 160, 568);
    cairo_fill(cr);
    cairo_destroy(cr);
    const std::string path = (folder / "two-colours.png").string();
    EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    return path;
}

void expectColour(UIColor* c, double r, double g, double b, const std::string& what) {
    ASSERT_NE(c, nullptr) << what;
    EXPECT_NEAR(c->red(), r, 2.5e-3) << what;
    EXPECT_NEAR(c->green(), g, 2.5e-3) << what;
    EXPECT_NEAR(c->blue(), b, 2.5e-3) << what;
    EXPECT_NEAR(c->alpha(), 1, 2.5e-3) << what;
}

Ref<UIColor> averageUnder(UIView* view, CGRect rect) {
    return msgSend<Ref<UIColor>>(view, "_averageWallpaperColorForFrame:", rect);
}

} // namespace

TEST_F(HostTest, AverageWallpaperColourIsTheMeanOfThePixelsUnderTheRectangle) {
    auto& sb = boot();
    ASSERT_TRUE(sb.setWallpaperImage(writeTwoColourPng(root.path())).ok());
    EXPECT_FALSE(sb.wallpaper().imagePath.empty());
    struct Case {
        const char* what;
        CGRect rect;
        double r, g, b;
    };
    // Red covers x from 0 to 160 and blue 160 to 320, so the share of columns gives the mean: x
    // from 120 to 280 holds 40 red columns of 160, hence 0.25 and 0.75. The clipped rectangle ends
    // at -500 + 660 = 160, which leaves only red. A rectangle with no pixels on screen falls back
    // to the whole wallpaper.
    const Case cases[] = {
        {"left half", CGRectMake(0, 0, 160, 568), 1, 0, 0},
        {"right half", CGRectMake(160, 0, 160, 568), 0, 0, 1},
        {"a corner of the right half", CGRectMake(300, 550, 20, 18), 0, 0, 1},
        {"across the middle", CGRectMake(80, 100, 160, 50), 0.5, 0, 0.5},
        {"a quarter red, three quarters blue", CGRectMake(120, 0, 160, 10), 0.25, 0, 0.75},
        {"the whole screen", CGRectMake(0, 0, 320, 568), 0.5, 0, 0.5},
        {"clipped to the left half", CGRectMake(-500, -20, 660, 700), 1, 0, 0},
        {"negative size, standardised", CGRectMake(160, 568, -160, -568), 1, 0, 0},
        {"empty: the whole wallpaper", CGRectMake(10, 10, 0, 0), 0.5, 0, 0.5},
        {"wholly off screen: the whole wallpaper", CGRectMake(400, 0, 50, 50), 0.5, 0, 0.5},
    };
    for (const Case& c : cases)
        expectColour(averageUnder(sb.lockScreenView(), c.rect), c.r, c.g, c.b, c.what);

    // The rectangle is in the lock-screen view's coordinates, asked of any view of its class.
    sb.setWallpaperColor(0, 0.5, 0);
    expectColour(averageUnder(sb.lockScreenView(), CGRectMake(0, 0, 10, 10)), 0, 0.5, 0, "solid");
    EXPECT_TRUE(sb.wallpaper().imagePath.empty());
}

TEST_F(HostTest, AWallpaperThatCannotBeLoadedIsReportedAndTheOldOneStays) {
    auto& sb = boot();
    sb.setWallpaperColor(1, 1, 0);
    const foundation::Status status = sb.setWallpaperImage((root.path() / "missing.png").string());
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error().find("missing.png"), std::string::npos) << status.error();
    EXPECT_TRUE(sb.wallpaper().imagePath.empty());
    // CGRectZero is empty, so this reads the whole wallpaper, still the yellow set before the
    // failed load.
    expectColour(averageUnder(sb.lockScreenView(), CGRectZero), 1, 1, 0, "kept");
}
