// The optional companion lock-screen package: another tweak that some phones have installed, which
// shows its own paged lock screen over the host's.
//
// The add-on reaches it only by class name and message, so the package exists in the process only
// when the device is configured with it:
//   absent    — no companion class is registered at all;
//   disabled  — the classes exist, `+[CVResources lockScreenEnabled]` answers false and the API
//               hands out no views (the package built none);
//   enabled   — `lockScreenEnabled` answers true and the package builds its views: a main scroll
//               view, paged horizontally with one page per screen width (three pages), shown in the
//               window over the lock screen at page 1 (content offset W), holding on page 1 the
//               time, date and music container, whose music container holds the music controls.
//
// Classes and their methods (all registered through the runtime):
//   CVResources                      +lockScreenEnabled "B@:"
//   CVAPI                            +mainScrollView "@@:", +timeDateAndMusicContainerView "@@:"
//   CVTimeDateAndMusicContainerView  (UIView) -musicContainer "@@:", ivar "_musicContainer"
//
// The springboard installs the package at boot and uninstalls it at shutdown; one package is
// installed at a time (the class methods reach it through `Companion::installed()`).
#pragma once

#include "platform/foundation/Expected.h"

#include "platform/ui/UIKit.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace companion {

enum class Mode { Absent, Disabled, Enabled };

// "absent", "disabled", "enabled".
const char* modeName(Mode mode);
std::optional<Mode> parseMode(std::string_view name);

class Companion {
public:
    // Registers the package's classes (none when absent) and, when enabled, builds its views for
    // the main screen's bounds. Fails, with a message in `error`, when a class of that name is
    // already registered or another package is installed.
    static foundation::Expected<std::unique_ptr<Companion>> install(Mode mode);
    // The installed package, or null.
    static Companion* installed();

    ~Companion();
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    // Releases the views and disposes of the classes. Any object of a package class that is still
    // alive then (someone else holds it) keeps its class registered and is reported; a second
    // call does nothing. The destructor uninstalls too.
    foundation::Status uninstall();

    [[nodiscard]] Mode mode() const { return mode_; }
    [[nodiscard]] bool isEnabled() const { return mode_ == Mode::Enabled; }

    // Null unless enabled.
    [[nodiscard]] UIScrollView* mainScrollView() const { return scrollView_.get(); }
    [[nodiscard]] UIView* timeDateAndMusicContainerView() const { return container_.get(); }
    [[nodiscard]] UIView* musicContainer() const;

    // Puts the main scroll view on top of the window at page 1, or takes it out. Nothing happens
    // unless enabled.
    void showOver(UIWindow* window);
    void hide();
    // The music container shows its controls while music plays.
    void setMusicShowing(bool showing);

    // The objects of the package's classes that it made, alive now.
    [[nodiscard]] std::vector<id> objects() const;
    // "_musicContainer" when `view` is held in that instance variable, else "".
    [[nodiscard]] std::string ivarNameOf(const UIView* view) const;

private:
    explicit Companion(Mode mode) : mode_(mode) {}
    foundation::Status registerClasses();
    void buildViews();

    Mode mode_;
    bool installed_ = false;
    std::vector<Class> classes_; // in order of registration
    Ref<UIScrollView> scrollView_;
    Ref<UIView> container_; // a CVTimeDateAndMusicContainerView
    std::vector<Weak<NSObject>> made_;
};

} // namespace companion
