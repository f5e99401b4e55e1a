// PSListItemsController: the list a PSLinkListCell opens (its "detail" in specifier files): one
// PSListItemCell per entry of the cell's "validTitles", and a checkmark on the entry whose
// "validValues" value is the one stored. Choosing an entry hands its value to the list cell's
// setter (sent to the cell's own target, as the cell itself would), and the checkmark moves to it;
// the list stays until the person goes back, as on the phone.
//
// An entry's specifier is named by its title (its identifier too) and keeps its value under
// "value". Titles missing from "validTitles" are the values' descriptions.
#pragma once

#include "platform/preferences/PSListController.h"

class PSListItemsController : public PSListController {
    RT_DECLARE_CLASS(PSListItemsController)
public:
    PSListItemsController() = default;
    ~PSListItemsController() override;

    // The list cell this list chooses for; makes the entries and titles the list after it.
    void setListSpecifier(PSSpecifier* specifier);
    [[nodiscard]] PSSpecifier* listSpecifier() const { return listSpecifier_.get(); }

    // The entry with this identifier (its title) becomes the list cell's value. False, with a
    // line in the system log, when there is no such entry or the setter could not be sent.
    bool chooseItem(foundation::StringArg identifier);
    // The value the list cell holds now (its getter's answer).
    [[nodiscard]] Ref<NSObject> currentValue() const;

protected:
    void nativeLoadView() override;

private:
    void markCurrent();

    Ref<PSSpecifier> listSpecifier_;
};
