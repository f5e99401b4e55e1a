// The Settings app in the live window: the mouse as a finger on the list. A drag scrolls it, the
// wheel scrolls it, and a click after scrolling presses the cell that is under the pointer now.
#include "device/sim/SettingsScreen.h"
#include "device/springboard/Springboard.h"
#include "platform/foundation/Foundation.h"
#include "platform/preferences/PreferenceDomain.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSRunLoop::mainRunLoop()->useVirtualClock(1'750'000'000);
        springboard::Configuration c;
        c.deviceRoot = root.path();
        host = std::make_unique<springboard::Springboard>(c);
        ASSERT_TRUE(host->boot().ok());
        family = std::make_unique<sim::SettingsFamily>(*host);
        screen = std::make_unique<sim::SettingsScreen>(*family);
        const foundation::Status s =
            screen->open(std::filesystem::path(PANE_PATH).parent_path().string());
        ASSERT_TRUE(s.ok()) << s.error();
    }
    void TearDown() override {
        screen.reset();
        family.reset();
        host.reset();
    }
    // Where the cell with this identifier is on the screen now.
    CGPoint centreOf(const std::string& id) const {
        PSListController* controller = family->app.controller();
        PSTableCell* cell = controller->cellForSpecifier(controller->specifierForID(id));
        const CGRect b = cell->bounds();
        return cell->convertPointToView(CGPointMake(b.size.width / 4, b.size.height / 2), nullptr);
    }
    void click(CGPoint p) {
        screen->pointerDown(p);
        EXPECT_TRUE(screen->pointerUp(p).ok());
    }

    testsupport::TempRoot root;
    std::unique_ptr<springboard::Springboard> host;
    std::unique_ptr<sim::SettingsFamily> family;
    std::unique_ptr<sim::SettingsScreen> screen;
};

TEST_F(SettingsScreenTest, ADragScrollsAndAClickThenPressesTheCellUnderThePointer) {
    settings_app::SettingsApp& app = family->app;
    ASSERT_GT(app.scrollRange(), 100);
    // A drag upwards of 100 points moves the list 100 points down; it presses nothing.
    screen->pointerDown(CGPointMake(160, 400));
    screen->pointerMoved(CGPointMake(160, 350));
    screen->pointerMoved(CGPointMake(160, 300));
    EXPECT_TRUE(screen->pointerUp(CGPointMake(160, 300)).ok());
    EXPECT_DOUBLE_EQ(app.scrollOffset(), 100);
    EXPECT_EQ(app.cell("holdGesture")->value, "on");

    // The wheel: a notch towards the user scrolls down, and the list stops at its end.
    screen->wheel(-1);
    EXPECT_DOUBLE_EQ(app.scrollOffset(), 140);
    screen->wheel(-100);
    EXPECT_DOUBLE_EQ(app.scrollOffset(), app.scrollRange());

    // A click where the switch is now flips it.
    const CGPoint hold = centreOf("holdGesture");
    EXPECT_GT(hold.y, 64); // below the navigation bar
    click(hold);
    EXPECT_EQ(app.cell("holdGesture")->value, "off");
    EXPECT_EQ(preferences::readValue("com.Kestrow.OndalinePreferences", "holdGesture"),
              NSNumber::no());

    // A click on a list cell opens its entries; one on an entry chooses it; back returns.
    screen->wheel(100);
    EXPECT_DOUBLE_EQ(app.scrollOffset(), 0);
    click(centreOf("form"));
    ASSERT_TRUE(app.showsItems());
    click(CGPointMake(60, 64 + 20 + 2 * 44 + 22)); // the third entry, "Circles"
    EXPECT_EQ(preferences::readValue("com.Kestrow.OndalinePreferences", "form")->description(),
              "circles");
    click(CGPointMake(20, 40)); // the navigation bar's back button
    EXPECT_FALSE(app.showsItems());
    EXPECT_EQ(app.cell("form")->value, "circles");
    click(CGPointMake(20, 40)); // and from the pane back to the Settings app's list
    EXPECT_FALSE(screen->isOpen());
}

} // namespace
