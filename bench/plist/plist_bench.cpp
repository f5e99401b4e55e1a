// The property-list reader on the old text form (our own reader) against the XML form (libplist's
// reader), on the same content: a specifier file of 80 cells, each a dictionary of strings with a
// list of titles and values, as a Settings pane ships it. Each side turns the bytes held in memory
// into the same foundation objects through the one entry point, `foundation::plist::parse`, which
// tells the encoding from the bytes: the text side runs the text reader, the XML side libplist's
// XML parser and the conversion of its tree. No file is read on either side.
//
// ratio plist-text-vs-xml: seconds per text parse / seconds per XML parse (goal: at most 2).
#include "bench/support/Ratio.h"
#include "platform/foundation/Foundation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

Ref<NSString> S(const std::string& s) { return make<NSString>(s); }

// The content: strings, arrays and dictionaries only, since the text form has no other scalars.
Ref<NSDictionary> content() {
    NSArray::Storage items;
    for (int i = 0; i < 80; ++i) {
        const std::string n = std::to_string(i);
        NSArray::Storage titles, values;
        for (int k = 0; k < 4; ++k) {
            titles.push_back(S("Choice \"" + std::to_string(k) + "\" of cell " + n));
            values.push_back(S("value" + std::to_string(k)));
        }
        items.push_back(make<NSDictionary>(NSDictionary::Storage{
            {S("cell"), S(i % 2 ? "PSLinkListCell" : "PSSwitchCell")},
            {S("label"), S("Setting number " + n + "\twith a tab")},
            {S("key"), S("setting" + n)},
            {S("default"), S(i % 3 ? "YES" : "0.5")},
            {S("defaults"), S("com.example.preferences")},
            {S("PostNotification"), S("com.example.preferences/changed")},
            {S("detail"), S("PSListItemsController")},
            {S("validTitles"), make<NSArray>(std::move(titles))},
            {S("validValues"), make<NSArray>(std::move(values))},
        }));
    }
    return make<NSDictionary>(NSDictionary::Storage{
        {S("title"), S("Example")},
        {S("items"), make<NSArray>(std::move(items))},
    });
}

// The old text form of the content, written the way people write it by hand.
void writeText(id o, std::string& out, int indent) {
    const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    if (auto* s = cast<NSString>(o)) {
        out += '"';
        for (char c : s->string()) {
            if (c == '"' || c == '\\') out += '\\';
            if (c == '\t') {
                out += "\\t";
                continue;
            }
            out += c;
        }
        out += '"';
    } else if (auto* a = cast<NSArray>(o)) {
        out += "(\n";
        for (const auto& item : *a) {
            out += pad + "  ";
            writeText(item.get(), out, indent + 1);
            out += ",\n";
        }
        out += pad + ")";
    } else if (auto* d = cast<NSDictionary>(o)) {
        out += "{\n";
        for (const auto& [key, value] : *d) {
            out += pad + "  " + key->string() + " = ";
            writeText(value.get(), out, indent + 1);
            out += ";\n";
        }
        out += pad + "}";
    }
}

std::vector<std::uint8_t> textBytes, xmlBytes;

void prepare() {
    Ref<NSDictionary> c = content();
    std::string text = "// a specifier file\n";
    writeText(c.get(), text, 0);
    textBytes.assign(text.begin(), text.end());
    if (!foundation::plist::serialize(c.get(), NSPropertyListFormat::XML, xmlBytes)) std::abort();
    // Both sides must read the same objects, or the ratio compares different work.
    Ref<NSObject> fromText = foundation::plist::parse(textBytes);
    Ref<NSObject> fromXml = foundation::plist::parse(xmlBytes);
    if (!fromText || !fromXml || !fromText->isEqual(fromXml.get()) || !fromText->isEqual(c.get()))
        std::abort();
}

void parseText() { benchmark::DoNotOptimize(foundation::plist::parse(textBytes)); }
void parseXml() { benchmark::DoNotOptimize(foundation::plist::parse(xmlBytes)); }

void BM_ParseText(benchmark::State& state) {
    for (auto _ : state) parseText();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textBytes.size()));
}
void BM_ParseXml(benchmark::State& state) {
    for (auto _ : state) parseXml();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xmlBytes.size()));
}
BENCHMARK(BM_ParseText);
BENCHMARK(BM_ParseXml);

} // namespace

int main(int argc, char** argv) {
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double text = benchsupport::secondsPerCall(parseText, 300);
    const double xml = benchsupport::secondsPerCall(parseXml, 300);
    benchsupport::printRatio("plist-text-vs-xml", text / xml);
}
