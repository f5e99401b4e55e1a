// The script language of `ondaline-sim run`: one command a line, words separated by spaces, a
// word in double quotes may hold spaces ("\"" and "\\" escape inside), "#" starts a comment.
//
// Parsing checks only the shape of a line; each command's words are checked where the command
// runs, through the typed readers of `Command`, which report `FILE:LINE: message`.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// A script error, already formatted as "FILE:LINE: message".
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command that could not set the device up (there is no capture device to hear): the program
// exits with status 1, as for a device root it cannot use, rather than a script error's 2.
struct SetupError : ScriptError {
    using ScriptError::ScriptError;
};

struct Word {
    std::string text;
    bool quoted = false;
};

class Command {
public:
    // The script's name, shared by all its commands: a long script costs its words, not one copy
    // of its name a line.
    std::shared_ptr<const std::string> file;
    int line = 0;
    std::string name;
    std::vector<Word> words; // after the name

    [[nodiscard]] const std::string& fileName() const;
    [[nodiscard]] std::size_t size() const { return words.size(); }
    [[nodiscard]] ScriptError error(const std::string& message) const;
    [[nodiscard]] SetupError setupError(const std::string& message) const;
    // Prints "FILE:LINE: warning: message" on standard error: the command runs, but what it was
    // given is likely a slip (a settings key or value nobody reads, a page that is not there).
    void warn(const std::string& message) const;
    // Fails unless the command has between `min` and `max` words after its name.
    void expectWords(std::size_t min, std::size_t max, const char* usage) const;

    [[nodiscard]] const std::string& text(std::size_t i) const;
    [[nodiscard]] double number(std::size_t i) const;
    [[nodiscard]] long long integer(std::size_t i) const;
    // "1.5s", "200ms", or "N ticks" (two words; a tick is 0.02 s) starting at word i, at most
    // `kLongestDuration`; `used` receives how many words it took.
    [[nodiscard]] double duration(std::size_t i, std::size_t* used = nullptr) const;
    // Everything from word i on, joined by single spaces.
    [[nodiscard]] std::string rest(std::size_t i) const;
};

// A script read a command at a time, from a text or a file: a script of any length costs the
// memory of one line, and it can be read again from the start (a first pass checks it, a second
// runs it).
class ScriptReader {
public:
    static ScriptReader fromText(const std::string& text, const std::string& fileName);
    // A file that cannot be read is a ScriptError naming it.
    static ScriptReader fromFile(const std::string& path);
    // The script on standard input (`run -`), named "stdin" in messages. It is kept in an
    // unnamed temporary file as it arrives, so that it can be read twice like a file.
    static ScriptReader fromStandardInput();

    // The next command into `command`, or false at the end. Throws ScriptError for an
    // unterminated quote.
    bool next(Command& command);
    // Back to the first line.
    void rewind();
    // The commands from here to the end.
    std::vector<Command> readAll();

private:
    ScriptReader(std::unique_ptr<std::istream> in, const std::string& fileName);

    std::unique_ptr<std::istream> in_;
    std::shared_ptr<const std::string> file_;
    int line_ = 0;
};

// Parses a whole script. Throws ScriptError for an unterminated quote.
std::vector<Command> parseScript(const std::string& text, const std::string& fileName);
// Reads and parses a script file; a missing file is a ScriptError naming it.
std::vector<Command> loadScript(const std::string& path);
// A word in quotes, with quotes and backslashes escaped, that parses back to `word`: for the
// script lines programs write (the demo's, the live window's startup and keys).
std::string quoteWord(const std::string& word);

// The name of the script that the live window's options stand for (its screen, microphone, boot
// and form): its messages name the program rather than a line of it, "ondaline-sim window:
// no microphone: ...".
inline constexpr const char* kWindowOptionsScript = "ondaline-sim window";

inline constexpr double kTickSeconds = 0.02;
// A simulated year (365 days): the longest duration a script may ask for.
inline constexpr double kLongestDuration = 365.0 * 24 * 3600;

} // namespace sim
