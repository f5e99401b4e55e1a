#include "device/sim/LiveSession.h"

#include "device/sim/Console.h"
#include "device/sim/Demo.h"
#include "device/sim/Extensions.h"
#include "device/sim/FreshName.h"
#include "device/sim/LiveKeys.h"
#include "device/sim/LiveOverlay.h"
#include "device/sim/SettingsFamily.h"
#include "device/sim/Script.h"
#include "device/sim/Session.h"
#include "device/sim/Signals.h"
#include "device/sim/SettingsScreen.h"
#include "device/sim/Studio.h"
#include "device/sim/Window.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/engine/SdlSink.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/DisplayCommit.h"
#include "platform/ui/UIKit.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <poll.h>

namespace sim {

namespace {

class LiveSession {
public:
    LiveSession(Simulator& simulator, Studio& studio, Window* window, int fps)
        : simulator_(simulator), studio_(studio), window_(window), fps_(fps),
          settings_(std::make_unique<SettingsScreen>(simulator.settings())) {
        // The Settings app shows over the lock screen whenever it is open, from the key or
        // from the console's `settings open`.
        studio_.setScreenExtension([this](render::Scene& scene) { settings_->appendTo(scene); });
    }

    void installCommands();
    // Runs one line from the console (or a key): a failure is printed and the session goes on.
    // `number` is the line's number where it came from (the console's lines count from 1).
    void runLine(const std::string& line, const std::string& origin, int number = 1);
    int loop(double seconds);

private:
    void handle(const WindowEvent& e);
    void key(const std::string& name);
    void act(const KeyAction& action);
    void mouse(const WindowEvent& e);
    void swipe(CGPoint from, CGPoint to);
    void wheel(CGPoint point, int rows);
    void drawFrame();
    // The hint line for the phone as it is now (LiveOverlay.h).
    [[nodiscard]] std::string currentHint() {
        return liveHint(simulator_.host(), simulator_.host().isBooted() && visualizerSetting());
    }
    CGPoint toPoints(double x, double y) const {
        const double scale = UIScreen::mainScreen()->scale();
        return CGPointMake(x / scale, y / scale);
    }

    Simulator& simulator_;
    Studio& studio_;
    Window* window_;
    int fps_;
    Console console_;
    int consoleLines_ = 0; // lines read from the console so far
    std::unique_ptr<SettingsScreen> settings_;
    bool quit_ = false;
    bool help_ = false;
    bool touching_ = false;
    CGPoint touchStart_{0, 0};
    bool overlayChanged_ = true;
    std::string hint_; // the hint the window shows
    std::uint64_t drawnCommit_ = ~std::uint64_t{0};
};

void LiveSession::installCommands() {
    simulator_.addCommand("quit", [this](Simulator&, const Command&) { quit_ = true; });
    simulator_.addCommand("help", [this](Simulator&, const Command&) {
        help_ = !help_;
        overlayChanged_ = true;
        if (!window_) std::cout << keyHelpText() << std::flush;
    });
    simulator_.addCommand("key", [this](Simulator& sim, const Command& c) {
        auto action = keyAction(c.text(0), sim.host(), readPaneChoices(sim.settings()));
        if (!action) throw c.error("unknown key '" + c.text(0) + "': press ? for the keys");
        act(*action);
    });
    // What the window shows of its own: the hint line and whether the key panel is up.
    simulator_.addStateContributor([this](const Simulator&, nlohmann::json& state) {
        state["window"] = {{"hint", currentHint()}, {"help", help_}};
    });
    // The live phone runs on the system clock, which a script cannot set.
    simulator_.addCommand("clock", [](Simulator&, const Command& c) {
        throw c.error("'clock' sets the virtual clock of 'run': the window runs on the system "
                      "clock");
    });
}

void LiveSession::runLine(const std::string& line, const std::string& origin, int number) {
    try {
        std::vector<Command> commands;
        try {
            commands = parseScript(line, origin);
        } catch (const ScriptError& e) { // parsed alone, the line is the origin's line 1
            const std::string first = origin + ":1:";
            std::string message = e.what();
            if (message.starts_with(first))
                message =
                    origin + ":" + std::to_string(number) + ":" + message.substr(first.size());
            throw ScriptError(message);
        }
        for (Command& c : commands)
            c.line = number;
        simulator_.run(commands);
    } catch (const ScriptError& e) {
        std::cerr << e.what() << "\n(the live phone runs on)\n";
    } catch (const Interrupted&) {
        quit_ = true; // a signal: the loop ends as `quit` ends it
    }
    overlayChanged_ = true;
}

void LiveSession::act(const KeyAction& action) {
    using Kind = KeyAction::Kind;
    switch (action.kind) {
    case Kind::Script:
        runLine(action.line, "key");
        break;
    case Kind::Quit:
        quit_ = true;
        break;
    case Kind::Notice:
        std::cerr << "ondaline-sim window: " << action.line << '\n';
        break;
    case Kind::Help:
        help_ = !help_;
        overlayChanged_ = true;
        break;
    case Kind::Snapshot: {
        const std::string name = freshName(".png");
        if (foundation::Status s = studio_.frame().writePng(name); !s.ok())
            std::cerr << "snapshot: " << s.error() << '\n';
        else
            std::cout << "snapshot " << name << std::endl;
        overlayChanged_ = true;
        break;
    }
    case Kind::Video:
        if (studio_.video()) {
            const std::string name = studio_.video()->path();
            runLine("video stop", "key");
            std::cout << "video " << name << std::endl;
        } else {
            runLine("video start " + quoteWord(freshName(".mp4")) + " " + std::to_string(fps_), "key");
            if (studio_.video()) std::cout << "recording " << studio_.video()->path() << std::endl;
        }
        break;
    case Kind::Settings:
        if (settings_->isOpen()) {
            settings_->close();
        } else if (auto s = settings_->open(); !s) {
            std::cerr << "Settings: " << s.error() << '\n';
        }
        overlayChanged_ = true;
        break;
    }
}

void LiveSession::key(const std::string& name) {
    // While an alert's text field edits, the keyboard types into it.
    UITextField* field = UITextField::editingField();
    if (field && !UIAlertView::visibleAlerts().empty()) {
        if (name == "backspace") {
            NSRunLoop::mainRunLoop()->perform([&] { field->deleteBackward(); });
            return;
        }
        if (name == "return") {
            auto alert = UIAlertView::visibleAlerts().back();
            const std::int64_t button = alert->firstOtherButtonIndex() >= 0
                                            ? alert->firstOtherButtonIndex()
                                            : alert->cancelButtonIndex();
            NSRunLoop::mainRunLoop()->perform([&] { alert->clickButtonAtIndex(button); });
            return;
        }
        if (name != "f1" && name != "escape") return; // letters arrive as text
    }
    // In the Settings app the home button and Escape go back (a help page, then the app).
    if (settings_ && settings_->isOpen() && (name == "h" || name == "escape")) {
        settings_->back();
        overlayChanged_ = true;
        return;
    }
    if (auto action = keyAction(name, simulator_.host(), readPaneChoices(simulator_.settings())))
        act(*action);
}

void LiveSession::handle(const WindowEvent& e) {
    using Type = WindowEvent::Type;
    switch (e.type) {
    case Type::Quit:
        quit_ = true;
        break;
    case Type::Key:
        if (e.control && e.key == "q") {
            quit_ = true;
        } else if (UITextField* field = UITextField::editingField();
                   e.control && e.key == "u" && field) {
            // Ctrl+U clears the field being typed into (the prompt comes filled in).
            NSRunLoop::mainRunLoop()->perform([&] {
                while (!field->text().empty())
                    field->deleteBackward();
            });
        } else if (e.key.size() > 1) {
            key(e.key); // named keys; letters come as text
        }
        break;
    case Type::Text:
        if (UITextField* field = UITextField::editingField();
            field && !UIAlertView::visibleAlerts().empty()) {
            NSRunLoop::mainRunLoop()->perform([&] { field->insertText(e.key); });
        } else if (e.key.size() == 1) {
            key(e.key == "Q" ? "q" : e.key);
        }
        break;
    case Type::MouseDown:
    case Type::MouseMove:
    case Type::MouseUp:
        mouse(e);
        break;
    case Type::Wheel:
        wheel(toPoints(e.x, e.y), e.wheel);
        break;
    case Type::None:
        break;
    }
}

void LiveSession::mouse(const WindowEvent& e) {
    using Type = WindowEvent::Type;
    springboard::Springboard& host = simulator_.host();
    const CGPoint p = toPoints(e.x, e.y);
    if (settings_ && settings_->isOpen()) {
        // A click presses a cell, a drag scrolls the list (SettingsScreen.h).
        if (e.type == Type::MouseDown)
            settings_->pointerDown(p);
        else if (e.type == Type::MouseMove)
            settings_->pointerMoved(p);
        else if (auto s = settings_->pointerUp(p); !s)
            std::cerr << "Settings: " << s.error() << '\n';
        overlayChanged_ = true;
        return;
    }
    // The phone's touch screen: its windows hit-test the touch (an alert's window takes every
    // new one while an alert is shown).
    if (!host.isBooted()) return;
    if (e.type == Type::MouseDown) {
        touching_ = true;
        host.touch(UITouchPhaseBegan, p);
    } else if (touching_ && e.type == Type::MouseMove) {
        host.touch(UITouchPhaseMoved, p);
    } else if (touching_ && e.type == Type::MouseUp) {
        touching_ = false;
        host.touch(UITouchPhaseEnded, p);
        swipe(touchStart_, p);
    }
    if (e.type == Type::MouseDown) touchStart_ = p;
}

// A quick drag to the left across a table's row is the swipe that deletes it (the platform's
// swipe, which includes the confirming "Delete").
void LiveSession::swipe(CGPoint from, CGPoint to) {
    springboard::Springboard& host = simulator_.host();
    if (to.x - from.x > -60 || std::abs(to.y - from.y) > 40 || !host.isBooted()) return;
    Ref<UIView> hit = UIWindow::hitTestScreen(host.window(), from);
    for (UIView* v = hit.get(); v; v = v->superview()) {
        auto* table = cast<UITableView>(v);
        if (!table) continue;
        Ref<NSIndexPath> row =
            table->indexPathForRowAtPoint(table->convertPointFromView(from, nullptr));
        if (row)
            NSRunLoop::mainRunLoop()->perform([&] { table->swipeToDeleteRowAtIndexPath(row); });
        return;
    }
}

void LiveSession::wheel(CGPoint p, int rows) {
    if (settings_ && settings_->isOpen()) {
        settings_->wheel(rows);
        overlayChanged_ = true;
        return;
    }
    springboard::Springboard& host = simulator_.host();
    if (!host.isBooted() || !host.window()) return;
    Ref<UIView> hit = UIWindow::hitTestScreen(host.window(), p);
    for (UIView* v = hit.get(); v; v = v->superview()) {
        auto* picker = cast<UIPickerView>(v);
        if (!picker) continue;
        // The column under the pointer, of equal widths as the picker draws them.
        const std::int64_t components = picker->numberOfComponents();
        if (components <= 0) return;
        const CGPoint local = picker->convertPointFromView(p, nullptr);
        const std::int64_t component = std::clamp<std::int64_t>(
            static_cast<std::int64_t>(local.x / (picker->bounds().size.width / double(components))),
            0, components - 1);
        const std::int64_t row = picker->selectedRowInComponent(component) - rows;
        const std::int64_t last = picker->numberOfRowsInComponent(component) - 1;
        NSRunLoop::mainRunLoop()->perform(
            [&] { picker->userSelectRow(std::clamp<std::int64_t>(row, 0, last), component); });
        return;
    }
}

// The window's frame: the studio's one frame; with the hint or the key panel up, the frame again
// with them over it (they are the window's alone).
void LiveSession::drawFrame() {
    const bool hint = !hint_.empty() && !settings_->isOpen() && !help_;
    if (!help_ && !hint) {
        window_->show(studio_.frame());
        return;
    }
    render::Scene scene = studio_.scene();
    if (hint) scene.roots.push_back(hintBand(hint_, scene.size));
    if (help_) scene.roots.push_back(keyHelpPanel(scene.size));
    foundation::Status s = studio_.renderer().render(scene);
    (void)s; // a wallpaper that cannot be read is drawn as its colour
    window_->show(studio_.renderer());
}

int LiveSession::loop(double seconds) {
    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
    const double start = runLoop->now();
    const double frameInterval = 1.0 / fps_;
    double lastFrame = start - frameInterval;
    while (!quit_ && !terminationSignal()) {
        if (window_) {
            WindowEvent e;
            while (!quit_ && window_->nextEvent(e, 0))
                handle(e);
        }
        while (!quit_) {
            auto line = console_.nextLine();
            if (!line) break;
            if (console_.lastLineTooLong()) {
                std::cerr << "console:" << ++consoleLines_ << ": the line is longer than "
                          << Console::kMaxLineBytes / 1024
                          << " KiB; it was not run\n(the live phone runs on)\n";
                continue;
            }
            runLine(*line, "console", ++consoleLines_);
        }
        if (quit_) break;
        runLoop->fireDueTimers();
        try {
            studio_.afterCommand();
        } catch (const ScriptError& e) { // the video's recording failed: it is abandoned
            std::cerr << "ondaline-sim window: " << e.what()
                      << "\n(the video was abandoned; the live phone runs on)\n";
        }
        double now = runLoop->now();
        if (seconds > 0 && now - start >= seconds) break;
        // Only the window shows frames: without one the loop draws none (a video draws its own
        // at its own pace, a snapshot or a contact sheet draws the screen when it is taken, and
        // the state dump asks for the hint when it is made), and wakes for the timers and the
        // console alone.
        bool frameWaiting = false;
        double earliest = now;
        if (window_) {
            if (std::string hint = currentHint(); hint != hint_) {
                hint_ = std::move(hint);
                overlayChanged_ = true;
            }
            // Draw when the screen can have changed (a display commit since the last frame, a
            // backlight fade, the window's overlay), at most `fps` times a second.
            // Frames follow the turns that changed the screen, so the loop wakes for the timers
            // alone and not for a frame clock of its own as well.
            const std::uint64_t commit = DisplayCommit::commitCount();
            const bool changed = commit != drawnCommit_ || overlayChanged_ ||
                                 simulator_.host().backlight().isFading();
            earliest = lastFrame + 0.9 * frameInterval;
            if (changed && now >= earliest) {
                drawFrame();
                drawnCommit_ = commit;
                overlayChanged_ = false;
                lastFrame = now;
            }
            frameWaiting = changed && now < earliest;
        }
        // Sleep until the next timer is due, or the next frame when one is waiting.
        double wake = std::min(now + 0.1, runLoop->nextFireDate());
        if (frameWaiting) wake = std::min(wake, earliest);
        if (seconds > 0) wake = std::min(wake, start + seconds);
        now = runLoop->now();
        const int waitMs =
            std::clamp(static_cast<int>(std::ceil((wake - now) * 1000)), 0, window_ ? 10 : 100);
        if (waitMs > 0) {
            if (window_) {
                WindowEvent e;
                if (window_->nextEvent(e, waitMs)) handle(e);
            } else {
                // The console's next line or a signal (Signals.h) wakes the loop at once.
                pollfd p[2] = {{console_.open() ? console_.fd() : -1, POLLIN, 0},
                               {terminationWakeFd(), POLLIN, 0}};
                poll(p, 2, waitMs);
            }
        }
    }
    if (foundation::Status s = studio_.finish(); !s) {
        std::cerr << s.error() << '\n';
        return 1;
    }
    if (const int signal = terminationSignal()) {
        std::cerr << "ondaline-sim window: " << signalName(signal)
                  << " ended the live phone; what it recorded is completed (exit "
                  << exitStatusForSignal(signal) << ")\n";
        return exitStatusForSignal(signal);
    }
    return 0;
}

} // namespace

int runLive(const LiveOptions& options) {
    // The window first: without a display there is nothing to run.
    double width = 320, height = 568, scale = 2;
    if (options.screen.size() >= 2) {
        width = options.screen[0];
        height = options.screen[1];
        if (options.screen.size() == 3) scale = options.screen[2];
    }
    if (width <= 0 || height <= 0 || scale <= 0) {
        std::cerr << "ondaline-sim window: --screen needs a positive width, height and scale\n";
        return 1;
    }
    std::unique_ptr<Window> window;
    if (!options.headless) {
        auto opened = Window::open("Ondaline", static_cast<int>(std::lround(width * scale)),
                                   static_cast<int>(std::lround(height * scale)));
        if (!opened) {
            std::cerr << "ondaline-sim window: " << opened.error()
                      << " (no display? --headless runs without one)\n";
            return 1;
        }
        window = std::move(*opened);
    }

    DeviceRootFolder root(options.root, false);
    if (!root.error().empty()) {
        std::cerr << root.error() << '\n';
        return 1;
    }
    // Without --wallpaper the lock screen shows the demo's dusk gradient, on which the memo
    // marker (the wallpaper's average colour under it) stands out; the picture lives in a folder
    // of the session's own.
    LiveOptions startOptions = options;
    DeviceRootFolder scratch("", false);
    if (startOptions.wallpaper.empty() && scratch.error().empty()) {
        const std::string picture = scratch.path() + "/wallpaper.png";
        if (writeDemoWallpaper(picture, static_cast<int>(std::lround(width * scale)),
                               static_cast<int>(std::lround(height * scale))))
            startOptions.wallpaper = picture;
    }
    std::vector<Command> startup;
    try {
        startup = parseScript(liveStartupScript(startOptions), kWindowOptionsScript);
        if (!options.script.empty()) {
            auto more = loadScript(options.script);
            startup.insert(startup.end(), more.begin(), more.end());
        }
    } catch (const ScriptError& e) {
        std::cerr << e.what() << "\nondaline-sim window: nothing was started (exit 2)\n";
        return 2;
    }

    Simulator simulator({root.path(), options.addon, true, options.package, options.layout});
    installExtensions(simulator);
    Studio& studio = simulator.studio();
    studio.setProgress(false);
    LiveSession session(simulator, studio, window.get(), options.fps);
    session.installCommands();
    NSRunLoop::mainRunLoop()->useSystemClock();
    // The speaker: played memos are heard. A machine without an output device stays silent,
    // which is said once the phone runs (a failed startup has its own one message).
    std::string noSpeaker;
    if (!options.headless) {
        if (auto speaker = audio::SdlSink::open())
            audio::AudioDevice::shared().setOutputSink(std::move(*speaker));
        else
            noSpeaker = speaker.error();
    }
    try {
        simulator.run(startup);
    } catch (const Interrupted&) {
        // a signal during the startup: the loop ends at once, completing what was started
    } catch (const SetupError& e) {
        std::string message = e.what();
        // From the options, the words are the window's own options.
        if (message.starts_with(kWindowOptionsScript))
            for (const std::string word : {"with mic (", "(mic device"})
                if (auto at = message.find(word); at != std::string::npos)
                    message.insert(at + word.find("mic"), "--");
        std::cerr << message << " (exit 1)\n";
        studio.abandon();
        return 1;
    } catch (const ScriptError& e) {
        std::cerr << e.what()
                  << "\nondaline-sim window: the startup script stopped there (exit 2)\n";
        studio.abandon();
        return 2;
    }
    if (!noSpeaker.empty())
        std::cerr << "ondaline-sim window: no speaker (" << noSpeaker << "); playback is silent\n";
    return session.loop(options.seconds);
}

} // namespace sim
