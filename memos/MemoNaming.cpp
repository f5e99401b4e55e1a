/*
 * Picks and checks memo names without touching the disk or the list itself. What is in use comes
 * from the caller, as a list of titles or as a `NameTaken` predicate. Saving always looks for
 * another name, while renaming only reports why it can't go ahead.
 */
#include "memos/MemoNaming.h"

#include "platform/foundation/Format.h"

#include <algorithm>

namespace ondaline {

namespace {

constexpr std::string_view kExtension = ".m4a";

bool hasTitle(const std::vector<std::string>& titles, const std::string& name) {
    return std::find(titles.begin(), titles.end(), name) != titles.end();
}

std::string numbered(int n) {
    return foundation::format(kDefaultNameFormat, n);
}

// The first of base, "base 2", "base 3", ... that is free; empty when a numbered form no longer
// fits a file name.
std::string firstFree(const std::string& base, const NameTaken& taken) {
    if (!taken(base)) return base;
    // Ends even if every candidate is taken, since the growing number finally exceeds the length
    // limit.
    for (int n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!isFileNameComponent(candidate)) return {};
        if (!taken(candidate)) return candidate;
    }
}

} // namespace

std::string freeNumberName(const std::vector<std::string>& titles) {
    int n = 1;
    // With "Recording 1" and "Recording 3" listed, 1, 2 and 3 are passed over and the answer is
    // "Recording 4".
    while (hasTitle(titles, numbered(n)) || hasTitle(titles, numbered(n + 1)))
        ++n;
    return numbered(n);
}

bool isFileNameComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    // Counts bytes, not characters: 251 remain for the name once ".m4a" is added.
    return name.size() + kExtension.size() <= kMaxFileNameBytes;
}

std::string saveName(const std::string& typed, const std::string& defaultName,
                     const NameTaken& taken) {
    const std::string& base = isFileNameComponent(typed) ? typed : defaultName;
    std::string name = firstFree(base, taken);
    // A taken name of 251 bytes gets here, as " 2" would make it 257 with the extension.
    if (name.empty()) name = firstFree(defaultName, taken);
    return name;
}

RenameRefusal renameRefusal(const std::string& typed, const NameTaken& taken) {
    // Tested first because the next check also rejects an empty name and would hide this reason.
    if (typed.empty()) return RenameRefusal::Empty;
    if (!isFileNameComponent(typed)) return RenameRefusal::NotAFileName;
    if (taken(typed)) return RenameRefusal::Taken;
    return RenameRefusal::None;
}

} // namespace ondaline
