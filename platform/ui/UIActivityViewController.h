// The share sheet: a controller that offers what can be done with some items (file URLs or other
// objects) and does it.
//
// On the simulated phone the sheet offers "Save to Files" when at least one item is a file URL,
// then "Cancel". "Save to Files" copies each file item (a phone path, resolved in the device root)
// into the device's shared folder under its own name; a name that is taken gets " 2", " 3", ...
// before the extension ("Memo 2.m4a"), so nothing there is ever replaced. The shared folder is a
// host folder the device names with `setSharedFolder`, by default "share" in the device root; it
// is made when first needed.
//
// The sheet is shown as the phone shows it: presented by a view controller
// (presentViewController:animated:completion:) on a phone, in a popover on a pad. Its view is a
// panel of buttons, one per activity, along the bottom; a touch on one performs it. The device
// performs an activity with `performActivity(title)`; the sheet then calls its completion handler
// (activity title, whether it completed; the title is empty for "Cancel") and takes itself off
// screen (dismissed by its presenter, or its popover dismissed). `visibleSheets()` lists the
// sheets on screen for the device.
#pragma once

#include "platform/ui/UIViewController.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSString.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class UIActivityViewController : public UIViewController {
    RT_DECLARE_CLASS(UIActivityViewController)
public:
    static constexpr const char* kSaveToFiles = "Save to Files";
    static constexpr const char* kCancel = "Cancel";

    using CompletionHandler = std::function<void(const std::string& activity, bool completed)>;

    UIActivityViewController();
    // initWithActivityItems:applicationActivities:. The application activities are kept but not
    // offered: the simulated phone has no activity classes of the host's.
    UIActivityViewController(const NSArray* activityItems, const NSArray* applicationActivities);
    ~UIActivityViewController() override;

    // The same for a sheet made by class_createInstance; answers the sheet.
    UIActivityViewController* initWithActivityItems(const NSArray* activityItems,
                                                    const NSArray* applicationActivities);

    [[nodiscard]] Ref<NSArray> activityItems() const;
    [[nodiscard]] Ref<NSArray> applicationActivities() const;
    // The titles the sheet offers, in order.
    [[nodiscard]] std::vector<std::string> activityTitles() const;

    void setCompletionHandler(CompletionHandler handler) { completion_ = std::move(handler); }

    // ---- The device ----
    // Performs the activity with that title: true when it was offered and completed ("Cancel"
    // completes by closing the sheet). An activity that is not offered does nothing.
    bool performActivity(foundation::StringArg title);
    // The host paths the last "Save to Files" wrote.
    [[nodiscard]] const std::vector<std::filesystem::path>& savedFiles() const { return saved_; }
    // Sheets that are presented by a controller or shown in a visible popover.
    static std::vector<Ref<UIActivityViewController>> visibleSheets();

    static void setSharedFolder(const std::filesystem::path& hostFolder);
    // The folder named, or "share" in the current device root.
    static std::filesystem::path sharedFolder();

protected:
    void nativeLoadView() override;

private:
    bool saveToFiles();
    void close();
    [[nodiscard]] bool hasFileItem() const;

    Ref<NSArray> items_;
    Ref<NSArray> applicationActivities_;
    CompletionHandler completion_;
    std::vector<std::filesystem::path> saved_;
};
