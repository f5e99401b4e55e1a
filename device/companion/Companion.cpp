/*
 * Registers a small set of runtime classes and builds the view tree that their methods hand out.
 * Callers reach it by message, and the class methods are plain functions with no object of their
 * own, so they find the current package through one file-level pointer. Installation registers the
 * classes first and then builds the views, because the container is an instance of one of those
 * classes. Removal runs the other way: the pointer is cleared, the views are released, and the
 * classes are disposed of last.
 */
#include "device/companion/Companion.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UtcTime.h"

#include <ctime>

namespace companion {

namespace {

// Does not own the package: the caller of install() holds it, and uninstall(), which the
// destructor also runs, clears this pointer.
Companion* gInstalled = nullptr;

constexpr const char* kResources = "CVResources";
constexpr const char* kApi = "CVAPI";
constexpr const char* kContainer = "CVTimeDateAndMusicContainerView";
constexpr const char* kMusicIvar = "_musicContainer";
constexpr std::int64_t kPages = 3;

// ---- The package's methods ----

bool apiLockScreenEnabled(id, SEL) {
    // With no package installed this answers false, the same as for a disabled one.
    return gInstalled && gInstalled->isEnabled();
}

Ref<NSObject> apiMainScrollView(id, SEL) {
    return Ref<NSObject>(gInstalled ? gInstalled->mainScrollView() : nullptr);
}

Ref<NSObject> apiTimeDateAndMusicContainerView(id, SEL) {
    return Ref<NSObject>(gInstalled ? gInstalled->timeDateAndMusicContainerView() : nullptr);
}

Ref<NSObject> apiMusicContainer(id self, SEL) {
    // Reads the receiver's own instance variable, not the installed package, so a container that
    // outlives the package can still answer.
    return Ref<NSObject>(rt::ivarNamed(self, kMusicIvar));
}

// ---- Views ----

Ref<UILabel> makeLabel(CGRect frame, double size, const std::string& text) {
    Ref<UILabel> label = make<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setText(text);
    return label;
}

// A title and three transport buttons in a band below the middle of the page.
void addMusicControls(UIView* container, double W, double H) {
    container->addSubview(makeLabel(CGRectMake(0, 0.62 * H, W, 24), 15, "Now Playing"));
    const char* titles[] = {"\u25C0\u25C0", "\u25B6", "\u25B6\u25B6"};
    for (int i = 0; i < 3; ++i) {
        // Each button is a fifth of the width, starting at 0.2, 0.4 and 0.6 of it: on a page 320
        // wide they start at 64, 128 and 192 and end at 256, which centres the row.
        Ref<UIButton> button =
            make<UIButton>(CGRectMake(W * (0.2 + 0.2 * i), 0.62 * H + 30, W * 0.2, 40));
        button->setTitle(titles[i], UIControlStateNormal);
        container->addSubview(button);
    }
}

} // namespace

const char* modeName(Mode mode) {
    switch (mode) {
    case Mode::Absent:
        return "absent";
    case Mode::Disabled:
        return "disabled";
    case Mode::Enabled:
        return "enabled";
    }
    return "absent";
}

// Compares against modeName(), so the spellings live in one place; the match is exact and
// case-sensitive. A new mode must be added to this list as well as to the switch.
std::optional<Mode> parseMode(std::string_view name) {
    for (Mode m : {Mode::Absent, Mode::Disabled, Mode::Enabled})
        if (name == modeName(m)) return m;
    return std::nullopt;
}

foundation::Expected<std::unique_ptr<Companion>> Companion::install(Mode mode) {
    if (gInstalled) return foundation::Error{"the companion package is already installed"};
    std::unique_ptr<Companion> c(new Companion(mode));
    if (mode != Mode::Absent) {
        // On a name clash, uninstall() disposes of the classes registered before it. The global
        // pointer has not been set yet, so it needs no undoing.
        if (foundation::Status registered = c->registerClasses(); !registered) {
            (void)c->uninstall();
            return foundation::Error{registered.error()};
        }
    }
    // An absent package takes the slot too, so a second install fails until this one is
    // uninstalled.
    gInstalled = c.get();
    c->installed_ = true;
    if (mode == Mode::Enabled) c->buildViews();
    return c;
}

Companion* Companion::installed() {
    return gInstalled;
}

Companion::~Companion() {
    (void)uninstall();
}

foundation::Status Companion::registerClasses() {
    foundation::Status status;
    // Returns false on failure, so the && chain below stops at the first clash with its message
    // still in status. Only classes that were really registered enter classes_, so uninstall()
    // never disposes of someone else's class of the same name.
    auto define = [&](const char* name, Class super, auto&& addParts) {
        Class cls = objc_allocateClassPair(super, name);
        if (!cls) {
            status = foundation::Error{std::string("cannot register the companion class ") + name +
                                       ": a class of that name exists"};
            return false;
        }
        addParts(cls);
        objc_registerClassPair(cls);
        classes_.push_back(cls);
        return true;
    };
    // Class methods live on the metaclass.
    (void)(define(kResources, NSObject::nativeClass(),
                  [](Class cls) {
                      class_addMethod(object_getClass(cls), rt::sel("lockScreenEnabled"),
                                      rt::imp(apiLockScreenEnabled), "B@:");
                  }) &&
           define(kApi, NSObject::nativeClass(),
                  [](Class cls) {
                      class_addMethod(object_getClass(cls), rt::sel("mainScrollView"),
                                      rt::imp(apiMainScrollView), "@@:");
                      class_addMethod(object_getClass(cls),
                                      rt::sel("timeDateAndMusicContainerView"),
                                      rt::imp(apiTimeDateAndMusicContainerView), "@@:");
                  }) &&
           define(kContainer, UIView::nativeClass(), [](Class cls) {
               // Instance variables can be added only before the class is registered, which is why
               // the parts are added between allocation and registration.
               class_addIvar(cls, kMusicIvar);
               class_addMethod(cls, rt::sel("musicContainer"), rt::imp(apiMusicContainer), "@@:");
           }));
    return status;
}

void Companion::buildViews() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double W = screen.size.width, H = screen.size.height;

    scrollView_ = make<UIScrollView>(screen);
    scrollView_->setPagingEnabled(true);
    scrollView_->setContentSize(CGSizeMake(W * kPages, H));
    // Pages count from 0, so an offset of one width shows the middle page: at W = 320 the content
    // is 960 wide and page 1 covers 320 to 640, where the container sits.
    scrollView_->setContentOffset(CGPointMake(W, 0));

    // The class is known only by its runtime name, so the instance is created through the runtime
    // and initialised in a separate step.
    Ref<UIView> container = cast<UIView>(class_createInstance(objc_getClass(kContainer)));
    container->initWithFrame(CGRectMake(W, 0, W, H));
    container->addSubview(
        makeLabel(CGRectMake(0, 0.08 * H, W, 0.14 * H), 60, foundation::clockText("%H:%M")));
    container->addSubview(
        makeLabel(CGRectMake(0, 0.22 * H, W, 0.05 * H), 17, foundation::clockText("%A, %d %B")));
    Ref<UIView> music = make<UIView>(CGRectMake(0, 0, W, H));
    music->setHidden(true);
    addMusicControls(music, W, H);
    container->addSubview(music);
    object_setIvar(container, class_getInstanceVariable(objc_getClass(kContainer), kMusicIvar),
                   music);
    scrollView_->addSubview(container);
    container_ = container;
    // Weak, so that tracking the container does not keep it alive. The scroll view and the music
    // view are ordinary UIKit classes and need no tracking.
    made_.emplace_back(container.get());
}

UIView* Companion::musicContainer() const {
    return container_ ? cast<UIView>(rt::ivarNamed(container_, kMusicIvar)) : nullptr;
}

void Companion::showOver(UIWindow* window) {
    if (!scrollView_ || !window) return;
    window->addSubview(scrollView_);
    // Returns to page 1 at each showing, whichever page was left in view.
    scrollView_->scrollToPage(1);
}

void Companion::hide() {
    rt::send(scrollView_, &UIView::removeFromSuperview);
}

void Companion::setMusicShowing(bool showing) {
    if (UIView* music = musicContainer()) music->setHidden(!showing);
}

std::vector<id> Companion::objects() const {
    std::vector<id> out;
    for (const Weak<NSObject>& w : made_)
        if (NSObject* o = w.get()) out.push_back(o);
    return out;
}

std::string Companion::ivarNameOf(const UIView* view) const {
    // The check for a null view comes first, so null never matches an empty instance variable.
    return view && container_ && rt::ivarNamed(container_, kMusicIvar) == view ? kMusicIvar : "";
}

foundation::Status Companion::uninstall() {
    if (installed_ && gInstalled == this) gInstalled = nullptr;
    installed_ = false;
    // The view tree and both strong references must go before objects() is asked; otherwise the
    // package's own hold on the container would count as someone else's.
    hide();
    scrollView_.reset();
    container_.reset();
    foundation::Status status;
    if (std::vector<id> alive = objects(); !alive.empty()) {
        // A class whose instance is still alive must stay: the object would lose its class.
        status = foundation::Error{"the companion's " + rt::receiverName(alive.front()) +
                                   " is still alive; its class stays registered"};
        // Drops the kept classes from the list, so the loop below leaves them registered. If the
        // container is still held, its class stays while CVResources and CVAPI are disposed of; a
        // later install that registers classes then fails on the container's name.
        std::erase_if(classes_, [&](Class c) {
            for (id o : alive)
                if (o->isKindOfClass(c)) return true;
            return false;
        });
    }
    for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
        objc_disposeClassPair(*it);
    classes_.clear();
    // With this list empty, a second call finds nothing alive and reports success, even if the
    // first reported an object.
    made_.clear();
    return status;
}

} // namespace companion
