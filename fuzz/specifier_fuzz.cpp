// Arbitrary bytes as a specifier file, shown by the preference framework's list controller as the
// Settings app shows a pane: every item becomes a cell that reads its value from its domain, is
// laid out and has its labels wrapped to their rows, and every list cell's entries are opened.
// Any crash, sanitizer report or hang is a fault.
#include "platform/foundation/Foundation.h"
#include "platform/preferences/Preferences.h"
#include "platform/ui/UIKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

namespace {

volatile std::size_t sink;

void drawLabels(UIView* view) {
    if (auto* label = cast<UILabel>(view)) {
        const CGRect b = label->bounds();
        sink = label->displayedText(b.size.width, b.size.height).size();
    }
    for (const Ref<UIView>& child : view->subviews())
        drawLabels(child.get());
}

void show(PSListController* controller) {
    UIView* list = controller->view(); // loads it: one cell per specifier
    list->layoutIfNeeded();
    for (const Ref<PSTableCell>& cell : controller->cells()) {
        cell->layoutIfNeeded();
        sink = cell->valueText().size();
    }
    drawLabels(list);
}

} // namespace

// The domains the items name are read from a device root of the fuzzer's own, removed at exit.
struct FuzzRoot {
    FuzzRoot() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "specifier-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        foundation::DeviceRoot::set(folder);
        NSRunLoop::mainRunLoop()->useVirtualClock(1'750'000'000);
    }
    ~FuzzRoot() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzRoot root;
    Ref<NSDictionary> file =
        cast<NSDictionary>(foundation::plist::parse(std::span<const std::uint8_t>(data, size)));
    auto* items = file ? cast<NSArray>(file->objectForKey("items")) : nullptr;
    if (!items) return 0;
    NSRunLoop::mainRunLoop()->perform([&] {
        Ref<PSListController> controller = make<PSListController>();
        Ref<NSMutableArray> list = make<NSMutableArray>();
        for (const Ref<NSObject>& item : *items)
            if (Ref<PSSpecifier> s = preferences::specifierFromItem(cast<NSDictionary>(item.get()),
                                                                    controller, "fuzz"))
                list->addObject(s.get());
        controller->setSpecifiers(list);
        show(controller);
        for (const Ref<NSObject>& o : *list) {
            auto* s = cast<PSSpecifier>(o.get());
            if (s->cellType() != PSLinkListCell) continue;
            Ref<PSListItemsController> entries = make<PSListItemsController>();
            entries->setListSpecifier(s);
            show(entries);
        }
    });
    foundation::SystemLog::shared().clear();
    return 0;
}
