// Debian packages made in a test, with libarchive: a control file and data members, written as
// the ecosystem's tools write them (an `ar` archive of debian-binary, control.tar.gz and
// data.tar.gz). The data archive streams into memory through a callback, so that a package of many
// members can be made; a member may also be a run of zero bytes of any size, made as it is written.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace debtest {

struct TarEntry {
    std::string name;
    unsigned type = AE_IFREG;
    std::string text;        // the file's bytes, or a link's target
    std::uint64_t zeros = 0; // a regular file of this many zero bytes instead of `text`
};

inline la_ssize_t appendTo(archive*, void* data, const void* bytes, std::size_t size) {
    auto* out = static_cast<std::vector<char>*>(data);
    out->insert(out->end(), static_cast<const char*>(bytes),
                static_cast<const char*>(bytes) + size);
    return static_cast<la_ssize_t>(size);
}

inline std::vector<char> tarGz(const std::vector<TarEntry>& entries) {
    std::vector<char> out;
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_gzip(a);
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open(a, &out, nullptr, appendTo, nullptr);
    const std::vector<char> zeros(1 << 16, 0);
    for (const TarEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.text.c_str());
        const std::uint64_t size = e.zeros ? e.zeros : e.text.size();
        if (e.type == AE_IFREG) archive_entry_set_size(entry, static_cast<la_int64_t>(size));
        archive_write_header(a, entry);
        if (e.type == AE_IFREG && !e.zeros) archive_write_data(a, e.text.data(), e.text.size());
        for (std::uint64_t left = e.type == AE_IFREG ? e.zeros : 0; left > 0;) {
            const std::size_t n =
                left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
            archive_write_data(a, zeros.data(), n);
            left -= n;
        }
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

// A .deb with this control file and data.
inline void writeDeb(const std::filesystem::path& path, const std::string& control,
                     const std::vector<TarEntry>& data) {
    const std::vector<std::pair<std::string, std::vector<char>>> members = {
        {"debian-binary", {'2', '.', '0', '\n'}},
        {"control.tar.gz", tarGz({{"./control", AE_IFREG, control}})},
        {"data.tar.gz", tarGz(data)},
    };
    archive* a = archive_write_new();
    archive_write_set_format_ar_svr4(a);
    archive_write_open_filename(a, path.c_str());
    for (const auto& [name, bytes] : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_write_header(a, entry);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

} // namespace debtest
