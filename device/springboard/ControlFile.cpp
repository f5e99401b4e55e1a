/*
 * Reads, edits and writes dpkg-style control paragraphs, and checks and compares the versions and
 * relationship fields in them. parseControlParagraphs cuts text into lines and gathers fields into
 * paragraphs; parseControlFile runs it and accepts a single result. A Depends value taken from a
 * paragraph goes to parseRelations, which checks its names and versions, and satisfies then tests
 * one alternative through compareVersions. Both isValidVersion and compareVersions rely on split
 * for the parts of a version. The functions share no changing state, and a parse failure comes
 * back as an Expected error, not an exception.
 */
#include "device/springboard/ControlFile.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace springboard {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for a negative char, which a byte
               // above 127 is where char is signed.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into the argument, so the text must outlive it; text of blanks alone gives
// an empty view. A newline is not a blank here.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(" \t\r");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// The fields whose spelling dpkg fixes when it writes the database.
constexpr std::array<std::string_view, 30> kKnownFields = {
    "Package",    "Status",    "Essential", "Priority",     "Section",     "Installed-Size",
    "Maintainer", "Author",    "Name",      "Architecture", "Multi-Arch",  "Source",
    "Version",    "Replaces",  "Provides",  "Depends",      "Pre-Depends", "Recommends",
    "Suggests",   "Breaks",    "Conflicts", "Enhances",     "Conffiles",   "Description",
    "Homepage",   "Depiction", "Icon",      "Tag",          "Built-Using", "Config-Version",
};

std::string_view spelling(std::string_view name) {
    for (std::string_view known : kKnownFields)
        if (sameName(known, name)) return known;
    return name;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// dpkg's weight of a character in a non-digit run.
int order(char c) {
    // A digit weighs the same as the end of the text. So "1.0~rc" sorts before "1.0" (-1 against
    // 0), and "1.0a" after it (97 against 0).
    if (isDigit(c)) return 0;
    if (isAlpha(c)) return c;
    if (c == '~') return -1;
    if (c) return static_cast<unsigned char>(c) + 256;
    return 0;
}

// Takes turns over a run of non-digits, compared by weight, and a run of digits, compared as a
// number of any length without converting it. For "1.10" against "1.9" the first digits differ by
// -8, but the left number still has a digit when the right one has ended, so it is the larger and
// the result is 1.
int compareParts(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    auto at = [](std::string_view s, std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    while (i < a.size() || j < b.size()) {
        int firstDifference = 0;
        while ((i < a.size() && !isDigit(a[i])) || (j < b.size() && !isDigit(b[j]))) {
            const int ac = order(at(a, i)), bc = order(at(b, j));
            if (ac != bc) return ac - bc;
            ++i;
            ++j;
        }
        // Leading zeros do not count, so "1.01" and "1.1" are equal.
        while (at(a, i) == '0')
            ++i;
        while (at(b, j) == '0')
            ++j;
        while (isDigit(at(a, i)) && isDigit(at(b, j))) {
            if (!firstDifference) firstDifference = at(a, i) - at(b, j);
            ++i;
            ++j;
        }
        // More digits left means a larger number, whatever the first difference was; that one
        // decides only between numbers of equal length.
        if (isDigit(at(a, i))) return 1;
        if (isDigit(at(b, j))) return -1;
        if (firstDifference) return firstDifference;
    }
    return 0;
}

struct VersionParts {
    unsigned long long epoch = 0;
    std::string_view upstream, revision;
};

// The epoch ends at the first colon and the revision starts after the last dash: "1:2.0-3-4" gives
// epoch 1, upstream "2.0-3" and revision "4". Absent parts are 0 and empty. The parts are views
// into the argument, which must outlive them, and nothing is validated here: a non-digit in the
// epoch counts as 0.
VersionParts split(std::string_view version) {
    VersionParts parts;
    version = trimmed(version);
    if (const auto colon = version.find(':'); colon != std::string_view::npos) {
        for (char c : version.substr(0, colon))
            parts.epoch = parts.epoch * 10 + static_cast<unsigned>(isDigit(c) ? c - '0' : 0);
        version.remove_prefix(colon + 1);
    }
    if (const auto dash = version.rfind('-'); dash != std::string_view::npos) {
        parts.revision = version.substr(dash + 1);
        version = version.substr(0, dash);
    }
    parts.upstream = version;
    return parts;
}

} // namespace

// The pointer leads into fields, so adding or erasing a field can leave it dangling.
const std::string* ControlParagraph::find(std::string_view name) const {
    for (const ControlField& f : fields)
        if (sameName(f.name, name)) return &f.value;
    return nullptr;
}

std::string ControlParagraph::get(std::string_view name) const {
    const std::string* value = find(name);
    return value ? *value : std::string();
}

void ControlParagraph::set(std::string_view name, std::string value) {
    for (ControlField& f : fields)
        if (sameName(f.name, name)) {
            f.value = std::move(value);
            return;
        }
    fields.push_back({std::string(name), std::move(value)});
}

void ControlParagraph::erase(std::string_view name) {
    std::erase_if(fields, [&](const ControlField& f) { return sameName(f.name, name); });
}

std::string ControlParagraph::text() const {
    std::string out;
    for (const ControlField& f : fields) {
        out += spelling(f.name);
        out += ':';
        // A value whose first line is blank starts with '\n', and a space here would leave a
        // trailing blank after the colon: "Conffiles:" with " /etc/a" below it is held as "\n
        // /etc/a".
        if (!f.value.empty() && f.value.front() != '\n') out += ' ';
        out += f.value;
        out += '\n';
    }
    return out;
}

foundation::Expected<std::vector<ControlParagraph>> parseControlParagraphs(std::string_view text) {
    std::vector<ControlParagraph> paragraphs;
    ControlParagraph current;
    std::size_t lineNumber = 0;
    auto fail = [&](const std::string& why) {
        return foundation::Error{"line " + std::to_string(lineNumber) + ": " + why};
    };
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimmed(line).empty()) {
            if (!current.empty()) paragraphs.push_back(std::move(current));
            current = {};
            continue;
        }
        if (line.front() == '#') continue;
        if (line.front() == ' ' || line.front() == '\t') {
            if (current.empty()) return fail("a continuation line with no field above it");
            current.fields.back().value += '\n';
            current.fields.back().value += withoutTrailingBlanks(line);
            continue;
        }
        const auto colon = line.find(':');
        // With no colon the name is empty and the check below fails, so the colon + 1 further down
        // is reached only with a real position.
        const std::string_view name = colon == std::string_view::npos ? "" : line.substr(0, colon);
        if (name.empty() || name.find_first_of(" \t") != std::string_view::npos)
            return fail("'" + std::string(line.substr(0, 60)) + "' is not a field (Name: value)");
        if (current.find(name)) return fail("the field " + std::string(name) + " is given twice");
        current.fields.push_back({std::string(name), std::string(trimmed(line.substr(colon + 1)))});
    }
    if (!current.empty()) paragraphs.push_back(std::move(current));
    return paragraphs;
}

foundation::Expected<ControlParagraph> parseControlFile(std::string_view text) {
    auto paragraphs = parseControlParagraphs(text);
    if (!paragraphs) return foundation::Error{paragraphs.error()};
    if (paragraphs->empty()) return foundation::Error{"it is empty"};
    if (paragraphs->size() > 1) return foundation::Error{"it holds more than one paragraph"};
    return std::move(paragraphs->front());
}

bool isValidPackageName(std::string_view name) {
    if (name.empty() || !(isAlpha(name[0]) || isDigit(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.' || c == '_';
    });
}

bool isValidVersion(std::string_view version) {
    if (version.empty() || trimmed(version) != version) return false;
    if (const auto colon = version.find(':'); colon != std::string_view::npos) {
        // split would read a bad epoch digit as 0, so the epoch is checked on the original text.
        const std::string_view epoch = version.substr(0, colon);
        if (epoch.empty() || !std::all_of(epoch.begin(), epoch.end(), isDigit)) return false;
    }
    const VersionParts parts = split(version);
    if (parts.upstream.empty() || !isDigit(parts.upstream.front())) return false;
    // Tells "1.0-", with a dash and nothing after it, from "1.0", which has no revision at all.
    if (version.rfind('-') != std::string_view::npos && parts.revision.empty()) return false;
    auto allowed = [](char c) {
        return isAlpha(c) || isDigit(c) || c == '.' || c == '+' || c == '~' || c == '-' || c == ':';
    };
    return std::all_of(parts.upstream.begin(), parts.upstream.end(), allowed) &&
           std::all_of(parts.revision.begin(), parts.revision.end(),
                       [&](char c) { return allowed(c) && c != '-' && c != ':'; });
}

// Only the sign counts. An epoch outweighs the rest, so "1:1.0" is newer than "2.0"; a missing
// revision equals a zero one, so "1.0" and "1.0-0" are the same.
int compareVersions(std::string_view a, std::string_view b) {
    const VersionParts x = split(a), y = split(b);
    if (x.epoch != y.epoch) return x.epoch < y.epoch ? -1 : 1;
    if (int r = compareParts(x.upstream, y.upstream)) return r;
    return compareParts(x.revision, y.revision);
}

foundation::Expected<std::vector<std::vector<Relation>>> parseRelations(std::string_view field) {
    std::vector<std::vector<Relation>> groups;
    std::string text(field);
    // A field folded over lines holds newlines, which trimmed does not remove.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::string_view rest = text;
    while (!trimmed(rest).empty()) {
        const auto comma = rest.find(',');
        const std::string_view group = trimmed(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (group.empty()) continue; // "a, , b" and a trailing comma
        std::vector<Relation> alternatives;
        std::string_view options = group;
        while (true) {
            const auto bar = options.find('|');
            std::string_view one = trimmed(options.substr(0, bar));
            Relation r;
            const auto paren = one.find('(');
            // The name ends at the first blank, '(', '[' or '<', whichever comes first; npos is
            // the largest value, so std::min passes over a missing one.
            std::string_view name =
                trimmed(one.substr(0, std::min(paren, one.find_first_of(" \t[<"))));
            if (const auto qualifier = name.find(':'); qualifier != std::string_view::npos)
                name = name.substr(0, qualifier);
            if (name.empty() || !isValidPackageName(name))
                return foundation::Error{"'" + std::string(group) + "' names no package"};
            r.name = name;
            if (paren != std::string_view::npos) {
                const auto close = one.find(')', paren);
                if (close == std::string_view::npos)
                    return foundation::Error{"'" + std::string(group) + "' has no ')'"};
                std::string_view constraint = trimmed(one.substr(paren + 1, close - paren - 1));
                const auto opEnd = constraint.find_first_not_of("<>=");
                // An operator is required inside the parentheses: "(1.0)" gives an empty op, which
                // is refused below. So an empty op in a result means that there was no constraint,
                // which satisfies relies on.
                r.op = constraint.substr(0, opEnd);
                if (r.op == "<") r.op = "<=";
                if (r.op == ">") r.op = ">=";
                // For "(>=)" opEnd is npos, and substr would throw for a start past the end; the
                // clamp gives an empty version, which isValidVersion refuses.
                r.version = trimmed(constraint.substr(std::min(opEnd, constraint.size())));
                if ((r.op != "<<" && r.op != "<=" && r.op != "=" && r.op != ">=" && r.op != ">>") ||
                    !isValidVersion(r.version))
                    return foundation::Error{"'" + std::string(group) +
                                             "' has a version constraint that does not read"};
            }
            alternatives.push_back(std::move(r));
            if (bar == std::string_view::npos) break;
            options = options.substr(bar + 1);
        }
        groups.push_back(std::move(alternatives));
    }
    return groups;
}

bool satisfies(const Relation& relation, std::string_view version) {
    if (relation.op.empty()) return true;
    // An empty version would compare as older than "1.0" and so pass "<= 1.0".
    if (version.empty()) return false;
    const int c = compareVersions(version, relation.version);
    if (relation.op == "<<") return c < 0;
    if (relation.op == "<=") return c <= 0;
    if (relation.op == "=") return c == 0;
    if (relation.op == ">=") return c >= 0;
    return c > 0;
}

} // namespace springboard
