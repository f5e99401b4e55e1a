// How memos get their names: the numbered default, the names that can be a memo's file name, and
// the free name a save or a rename may use.
//
// A memo's name is its file's base name, so it must be one file-name component directly inside
// the recordings folder: not empty, no "/", no NUL, not "." or "..", and short enough that the
// name with ".m4a" fits the file system's limit of 255 bytes. A name that is not is never used
// to form a path.
//
// Nothing a save does may lose a recording: a name that is taken (its file exists, or a row
// already carries it) is not overwritten; the save takes the first free name made from it by
// appending " 2", " 3", and so on. A name that cannot be a file name saves under the numbered
// default instead. A rename onto a taken or unusable name is refused.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ondaline {

inline constexpr const char* kDefaultNameFormat = "Recording %d";
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The free-number rule over the row titles: the smallest n, counting up from 1, such that neither
// "Recording n" nor "Recording n+1" is a title; then "Recording n".
std::string freeNumberName(const std::vector<std::string>& titles);

// Whether the name can be a memo's file name (see the header comment).
bool isFileNameComponent(std::string_view name);

using NameTaken = std::function<bool(const std::string&)>;

// The name a save uses: the typed name, or `defaultName` when it is empty or cannot be a file
// name; then, when that name is taken, the first of "name 2", "name 3", ... that is free and can
// be a file name (falling back to the numbered default when the typed name is too long to carry
// a number).
std::string saveName(const std::string& typed, const std::string& defaultName,
                     const NameTaken& taken);

// Why a rename to `typed` is refused, or nothing when it may go ahead.
enum class RenameRefusal { None, Empty, NotAFileName, Taken };
RenameRefusal renameRefusal(const std::string& typed, const NameTaken& taken);

} // namespace ondaline
