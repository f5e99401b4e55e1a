// Arbitrary bytes into the package manager's control-file reader, as a package's control file or
// the database's status file: every paragraph read is written back and must read again as the
// same fields; every field is read as a relationship; every Version is compared with itself and
// with the others (zero with itself, the opposite sign the other way round). An error is an
// expected answer; any crash, sanitizer report, hang or broken rule is a fault.
#include "device/springboard/ControlFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

volatile std::size_t sink;

void require(bool condition) {
    if (!condition) std::abort();
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto paragraphs = springboard::parseControlParagraphs(text);
    if (!paragraphs) return 0;
    std::vector<std::string> versions;
    for (const springboard::ControlParagraph& p : *paragraphs) {
        auto again = springboard::parseControlFile(p.text());
        require(again.ok() && again->fields.size() == p.fields.size());
        for (std::size_t i = 0; i < p.fields.size(); ++i)
            require(again->fields[i].value == p.fields[i].value);
        for (const springboard::ControlField& f : p.fields) {
            if (auto relations = springboard::parseRelations(f.value)) {
                for (const auto& group : *relations)
                    for (const springboard::Relation& r : group) {
                        require(springboard::isValidPackageName(r.name));
                        sink = springboard::satisfies(r, f.value);
                    }
            }
            sink = springboard::isValidPackageName(f.value);
        }
        if (const std::string* v = p.find("Version"); v && springboard::isValidVersion(*v))
            versions.push_back(*v);
    }
    for (const std::string& a : versions) {
        require(springboard::compareVersions(a, a) == 0);
        for (const std::string& b : versions)
            require(sign(springboard::compareVersions(a, b)) ==
                    -sign(springboard::compareVersions(b, a)));
    }
    return 0;
}
