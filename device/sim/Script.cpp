/*
 * Turns script text into commands and gives each command the means to check its own words. A
 * ScriptReader takes lines from a seekable stream, parseLine splits them, and next() hands out one
 * Command at a time, stamped with the shared script name and its line number. Whoever runs the
 * command then calls the typed readers, which all fetch their word through text() and throw a
 * ScriptError that names the place. Script files and standard input are both read from a file on
 * disk, so rewind() works for either.
 */
#include "device/sim/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace sim {

namespace {

// Control characters of a message (a NUL in a script line among them) written as "\xNN", so the
// message prints whole and on one line.
std::string printable(const std::string& text) {
    std::string out;
    // Read as unsigned char so that bytes from 0x80 up, such as UTF-8, compare as large values and
    // are kept, and so that the shift below gives an index from 0 to 15. A tab becomes \x09.
    for (unsigned char ch : text) {
        if (ch >= 0x20 && ch != 0x7f) {
            out += static_cast<char>(ch);
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\x";
        out += kHex[ch >> 4];
        out += kHex[ch & 15];
    }
    return out;
}

} // namespace

const std::string& Command::fileName() const {
    // A static string, because the function returns a reference and a Command made without a
    // reader has no name to refer to.
    static const std::string unnamed;
    return file ? *file : unnamed;
}

namespace {

// "FILE:LINE", or the program's name for the script the window's options stand for.
std::string whereIn(const Command& c) {
    if (c.fileName() == kWindowOptionsScript) return c.fileName();
    return c.fileName() + ":" + std::to_string(c.line);
}

} // namespace

// Returns the error rather than throwing it, so callers write `throw error(...)` and the compiler
// sees that the path ends there.
ScriptError Command::error(const std::string& message) const {
    return ScriptError(printable(whereIn(*this) + ": " + message));
}

SetupError Command::setupError(const std::string& message) const {
    // The text from error() already has its place in front and is printable; only the type
    // changes, and with it the exit status.
    return SetupError(error(message).what());
}

void Command::warn(const std::string& message) const {
    std::cerr << printable(whereIn(*this) + ": warning: " + message) << '\n';
}

void Command::expectWords(std::size_t min, std::size_t max, const char* usage) const {
    if (words.size() < min || words.size() > max)
        throw error("usage: " + std::string(usage));
}

const std::string& Command::text(std::size_t i) const {
    // The index check for the readers below: a missing word is reported here before they convert
    // anything.
    if (i >= words.size()) throw error("'" + name + "' needs more words");
    return words[i].text;
}

double Command::number(std::size_t i) const {
    const std::string& s = text(i);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would otherwise
    // refuse a good number.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // An empty word needs its own test, since strtod then stops at the terminating NUL as if all
    // had been read. `*end` refuses "12abc", and isfinite refuses "inf" and "nan", which strtod
    // accepts.
    if (s.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        throw error("'" + s + "' is not a number");
    return v;
}

long long Command::integer(std::size_t i) const {
    const std::string& s = text(i);
    char* end = nullptr;
    errno = 0;
    // Base 10 is fixed, so "010" is 10, while "0x10" and "1.5" stop early and are refused.
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno == ERANGE)
        throw error("'" + s + "' is not a whole number");
    return v;
}

double Command::duration(std::size_t i, std::size_t* used) const {
    const std::string& s = text(i);
    // `unit` is the duration of one of the words' units in seconds.
    const bool inTicks =
        i + 1 < words.size() && (words[i + 1].text == "ticks" || words[i + 1].text == "tick");
    // Shared by the three forms: "200ms" arrives as "200" with 0.001 and gives 0.2 s, "50 ticks"
    // as "50" with 0.02 and gives 1 s. Fractions pass, negative values do not.
    auto parse = [&](const std::string& digits, double unit) {
        char* end = nullptr;
        double v = std::strtod(digits.c_str(), &end);
        if (digits.empty() || *end != '\0' || !std::isfinite(v) || v < 0)
            throw error("'" + s + "' is not a duration (1.5s, 200ms or N ticks)");
        const double seconds = v * unit;
        // The virtual clock runs every tick of the time asked for, about 0.4 s of CPU for a
        // simulated hour: a longer time than this would not end in any sensible time.
        if (seconds > kLongestDuration)
            throw error("'" + (inTicks ? s + " " + words[i + 1].text : s) +
                        "' is longer than a simulated year");
        return seconds;
    };
    if (inTicks) {
        if (used) *used = 2;
        return parse(s, kTickSeconds);
    }
    if (used) *used = 1;
    // Tested before the plain "s": "200ms" ends in an s as well and would leave "200m", which is
    // not a number.
    if (s.size() > 2 && s.compare(s.size() - 2, 2, "ms") == 0)
        return parse(s.substr(0, s.size() - 2), 0.001);
    if (s.size() > 1 && s.back() == 's') return parse(s.substr(0, s.size() - 1), 1);
    throw error("'" + s + "' is not a duration (1.5s, 200ms or N ticks)");
}

// The quotes and the original spacing are gone by now. An index past the last word gives an empty
// string.
std::string Command::rest(std::size_t i) const {
    std::string out;
    for (std::size_t k = i; k < words.size(); ++k) {
        if (k > i) out += ' ';
        out += words[k].text;
    }
    return out;
}

namespace {

// The command on one line, or false for a line of blanks and comments.
bool parseLine(const std::string& raw, Command& cmd) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < raw.size()) {
        char ch = raw[i];
        if (ch == ' ' || ch == '\t') {
            ++i;
            continue;
        }
        // Seen only where a word would start, so "a#b" is one word and not a comment.
        if (ch == '#') break;
        Word w;
        // A quote opens a quoted word only at its start; inside a bare word it is an ordinary
        // character. Quoted "" gives an empty word, which still counts.
        if (ch == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < raw.size()) {
                char c = raw[i++];
                // A backslash takes the next character as it stands, so \n gives the letter n. As
                // the last character of the line it has nothing to escape, and the line ends as an
                // unterminated quote.
                if (c == '\\' && i < raw.size()) {
                    w.text += raw[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    w.text += c;
                }
            }
            if (!closed) throw cmd.error("unterminated quote");
        } else {
            while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t') w.text += raw[i++];
        }
        words.push_back(std::move(w));
    }
    if (words.empty()) return false;
    cmd.name = std::move(words.front().text);
    cmd.words.assign(std::make_move_iterator(words.begin() + 1),
                     std::make_move_iterator(words.end()));
    return true;
}

} // namespace

ScriptReader::ScriptReader(std::unique_ptr<std::istream> in, const std::string& fileName)
    : in_(std::move(in)), file_(std::make_shared<const std::string>(fileName)) {}

ScriptReader ScriptReader::fromText(const std::string& text, const std::string& fileName) {
    return ScriptReader(std::make_unique<std::istringstream>(text), fileName);
}

ScriptReader ScriptReader::fromFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        throw ScriptError(path + ":0: cannot read the script: no such file; nothing was run");
    // A folder or pipe is turned away here, before opening: the reader must be able to go back to
    // the start.
    if (!std::filesystem::is_regular_file(status))
        throw ScriptError(path +
                          ":0: cannot read the script: it is not a regular file (a folder?); "
                          "nothing was run");
    auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*in)
        throw ScriptError(path + ":0: cannot read the script: " + std::strerror(errno) +
                          "; nothing was run");
    return ScriptReader(std::move(in), path);
}

ScriptReader ScriptReader::fromStandardInput() {
    const auto fail = [](const std::string& why) {
        return ScriptError("stdin:0: cannot keep the script from standard input: " + why +
                           "; nothing was run");
    };
    std::string path = (std::filesystem::temp_directory_path() / "ondaline-sim-stdin-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) throw fail(std::strerror(errno));
    char buffer[1 << 16];
    bool ok = true;
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0) break;
        // A read or write cut short by a signal is tried again. Other errors are saved at once,
        // since the close and unlink that follow may change errno.
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            error = errno;
            break;
        }
        // write may take fewer bytes than offered, so it is repeated until the whole block is
        // stored.
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(fd, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                ok = false;
                error = errno;
                break;
            }
            done += put;
        }
        if (!ok) break;
    }
    ::close(fd);
    // Opened while the name still exists, then unlinked before any check below throws, so no
    // outcome leaves the file behind.
    auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
    ::unlink(path.c_str()); // the open stream keeps it until the reader goes
    if (!ok) throw fail(std::strerror(error));
    if (!*in) throw fail("it cannot be read back");
    return ScriptReader(std::move(in), "stdin");
}

// `command` is changed only when a command is found; at the end or on a throw it keeps its old
// value.
bool ScriptReader::next(Command& command) {
    std::string raw;
    while (std::getline(*in_, raw)) {
        // Blank and comment lines are counted too, so that messages give the line an editor shows.
        ++line_;
        // Lines ending in CR LF would otherwise carry the CR in their last word.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Command cmd;
        cmd.file = file_;
        cmd.line = line_;
        if (!parseLine(raw, cmd)) continue;
        command = std::move(cmd);
        return true;
    }
    return false;
}

void ScriptReader::rewind() {
    // Reading to the end leaves the stream failed, and seekg does nothing on a failed stream, so
    // the flags go first. The line count restarts with it, so a second pass reports the same
    // lines.
    in_->clear();
    in_->seekg(0);
    line_ = 0;
}

std::vector<Command> ScriptReader::readAll() {
    std::vector<Command> commands;
    for (Command c; next(c);) commands.push_back(std::move(c));
    return commands;
}

std::vector<Command> parseScript(const std::string& text, const std::string& fileName) {
    return ScriptReader::fromText(text, fileName).readAll();
}

std::vector<Command> loadScript(const std::string& path) {
    return ScriptReader::fromFile(path).readAll();
}

// A word such as say "hi" comes out as "say \"hi\"", the form parseLine undoes.
std::string quoteWord(const std::string& word) {
    std::string q = "\"";
    for (char ch : word) {
        if (ch == '"' || ch == '\\') q += '\\';
        q += ch;
    }
    return q + "\"";
}

} // namespace sim
