/*
 * Draws one preference pane into a PNG, a JSON description, or both, and answers with an exit
 * status. runPanePreview checks the screen size, points the process at a throwaway device root and
 * lets a SettingsApp show the pane; picture and description are then taken from that same app. The
 * device root and the main screen are shared by the whole process, so both are set before the pane
 * is shown. The height may grow afterwards, and both outputs use the grown value.
 */
#include "device/sim/PanePreview.h"

#include "device/render/Renderer.h"
#include "device/render/ViewScene.h"
#include "device/settings_app/SettingsApp.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemLog.h"
#include "platform/preferences/PSTableCell.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIScreen.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

namespace sim {

namespace {

// A device root of its own for the preview, removed when the preview ends.
class TemporaryRoot {
public:
    TemporaryRoot() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ondaline-pane-XXXXXX").string();
        // mkdtemp fills in the X's inside `pattern` itself, hence the writable data(). path_ is
        // set only on success, so an empty path is how the caller sees the failure.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryRoot() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder as the original, possibly while that one is still in
    // use.
    TemporaryRoot(const TemporaryRoot&) = delete;
    TemporaryRoot& operator=(const TemporaryRoot&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

nlohmann::json frameOf(const CGRect& r) {
    return {
        {"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}};
}

// `height` is the height after any growth, so the description matches the picture rather than the
// size asked for.
nlohmann::json describe(const settings_app::SettingsApp& app, const std::string& path, double width,
                        double height, double scale) {
    // Starts as an array so that a pane without cells dumps as [] and not as null.
    nlohmann::json cells = nlohmann::json::array();
    const std::vector<settings_app::Cell> shown = app.cells();
    const std::vector<Ref<PSTableCell>> views = app.controller()->cells();
    // The app's cells give the texts and the controller's views give the frames. They are paired
    // by index, and the loop ends with the shorter list so that neither is read past its end.
    for (std::size_t i = 0; i < shown.size() && i < views.size(); ++i) {
        const settings_app::Cell& c = shown[i];
        nlohmann::json cell = {{"id", c.identifier},
                               {"type", c.type},
                               {"label", c.label},
                               {"value", c.value},
                               {"frame", frameOf(views[i]->frame())}};
        if (!c.footer.empty()) cell["footer"] = c.footer;
        cells.push_back(std::move(cell));
    }
    return {{"path", path},
            {"title", app.title()},
            {"screen", {{"width", width}, {"height", height}, {"scale", scale}}},
            {"cells", cells}};
}

} // namespace

int runPanePreview(const PanePreviewOptions& options) {
    double width = 320, height = 568, scale = 2;
    if (!options.screen.empty()) {
        if (options.screen.size() < 2) {
            std::cerr << "ondaline-sim pane: --screen takes W H [SCALE]\n";
            return 2;
        }
        width = options.screen[0];
        height = options.screen[1];
        if (options.screen.size() > 2) scale = options.screen[2];
    }
    // Written as a negated range so that a NaN, for which these comparisons are all false, is
    // refused too.
    if (!(width >= 100 && width <= 4096 && height >= 100 && height <= 4096 && scale >= 0.5 &&
          scale <= 4)) {
        std::cerr << "ondaline-sim pane: the screen must be 100 to 4096 points each way and its "
                     "scale 0.5 to 4\n";
        return 2;
    }
    // Declared before the app, so it is destroyed after it: the folder is there for as long as the
    // app lives.
    TemporaryRoot root;
    if (root.path().empty()) {
        std::cerr << "ondaline-sim pane: cannot make a temporary device root: "
                  << std::strerror(errno) << '\n';
        return 1;
    }
    foundation::DeviceRoot::set(root.path());
    NSRunLoop::mainRunLoop()->useVirtualClock(static_cast<double>(std::time(nullptr)));
    UIFont::setTextMeasurer(render::textAdvance); // what is laid out is what is drawn
    // The log is shared, so its length is noted here and only lines added from now on are printed
    // below.
    const std::size_t logStart = foundation::SystemLog::shared().lines().size();

    settings_app::SettingsApp app;
    UIScreen::mainScreen()->setScale(scale);
    UIScreen::mainScreen()->setBounds(CGRectMake(0, 0, width, height));
    foundation::Status shown = app.preview(options.path);
    // A list longer than the screen: the screen, the window and the list grow to the whole list.
    if (shown.ok() && app.scrollRange() > 0) {
        // With a height of 568 and a scroll range of 210.4, the sum 778.4 is rounded up to 779, so
        // the last row is not cut by a fraction of a point. Growth stops at 16384 points.
        height = std::min(16384.0, std::ceil(height + app.scrollRange()));
        NSRunLoop::mainRunLoop()->perform([&] {
            UIScreen::mainScreen()->setBounds(CGRectMake(0, 0, width, height));
            app.layoutScreen();
            app.window()->layoutIfNeeded();
        });
    }
    // Printed before the status is checked, so a pane that could not be shown still gets its log
    // lines out.
    for (std::size_t i = logStart; i < foundation::SystemLog::shared().lines().size(); ++i)
        std::cerr << foundation::SystemLog::shared().lines()[i].text << '\n';
    if (!shown.ok()) {
        std::cerr << "ondaline-sim pane: " << shown.error() << '\n';
        return 2;
    }

    int code = 0;
    // The default name applies only when neither output was asked for; with a dump alone `out`
    // stays empty and nothing is drawn.
    const std::string out = options.out.empty() && options.dump.empty() ? "pane.png" : options.out;
    if (!out.empty()) {
        render::Scene scene;
        scene.size = CGSizeMake(width, height);
        scene.scale = scale;
        scene.wallpaper.colour = render::Rgba{0.94, 0.94, 0.96, 1};
        render::appendViewTree(app.window(), scene.roots);
        render::Renderer renderer;
        foundation::Status drawn = renderer.render(scene);
        // `drawn` carries the failure of either step, so one message below serves both.
        if (drawn.ok()) drawn = renderer.writePng(out);
        if (!drawn.ok()) {
            std::cerr << "ondaline-sim pane: " << drawn.error() << '\n';
            // The failure is only remembered: the dump is still written if it was asked for.
            code = 1;
        } else {
            std::cout << "wrote " << out << '\n';
        }
    }
    if (!options.dump.empty()) {
        const std::string text = describe(app, options.path, width, height, scale).dump(2) + "\n";
        int error = 0;
        std::error_code ec;
        // status() follows links, so a link to a device is judged by its target. A path that does
        // not exist yet passes this test and goes on to the write.
        const auto there = std::filesystem::status(options.dump, ec);
        if (std::filesystem::exists(there) && !std::filesystem::is_regular_file(there)) {
            // A rename would put a plain file in the place of a folder, FIFO or device.
            std::cerr << "ondaline-sim pane: cannot write '" << options.dump
                      << "': it is not a regular file; nothing was written\n";
            code = 1;
        } else if (!foundation::file::write(options.dump,
                                            std::vector<std::uint8_t>(text.begin(), text.end()),
                                            true, &error)) {
            std::cerr << "ondaline-sim pane: cannot write '" << options.dump
                      << "': " << std::strerror(error) << '\n';
            code = 1;
        } else {
            std::cout << "wrote " << options.dump << '\n';
        }
    }
    (void)app.close();
    return code;
}

} // namespace sim
