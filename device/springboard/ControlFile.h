// Control files as the package manager reads and writes them: a package's `control`, and the
// database's `status`, which is one such paragraph per package.
//
// A paragraph is lines "Field: value"; a line that starts with a space or a tab continues the
// field above it (a Description's long text, a Depends folded over lines); blank lines separate
// paragraphs. Field names are matched in any case ("package:" is "Package"), trailing spaces and
// a carriage return at the end of a line are dropped, and lines starting with '#' are comments.
// A value keeps its continuation lines as written, joined by '\n' (each with its leading blank),
// so that writing the paragraph back gives the same text.
//
// Versions compare as dpkg compares them: epoch, then the upstream version, then the revision,
// each with dpkg's order of characters ('~' before everything, even the end; letters before
// other characters; runs of digits as numbers). Relationship fields (Depends, Pre-Depends,
// Provides) are comma-separated groups of alternatives "a | b (>= 1.0)".
#pragma once

#include "platform/foundation/Expected.h"

#include <string>
#include <string_view>
#include <vector>

namespace springboard {

struct ControlField {
    std::string name;  // as the file spells it
    std::string value; // see the header comment
};

class ControlParagraph {
public:
    // The value of the field (any case), or nothing.
    [[nodiscard]] const std::string* find(std::string_view name) const;
    // The value, or "" when the field is absent.
    [[nodiscard]] std::string get(std::string_view name) const;
    // Replaces the field's value (keeping its place) or appends the field.
    void set(std::string_view name, std::string value);
    void erase(std::string_view name);
    [[nodiscard]] bool empty() const { return fields.empty(); }
    // The paragraph's lines, each ending in '\n', with the field names dpkg writes spelled its
    // way ("Pre-Depends" for "pre-depends"); no blank line after it.
    [[nodiscard]] std::string text() const;

    std::vector<ControlField> fields;
};

// Every paragraph of the text; an error with the line number for a line that is neither a field
// nor a continuation, a continuation with no field above it, or a field given twice.
[[nodiscard]] foundation::Expected<std::vector<ControlParagraph>>
parseControlParagraphs(std::string_view text);
// Exactly one paragraph (a package's control file).
[[nodiscard]] foundation::Expected<ControlParagraph> parseControlFile(std::string_view text);

// A package name as dpkg takes it: a letter or digit, then letters, digits, '+', '-', '.' or '_'.
// Such a name is also a safe file name in the database's info folder.
[[nodiscard]] bool isValidPackageName(std::string_view name);

// A version as dpkg takes it: [EPOCH:]UPSTREAM[-REVISION], the epoch digits, the upstream
// version starting with a digit, only letters, digits and ".+~-:" in it.
[[nodiscard]] bool isValidVersion(std::string_view version);
// Below zero when a sorts before b, zero when they are the same version, above zero after.
[[nodiscard]] int compareVersions(std::string_view a, std::string_view b);

// One alternative of a relationship: "name (>= 1.0)".
struct Relation {
    std::string name;    // without an architecture qualifier (":any")
    std::string op;      // "", "<<", "<=", "=", ">=", ">>" ("<" and ">" read as "<=" and ">=")
    std::string version; // empty when op is
};
// A relationship field's groups; each group holds its alternatives. An error for a group that
// names no package or has a version constraint that does not read.
[[nodiscard]] foundation::Expected<std::vector<std::vector<Relation>>>
parseRelations(std::string_view field);
// Whether `version` satisfies the relation's constraint (any version does when it has none).
[[nodiscard]] bool satisfies(const Relation& relation, std::string_view version);

} // namespace springboard
