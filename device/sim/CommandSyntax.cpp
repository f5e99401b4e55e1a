/*
 * Checks a script command's words against a table of names, word counts and small check functions,
 * and parses dates and level steps. A command goes to CommandTable::check, which finds its entry
 * by name, tests the word count and then calls the entry's check, if it has one. Those checks
 * throw at the first misfit and return nothing, so the values they read are discarded. Each
 * CommandTable copies its entries from kCommands, with handlers empty until setHandler fills them.
 * The shared table behind checkSyntax and isCommandName is const and keeps none.
 */
#include "device/sim/CommandSyntax.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>

namespace sim {

namespace {

// ---- Readers shared by the entries ----

void oneOf(const Command& c, std::size_t i, std::initializer_list<std::string_view> choices,
           const char* usage) {
    // The comparison is exact, so "On" does not pass for "on".
    const std::string& word = c.text(i);
    if (std::find(choices.begin(), choices.end(), word) == choices.end())
        throw c.error("usage: " + std::string(usage));
}

// Calls number() only for the error it raises on a word that is not a number. The caller must know
// that words from up to from + count - 1 exist.
void numbers(const Command& c, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) (void)c.number(i);
}

// A duration that must be the command's last words.
void lastDuration(const Command& c, std::size_t i, const char* usage) {
    // `used` receives how many words the duration took, which differs by form: "wait 1.5s" takes
    // one and "wait 10 ticks" two. Comparing i + used with the size refuses leftovers, as in "wait
    // 1.5s 3", where 0 + 1 is not 2.
    std::size_t used = 0;
    (void)c.duration(i, &used);
    if (c.size() != i + used) throw c.error("usage: " + std::string(usage));
}

// ---- The commands' checks ----

void screen(const Command& c, const char*) {
    numbers(c, 0, c.size());
    // Written as a negated "all above zero" so that a NaN, which fails every comparison, would be
    // refused too. The size test comes before number(2) because the scale may be left out.
    if (!(c.number(0) > 0 && c.number(1) > 0 && (c.size() < 3 || c.number(2) > 0)))
        throw c.error("the screen's size and scale must be positive");
}

void clock(const Command& c, const char*) {
    if (!parseIso8601(c.text(0)))
        throw c.error("'" + c.text(0) + "' is not a date like 2026-12-18T13:00:00Z");
}

void autolock(const Command& c, const char* usage) {
    // "never" is tested first, so that it is not read as a number.
    if (c.text(0) != "never" && !(c.number(0) > 0))
        throw c.error("usage: " + std::string(usage) + " (SECONDS above 0)");
}

void wallpaper(const Command& c, const char* usage) {
    // The table lets one to four words through, but only two shapes are good: "color" with three
    // numbers, or a single word taken as a path. Two or three words end in the usage error.
    if (c.size() == 4 && c.text(0) == "color") return numbers(c, 1, 3);
    if (c.size() != 1) throw c.error("usage: " + std::string(usage));
}

// The kind counts as a word here, so "mic tone 440 -20" has three. The table sets no upper limit
// for mic, which leaves the exact count of each kind to this function.
void mic(const Command& c, const char* usage) {
    const std::string& kind = c.text(0);
    if (kind == "tone") {
        c.expectWords(3, 3, "mic tone HZ DBFS");
        numbers(c, 1, 2);
    } else if (kind == "noise") {
        c.expectWords(2, 2, "mic noise DBFS");
        (void)c.number(1);
    } else if (kind == "silence") {
        c.expectWords(1, 1, "mic silence");
    } else if (kind == "device") {
        c.expectWords(1, 2, "mic device [NAME]");
    } else if (kind == "levels") {
        if (c.size() < 2) throw c.error("usage: mic levels SECONDS:DBFS ...");
        for (std::size_t i = 1; i < c.size(); ++i)
            if (!parseLevelStep(c.text(i))) throw c.error("'" + c.text(i) + "' is not SECONDS:DBFS");
    } else if (kind == "file") {
        const char* fileUsage = "mic file PATH [loop]";
        c.expectWords(2, 3, fileUsage);
        if (c.size() == 3) oneOf(c, 2, {"loop"}, fileUsage);
    } else {
        throw c.error("usage: " + std::string(usage));
    }
}

void micDemo(const Command& c, const char*) {
    // With no word there is nothing to check. The size test must come first, since number(0) would
    // otherwise ask for a missing word.
    if (c.size() == 1 && !(c.number(0) >= 1 && c.number(0) <= kLongestDuration))
        throw c.error("the demo music must last at least 1 s and at most a year");
}

void touch(const Command& c, const char* usage) {
    oneOf(c, 0, {"down", "move", "up"}, usage);
    // After oneOf, whatever is not "up" is "down" or "move", and both need two coordinates. The
    // table's range of one to three words would accept "touch down 5"; the exact count below
    // refuses it.
    if (c.text(0) == "up") return c.expectWords(1, 1, "touch up");
    c.expectWords(3, 3, "touch down|move X Y");
    numbers(c, 1, 2);
}

void settings(const Command& c, const char* usage) {
    oneOf(c, 0, {"open", "close", "set", "tap", "back", "scroll"}, usage);
    const std::string& verb = c.text(0);
    if (verb == "open") c.expectWords(1, 2, "settings open [LABEL]");
    else if (verb == "close") c.expectWords(1, 1, "settings close");
    else if (verb == "set") c.expectWords(3, 3, "settings set ID VALUE");
    else if (verb == "back") c.expectWords(1, 1, "settings back");
    else if (verb == "scroll") {
        c.expectWords(2, 2, "settings scroll POINTS|top|bottom");
        // Only a word other than "top" and "bottom" has to be a number. The final else below can
        // only be "tap", because oneOf has refused every other verb.
        if (c.text(1) != "top" && c.text(1) != "bottom") (void)c.number(1); // a number of points
    } else c.expectWords(2, 2, "settings tap ID");
}

void video(const Command& c, const char* usage) {
    oneOf(c, 0, {"start", "stop"}, usage);
    if (c.text(0) == "stop") return c.expectWords(1, 1, "video stop");
    c.expectWords(2, 3, "video start FILE [FPS]");
    // The rate is optional, so it is read only when the third word is there; 1 and 120 are both
    // accepted.
    if (c.size() == 3 && (c.integer(2) < 1 || c.integer(2) > 120))
        throw c.error("the frame rate must be between 1 and 120");
}

void disk(const Command& c, const char* usage) {
    oneOf(c, 0, {"ok", "full", "readonly", "free", "kill-at"}, usage);
    const std::string& verb = c.text(0);
    if (verb == "free") {
        c.expectWords(2, 2, "disk free BYTES");
        if (c.integer(1) < 0) throw c.error("usage: disk free BYTES (BYTES at least 0)");
    } else if (verb == "kill-at") {
        c.expectWords(2, 2, "disk kill-at N");
        if (c.integer(1) < 1) throw c.error("usage: disk kill-at N (N at least 1)");
    } else {
        // What is left is "ok", "full" or "readonly", none of which takes a further word. The
        // joined string is a temporary that lives until the call returns, so its c_str() is good
        // for the whole check.
        c.expectWords(1, 1, ("disk " + verb).c_str());
    }
}

void logLines(const Command& c, const char* usage) {
    if (c.integer(0) < 1) throw c.error("usage: " + std::string(usage) + " (N at least 1)");
}

void firstIsWholeNumber(const Command& c, const char*) { (void)c.integer(0); }
void bothWholeNumbers(const Command& c, const char*) { (void)c.integer(0), (void)c.integer(1); }
void twoNumbers(const Command& c, const char*) { numbers(c, 0, 2); }
void onOff(const Command& c, const char* usage) { oneOf(c, 0, {"on", "off"}, usage); }
void companionMode(const Command& c, const char* usage) {
    oneOf(c, 0, {"absent", "disabled", "enabled"}, usage);
}
void idiom(const Command& c, const char* usage) { oneOf(c, 0, {"phone", "pad"}, usage); }
void toolbarItem(const Command& c, const char* usage) {
    oneOf(c, 0, {"share", "play", "edit"}, usage);
}
void sheet(const Command& c, const char* usage) { oneOf(c, 0, {"add", "write"}, usage); }
void duration(const Command& c, const char* usage) { lastDuration(c, 0, usage); }
void press(const Command& c, const char* usage) {
    numbers(c, 0, 2);
    lastDuration(c, 2, usage);
}
void drag(const Command& c, const char* usage) {
    numbers(c, 0, 4);
    lastDuration(c, 4, usage);
}

// ---- The entries ----

constexpr std::size_t kAny = static_cast<std::size_t>(-1);

// Every command: its name, its usage, how many words it takes after its name, and its check.
// The handlers are attached by the command families (CommandTable::setHandler).
struct Words {
    std::string_view name;
    const char* usage;
    // Both limits are inclusive and leave out the command's name; kAny, the largest size_t, means
    // no upper limit.
    std::size_t minWords, maxWords;
    void (*check)(const Command&, const char*) = nullptr;
};

// The order matters to suggestions: among equally near names, nearestChoice keeps the earlier one.
// A check may read words up to its entry's minimum without testing the size, so lowering a minimum
// means looking at its check as well.
constexpr Words kCommands[] = {
    // The device's settings.
    {"screen", "screen W H [SCALE]", 2, 3, screen},
    {"clock", "clock ISO8601", 1, 1, clock},
    {"companion", "companion absent|disabled|enabled", 1, 1, companionMode},
    {"seed", "seed N", 1, 1, firstIsWholeNumber},
    {"autolock", "autolock SECONDS|never", 1, 1, autolock},
    {"loglines", "loglines N", 1, 1, logLines},
    {"idiom", "idiom phone|pad", 1, 1, idiom},
    {"wallpaper", "wallpaper PATH | wallpaper color R G B", 1, 4, wallpaper},
    {"mic", "mic tone|noise|silence|levels|file|device ...", 1, kAny, mic},
    {"mic-demo", "mic-demo [SECONDS]", 0, 1, micDemo},
    // Files.
    {"pref", "pref KEY VALUE", 2, 2},
    {"pref-delete", "pref-delete KEY", 1, 1},
    {"pref-file", "pref-file PATH", 1, 1},
    {"put", "put DEVICE-PATH HOST-PATH", 2, 2},
    {"get", "get DEVICE-PATH HOST-PATH", 2, 2},
    {"rm", "rm DEVICE-PATH", 1, 1},
    {"install", "install PKG.deb | install FOLDER", 1, 1},
    {"remove", "remove PACKAGE", 1, 1},
    {"ls", "ls DEVICE-PATH", 1, 1},
    {"disk", "disk ok|full|readonly|free BYTES|kill-at N", 1, 2, disk},
    // The host's life.
    {"boot", "boot", 0, 0},
    {"respring", "respring", 0, 0},
    {"wait", "wait 1.5s | 200ms | N ticks", 1, 2, duration},
    {"display", "display on|off", 1, 1, onOff},
    {"lockbutton", "lockbutton", 0, 0},
    {"home", "home", 0, 0},
    {"unlock", "unlock", 0, 0},
    {"lock", "lock", 0, 0},
    {"page", "page N", 1, 1, firstIsWholeNumber},
    {"notification", "notification TEXT", 0, kAny},
    {"music", "music on|off", 1, 1, onOff},
    // The finger.
    {"touch", "touch down|move X Y | touch up", 1, 3, touch},
    {"press", "press X Y DURATION", 3, 3, press},
    {"tap", "tap X Y", 2, 2, twoNumbers},
    {"drag", "drag X1 Y1 X2 Y2 DURATION", 5, 5, drag},
    {"touch-cancel", "touch-cancel", 0, 0},
    // Alerts, tables, pickers and sheets on the screen.
    {"alert-type", "alert-type TEXT", 0, kAny},
    {"alert-tap", "alert-tap TITLE", 1, 1},
    {"picker", "picker COMPONENT ROW", 2, 2, bothWholeNumbers},
    {"tap-button", "tap-button TITLE", 1, 1},
    {"row-select", "row-select N", 1, 1, firstIsWholeNumber},
    {"row-delete", "row-delete N", 1, 1, firstIsWholeNumber},
    {"toolbar", "toolbar share|play|edit", 1, 1, toolbarItem},
    {"share", "share ACTION", 1, 1},
    {"settings", "settings open [LABEL]|close|set ID VALUE|tap ID|back|scroll POINTS", 1, 3, settings},
    // What the phone shows, written out.
    {"snapshot", "snapshot FILE.png", 1, 1},
    {"dump", "dump FILE.json", 1, 1},
    {"video", "video start FILE [FPS] | video stop", 1, 3, video},
    {"caption", "caption [TEXT]", 0, kAny},
    {"sheet", "sheet add LABEL | sheet write FILE.png", 2, 2, sheet},
    // The window's own.
    {"key", "key NAME (a key of the window: v, f, c, l, h, u, k, left, right, ...)", 1, 1},
    {"help", "help", 0, 0},
    {"quit", "quit", 0, 0},
};

// Levenshtein distance (insert, delete, replace, one each) kept in a single row. Before turn i the
// row holds the distances from the first i - 1 letters of `a` to each prefix of `b`. For "lok" and
// "lock" the row ends as 3 2 1 1 1, so the distance is 1.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old value has to be saved before it is overwritten, as it is the diagonal
            // neighbour of the next column.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

CommandTable::CommandTable() {
    entries_.reserve(std::size(kCommands));
    for (const Words& w : kCommands)
        entries_.push_back({w.name, w.usage, w.minWords, w.maxWords, w.check, {}});
}

// The entry's words and check stay as they are; only the handler changes.
void CommandTable::setHandler(std::string_view name, CommandHandler run) {
    for (CommandEntry& e : entries_)
        if (e.name == name) {
            e.run = std::move(run);
            return;
        }
    throw std::logic_error("the command table has no entry '" + std::string(name) + "'");
}

// The pointer leads into the table's own vector, which does not grow after construction, so it
// holds as long as the table lives and is not assigned to.
const CommandEntry* CommandTable::find(std::string_view name) const {
    for (const CommandEntry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

const CommandEntry& CommandTable::check(const Command& command) const {
    const CommandEntry* entry = find(command.name);
    if (!entry) throw command.error(unknownCommandMessage(command.name));
    // The count must be tested before the entry's own check, which reads words by index and relies
    // on their being there.
    command.expectWords(entry->minWords, entry->maxWords, entry->usage);
    if (entry->checkWords) entry->checkWords(command, entry->usage);
    return *entry;
}

const CommandTable& commandTable() {
    static const CommandTable table;
    return table;
}

bool isCommandName(std::string_view name) { return commandTable().find(name) != nullptr; }

std::string nearestChoice(std::string_view name, const std::vector<std::string>& choices) {
    std::string best;
    // The comparison below is strict, so 3 admits distances of 1 and 2, and a tie keeps the
    // earlier choice. A choice equal to the name is passed over, since suggesting it would say
    // nothing.
    std::size_t bestDistance = 3; // suggest only a near miss
    for (const std::string& choice : choices) {
        const std::size_t d = editDistance(name, choice);
        if (d < bestDistance && choice != name) {
            bestDistance = d;
            best = choice;
        }
    }
    return best;
}

std::string unknownCommandMessage(const std::string& name) {
    // Built once, on the first unknown command, and kept for later ones.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Words& w : kCommands)
            all.emplace_back(w.name);
        return all;
    }();
    const std::string best = nearestChoice(name, names);
    return "unknown command '" + name + "'" +
           (best.empty() ? "" : " (did you mean '" + std::string(best) + "'?)") +
           "; the commands are listed in ondaline-sim(1)";
}

void checkSyntax(const Command& command) { (void)commandTable().check(command); }

void checkSyntax(const std::vector<Command>& script) {
    for (const Command& c : script) checkSyntax(c);
}

std::optional<LevelStepWord> parseLevelStep(const std::string& w) {
    const auto colon = w.find(':');
    if (colon == std::string::npos) return std::nullopt;
    char* e1 = nullptr;
    char* e2 = nullptr;
    const double secs = std::strtod(w.c_str(), &e1);
    const double db = std::strtod(w.c_str() + colon + 1, &e2);
    // The first number must end exactly at the colon and the second at the end of the word, so
    // "2:-20" gives 2 and -20 while "2s:-20" is refused. The tests against the starting points
    // catch an empty side, as in ":-20", where strtod reads nothing and stops at the colon anyway.
    // The form !(secs >= 0) also refuses NaN, and the upper limit refuses infinity.
    if (e1 != w.c_str() + colon || e1 == w.c_str() || *e2 != '\0' ||
        e2 == w.c_str() + colon + 1 || !(secs >= 0) || !std::isfinite(db) ||
        secs > kLongestDuration)
        return std::nullopt;
    return LevelStepWord{secs, db};
}

std::optional<double> parseIso8601(const std::string& s) {
    std::tm tm{};
    int offsetSign = 0, oh = 0, om = 0;
    double fraction = 0;
    const char* p = strptime(s.c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
    if (!p) p = strptime(s.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    if (!p) return std::nullopt;
    // strptime's %S stops at whole seconds, so a fraction is read apart, from its point on: ".5Z"
    // gives 0.5 and leaves "Z". A lone point is not consumed and is refused by the test for
    // leftovers.
    if (*p == '.') {
        char* end = nullptr;
        fraction = std::strtod(p, &end);
        p = end;
    }
    if (*p == 'Z') ++p;
    else if (*p == '+' || *p == '-') {
        offsetSign = *p == '+' ? 1 : -1;
        int used = 0;
        // %n does not count towards sscanf's result, so 2 means hours and minutes were both read.
        // For "+01:00" `used` is 5, and p moves 6 on, past the sign as well. "+0100" has no colon
        // and is refused.
        if (std::sscanf(p + 1, "%2d:%2d%n", &oh, &om, &used) != 2) return std::nullopt;
        p += 1 + used;
    }
    if (*p) return std::nullopt;
    // timegm reads the fields as UTC whatever the host's time zone. The offset is subtracted
    // because local time runs ahead of UTC by it: 13:00:00+01:00 loses 3600 seconds and becomes
    // 12:00:00 UTC. Without a zone the offset is zero.
    return static_cast<double>(timegm(&tm)) + fraction - offsetSign * (oh * 3600 + om * 60);
}

} // namespace sim
