/*
 * Turns an autosave into one run of bytes and back, stamps quest files, and chooses the names
 * autosaves are kept under. EncodeAutosave and DecodeAutosave mirror each other field by field, so
 * a change to one needs the same change in the other. Decoding gives a whole save or nothing. The
 * part bytes stay opaque here: only their tags, lengths and the shared checksum are looked at.
 */
#include "player/saves/autosave.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "player/saves/bytes.h"
#include "player/values/files.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "TVRNAUTO";
constexpr std::size_t kMaxPathBytes = 64 << 10;
constexpr std::size_t kMaxParts = 64;
// The quests a player opens are far below this; a larger file is no quest of ours.
constexpr std::size_t kMaxStampedBytes = std::size_t{1} << 30;

}  // namespace

std::optional<QuestStamp> StampQuest(const fs::path& quest) {
    struct stat st;
    // stat follows links, so a link to a regular file passes, while a folder or a device is
    // refused before any read.
    if (::stat(quest.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const std::optional<std::string> bytes = ReadWholeFile(quest, kMaxStampedBytes);
    if (!bytes) return std::nullopt;
    QuestStamp stamp;
    // The size comes from the bytes read, not from stat, so size and hash describe the same
    // content.
    stamp.size = bytes->size();
    stamp.mtime_ns = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.hash = Fnv1a64(*bytes);
    return stamp;
}

const AutosavePart* Autosave::Part(std::uint32_t tag) const {
    for (const AutosavePart& p : parts) {
        if (p.tag == tag) return &p;
    }
    return nullptr;
}

std::string EncodeAutosave(const Autosave& save) {
    // 128 leaves room for the fixed fields, which take 60 bytes: magic 8, version 4, path length
    // 8, stamp 24, count 8, checksum 8. A part adds a tag of 4 and a length of 8.
    std::size_t size = 128 + save.quest.native().size();
    for (const AutosavePart& p : save.parts) size += 12 + p.bytes.size();
    ByteWriter w;
    w.Reserve(size);
    w.Raw(kMagic);
    w.U32(kAutosaveVersion);
    w.Text(save.quest.native());
    w.U64(save.stamp.size);
    w.I64(save.stamp.mtime_ns);
    w.U64(save.stamp.hash);
    w.U64(save.parts.size());
    for (const AutosavePart& p : save.parts) {
        w.U32(p.tag);
        w.Text(p.bytes);
    }
    w.U64(Fnv1a64(w.bytes()));
    return std::move(w.bytes());
}

std::optional<Autosave> DecodeAutosave(std::string_view bytes) {
    if (bytes.size() < kMagic.size() + 8 || bytes.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    // The checksum first: a truncated or damaged file is refused before any part is read.
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    // The last 8 bytes hold the checksum; with the magic that makes 16 bytes the least a file can
    // have.
    ByteReader tail(bytes.substr(body.size()));
    if (tail.U64() != Fnv1a64(body)) return std::nullopt;

    ByteReader r(body.substr(kMagic.size()));
    if (r.U32() != kAutosaveVersion) return std::nullopt;
    Autosave save;
    save.quest = fs::path(r.Text(kMaxPathBytes));
    save.stamp.size = r.U64();
    save.stamp.mtime_ns = r.I64();
    save.stamp.hash = r.U64();
    const std::size_t parts = r.Count(kMaxParts, 12);
    for (std::size_t i = 0; i < parts && r.ok(); ++i) {
        AutosavePart p;
        p.tag = r.U32();
        p.bytes = r.Text(kMaxAutosaveBytes);
        if (save.Part(p.tag)) r.Fail();  // each part once
        save.parts.push_back(std::move(p));
    }
    // Failed reads give zeros and stay failed, so this one check covers every field above.
    if (!r.ok() || r.left() != 0 || !save.quest.is_absolute()) return std::nullopt;
    return save;
}

fs::path AutosaveFile(const fs::path& folder, const fs::path& quest) {
    // 16 hex digits, ".autosave" and the closing zero take 26 of the 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.autosave",
                  static_cast<unsigned long long>(Fnv1a64(quest.native())));
    return folder / name;
}

fs::path SetAutosaveAside(const fs::path& file) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link still counts as existing.
    if (!fs::exists(fs::symlink_status(file, ec))) return {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.native() + ".aside-" + stamp;
    for (int n = 0; n < 1000; ++n) {
        fs::path aside = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        // A rename would replace a file already there, so taken names are passed over: base, then
        // base-1, up to base-999.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file, aside, ec);
        return ec ? fs::path() : aside;
    }
    return {};
}

}  // namespace tavrin
