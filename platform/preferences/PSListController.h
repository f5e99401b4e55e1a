// PSListController: the Settings app's controller of one preference list, the base class of a
// pane's controller.
//
// A pane subclasses it at run time and answers `specifiers` with the list it loads from its
// bundle's specifier file (`loadSpecifiersFromPlistName:target:`). The controller's view is the
// list: one PSTableCell per specifier, stacked from the top, each showing its stored value as the
// specifier's getter reads it. `reloadSpecifierID:animated:` reads the value again and shows it.
// The view is a scroll view (UIScrollView.h) whose content is the whole list, so a list longer
// than the screen scrolls; a group's "footerText" stands, wrapped, below the group's last cell.
//
// Values live in the preference domain each specifier names ("defaults"), under its "key"
// (PreferenceDomain.h): `setPreferenceValue:specifier:` stores one value in the domain's file at
// once, `readPreferenceValue:` reads the file, and answers the specifier's "default" while the key
// is not stored. After a store, a specifier's "PostNotification" is posted (one line in the system
// log names it). A switch is handed over as the platform's two boolean objects, NSNumber::yes()
// and NSNumber::no(), whatever form the file holds it in ("TRUE", 1, a property-list boolean), so
// that a pane can compare a switch value by identity.
//
// A pane's bundle is the shared object its class was loaded from; its resources lie beside it
// (PaneBundle.h). A pane shows a document of its bundle (a help page) with
// `presentDocumentAtPath:`; the Settings app, which owns the screen, takes the request and shows
// it.
//
// Runtime-dispatched methods (a run-time subclass overrides them with class_addMethod):
//   specifiers                           "@@:"    the kept list (the base class keeps none)
//   loadSpecifiersFromPlistName:target:  "@@:@@"
//   setPreferenceValue:specifier:        "v@:@@"
//   readPreferenceValue:                 "@@:@"
//   specifierForID:                      "@@:@"   searches `specifiers`
//   reloadSpecifierID:animated:          "v@:@B"
//   pathForResource:ofType:inDirectory:  "@@:@@@" a host path of the bundle, or null
//   presentDocumentAtPath:               "v@:@"
//   loadView                             "v@:"    (UIViewController's) builds the list view
// The C++ methods of the same names send the message.
#pragma once

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSString.h"
#include "platform/preferences/PaneBundle.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/preferences/PSTableCell.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

#include <optional>
#include <string>

class PSListController : public UIViewController {
    RT_DECLARE_CLASS(PSListController)
public:
    PSListController() = default;
    ~PSListController() override;

    // ---- Sent through the runtime ----
    Ref<NSArray> specifiers();
    Ref<NSArray> loadSpecifiersFromPlistName(foundation::StringArg name, id target);
    void setPreferenceValue(id value, PSSpecifier* specifier);
    Ref<NSObject> readPreferenceValue(PSSpecifier* specifier);
    Ref<PSSpecifier> specifierForID(foundation::StringArg identifier);
    void reloadSpecifierID(foundation::StringArg identifier, bool animated);
    Ref<NSString> pathForResource(foundation::StringArg name, foundation::StringArg type,
                                  foundation::StringArg directory);
    void presentDocumentAtPath(foundation::StringArg hostPath);

    // ---- The kept list (the phone's _specifiers) ----
    [[nodiscard]] NSArray* loadedSpecifiers() const { return specifiers_.get(); }
    void setSpecifiers(NSArray* specifiers) { specifiers_ = specifiers; }

    // ---- For the Settings app ----
    // The bundle of this controller's class, when it has one.
    [[nodiscard]] std::optional<preferences::PaneBundle> bundle() const;
    // The cell showing `specifier` in the loaded view, or null.
    [[nodiscard]] PSTableCell* cellForSpecifier(const PSSpecifier* specifier) const;
    // The cells of the loaded view, top to bottom (empty before the view is loaded).
    [[nodiscard]] std::vector<Ref<PSTableCell>> cells() const;
    // The loaded view, the list's scroll view; null before the view is loaded.
    [[nodiscard]] UIScrollView* listView() const;
    // The document the pane asked to show since the last call, if any (the request is taken).
    [[nodiscard]] std::optional<std::string> takePresentedDocument();

protected:
    void nativeLoadView() override;

    // The native behaviour of the runtime-dispatched methods.
    virtual Ref<NSArray> nativeLoadSpecifiers(foundation::StringArg name, id target);
    virtual void nativeSetPreferenceValue(id value, PSSpecifier* specifier);
    virtual Ref<NSObject> nativeReadPreferenceValue(PSSpecifier* specifier);
    virtual Ref<PSSpecifier> nativeSpecifierForID(foundation::StringArg identifier);
    virtual void nativeReloadSpecifierID(foundation::StringArg identifier, bool animated);

private:
    friend struct PSListControllerDispatch;

    Ref<NSArray> specifiers_;
    std::optional<std::string> presentedDocument_;
};
