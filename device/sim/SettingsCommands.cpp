// Script commands for the Settings app and its Ondaline pane:
//   settings open [LABEL]    open the entry LABEL (default "Ondaline") of the Settings app's
//                            list: its bundle's executable and principal class, as the phone
//                            does, or the entry's own items
//   settings set ID VALUE    a switch (on/off), list (value or title) or slider (number) by
//                            identifier
//   settings tap ID          a button or link cell
//   settings close
//   settings back            close a help page or a list's entries (a tap on a list cell opens
//                            them; a tap on an entry's title chooses it)
//   settings scroll POINTS|top|bottom
//                            scroll the list down (positive) or up by POINTS, or to its top or
//                            bottom, as a finger's drag does
// The pane's alerts are answered with `alert-tap TITLE`. A respring the pane asks for runs right
// after the command that caused it. The dump gains "settings": whether it is open, its cells,
// the pane's alerts, the commands the device received and how many restarts they caused.
#include "device/sim/SettingsFamily.h"
#include "device/sim/Simulator.h"

namespace sim {

namespace {

void check(const Command& c, const foundation::Status& status) {
    if (!status.ok()) throw c.error(status.error());
}

} // namespace

void installSettingsCommands(Simulator& simulator) {
    SettingsFamily* family = &simulator.settings();
    simulator.addCommand("settings", [family](Simulator&, const Command& c) {
        const std::string& verb = c.text(0);
        if (verb == "open") {
            check(c, family->app.openEntry(c.size() > 1 ? c.text(1) : "Ondaline"));
        } else if (verb == "close") {
            check(c, family->app.close());
        } else if (verb == "set") {
            check(c, family->app.set(c.text(1), c.text(2)));
        } else if (verb == "tap") {
            check(c, family->app.tap(c.text(1)));
        } else if (verb == "back") {
            if (!family->app.isOpen()) throw c.error("the Settings app shows no pane");
            family->app.back();
        } else { // scroll
            const std::string& by = c.text(1);
            const double points = by == "top"      ? -family->app.scrollOffset()
                                  : by == "bottom" ? family->app.scrollRange()
                                                   : c.number(1);
            check(c, family->app.scroll(points));
        }
    });
    simulator.addAfterCommand([family](Simulator&) { (void)family->commands.runQueued(); });
    simulator.addStateContributor([family](const Simulator&, nlohmann::json& state) {
        nlohmann::json cells = nlohmann::json::array();
        for (const auto& cell : family->app.cells()) {
            cells.push_back({{"id", cell.identifier},
                             {"type", cell.type},
                             {"label", cell.label},
                             {"value", cell.value}});
            if (!cell.footer.empty()) cells.back()["footer"] = cell.footer;
        }
        nlohmann::json alerts = nlohmann::json::array();
        for (const auto& alert : family->app.alerts())
            alerts.push_back(
                {{"title", alert.title}, {"message", alert.message}, {"buttons", alert.buttons}});
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& entry : family->app.readEntries(false))
            entries.push_back({{"label", entry.label},
                               {"bundle", entry.bundle},
                               {"cell", entry.cell},
                               {"isController", entry.isController},
                               {"items", entry.items ? entry.items->count() : 0}});
        state["settings"] = {{"entries", entries},
                             {"open", family->app.isOpen()},
                             {"cells", cells},
                             {"alerts", alerts},
                             {"commands", family->commands.received()},
                             {"restarts", family->commands.restarts()}};
        // A list's entries in front of the pane, when a list cell opened them.
        nlohmann::json items = nlohmann::json::array();
        for (const auto& item : family->app.itemCells())
            items.push_back({{"id", item.identifier}, {"checked", item.value == "checked"}});
        state["settings"]["items"] = {{"for", family->app.itemsFor()}, {"entries", items}};
        // How far the list is scrolled, of how far it can be (points).
        state["settings"]["scroll"] = {{"offset", family->app.scrollOffset()},
                                       {"range", family->app.scrollRange()}};
    });
}

} // namespace sim
