// The dump's view entries: a scroll view's offset is its bounds' origin, beside frames that stay
// in the parent's coordinates; a text field shows its text and whether it edits.
#include "device/sim/StateDump.h"
#include "platform/ui/UIKit.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST(StateDump, AViewShowsItsBoundsOriginAndAFieldItsTextAndEditing) {
    Ref<UIScrollView> scroll = make<UIScrollView>(CGRectMake(10, 20, 300, 200));
    scroll->setContentSize(CGSizeMake(300, 800));
    Ref<UITextField> field = make<UITextField>(CGRectMake(0, 500, 300, 30));
    field->setText("Kitchen");
    scroll->addSubview(field);
    scroll->setContentOffset(CGPointMake(0, 420));

    json j = sim::dumpView(scroll.get(), nullptr);
    EXPECT_EQ(j["frame"], json({10.0, 20.0, 300.0, 200.0}));
    EXPECT_EQ(j["bounds"], json({0.0, 420.0, 300.0, 200.0}));
    const json& f = j["subviews"][0];
    EXPECT_EQ(f["frame"], json({0.0, 500.0, 300.0, 30.0})) << "in the content's coordinates";
    EXPECT_EQ(f["text"], "Kitchen");
    EXPECT_FALSE(f["editing"].get<bool>());
    field->becomeFirstResponder();
    EXPECT_TRUE(sim::dumpView(field.get(), nullptr)["editing"].get<bool>());
    field->resignFirstResponder();
}
