#pragma once
// Designer data: JSON files under the content folder (data/).
//
// The code carries every default; a data file only overrides. A missing file
// is fine (defaults stand); a bad file or field logs a warning naming the
// file, the field's full path and the reason, and that field's default stays
// while the rest of the file is used. Reading never throws.
//
//   DataFile f("enemies.json");
//   std::string name = f.Get("walker.name", std::string("Walker"));  // dotted path
//   int prewarm = f.Get("walker.prewarm", 12, 0, 256);      // clamped into [0, 256], with a warning
//   auto worlds = f.Numbers<int>("bossUnlockWorlds", 1, 1000);  // each entry clamped
//   for (const DataFile& kind : f.Records("kinds")) {       // each object of an array,
//       kind.Get("speed", 1.0f, 0.0f, 100.0f);              // warnings say "kinds.3.speed"
//   }
//
// A number is always read with its range (a designer number without one does
// not build); the ranges are listed in docs/game/app-shell.md.
//
// What each kind of field accepts: app/data/DataValue.h.
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/data/DataValue.h"
#include "engine/math/Color.h"

namespace MyGame {

class DataFile {
public:
    template <class T>
    static constexpr bool IsNumber = DataValue::IsNumber<T>;

    // Loads content/<name>; name is one of the game's own fixed file names.
    explicit DataFile(std::string name);
    // From text (tests).
    static DataFile FromText(std::string name, std::string_view text);

    bool Loaded() const { return loaded_; }
    const std::string& name() const { return name_; }

    // Value at a dotted path ("castle.maxHealth"); the default when absent or unusable (warned).
    // Numbers take the ranged form below: a designer number always has a range.
    template <class T>
        requires(!IsNumber<T>)
    T Get(std::string_view path, T fallback) const {
        return Read(path, fallback);
    }
    // A designer number without its range does not build: use Get(path, fallback, lo, hi).
    template <class T>
        requires IsNumber<T>
    T Get(std::string_view path, T fallback) const = delete;
    // As Get, then clamped into [lo, hi] with a warning when outside.
    template <class T>
    T Get(std::string_view path, T fallback, std::type_identity_t<T> lo, std::type_identity_t<T> hi) const {
        return Clamp(path, Read(path, fallback), lo, hi);
    }
    // A price in [0, hi]. 0 is free, so a negative one (a sign typo) is not clamped to 0: it
    // takes the fallback, with a warning; above hi it clamps as Get does.
    template <class T>
        requires std::is_integral_v<T>
    T Cost(std::string_view path, T fallback, std::type_identity_t<T> hi) const {
        const T v = Read(path, fallback);
        if (v < 0) {
            Warn(path, "a cost below 0 (" + std::to_string(v) + "); 0 would be free");
            return fallback;
        }
        return Clamp(path, v, T{0}, hi);
    }
    // The numbers of the array at path, each clamped into [lo, hi] with a warning; entries
    // that are not usable numbers are skipped with a warning. Empty when absent.
    template <class T>
    std::vector<T> Numbers(std::string_view path, std::type_identity_t<T> lo, std::type_identity_t<T> hi) const {
        return NumberList<T>(path, lo, hi, std::nullopt);
    }
    // As Numbers, for lists read by position: an unusable entry keeps its place as `unusable`.
    template <class T>
    std::vector<T> Numbers(std::string_view path, std::type_identity_t<T> lo, std::type_identity_t<T> hi,
                           std::type_identity_t<T> unusable) const {
        return NumberList<T>(path, lo, hi, unusable);
    }

    bool Has(std::string_view path) const { return Find(path) != nullptr; }
    // Array at a path (empty when absent or not an array), for lists of names; numbers
    // come through Numbers, records through Records.
    std::vector<nlohmann::json> Array(std::string_view path) const;
    // Each object in the array at path as a file of its own, whose warnings carry
    // "path.index."; entries that are not objects are skipped with a warning.
    std::vector<DataFile> Records(std::string_view path) const;
    // For a list the game takes its entries from: whether the `kept` entries read from the
    // list at path replace the code's defaults. Not when the list is absent, not a list (its
    // reader has warned), empty, or when every entry was rejected; the last two warn "empty
    // list" / "no usable entries" with "; using the default". `mayBeEmpty` for the few lists
    // where [] is a designer's choice (no extra waves, no coins): there [] replaces.
    //   std::vector<Item> read = ...;                      // from data.Records("items")
    //   if (data.ReplacesDefault("items", read.size())) items = std::move(read);
    bool ReplacesDefault(std::string_view path, size_t kept, bool mayBeEmpty = false) const;
    // "<file>: field '<path>': <reason>; using the default".
    void Warn(std::string_view field, std::string_view reason) const;
    // "<file>: field '<path>': <text>", for a reason that says itself what happens instead.
    void Note(std::string_view field, std::string_view text) const;

    // Folder the files are read from (Application::contentPath by default).
    static std::string ContentFolder();

private:
    DataFile() = default;
    const nlohmann::json* Find(std::string_view path) const;
    template <class T>
    std::vector<T> NumberList(std::string_view path, T lo, T hi, std::optional<T> unusable) const {
        static_assert(IsNumber<T>);
        std::vector<T> out;
        const nlohmann::json* node = Find(path);
        if (!node) return out;
        if (!node->is_array()) {
            Warn(path, "expected an array of numbers, found " + DataValue::Kind(*node));
            return out;
        }
        out.reserve(node->size());
        for (size_t i = 0; i < node->size(); ++i) {
            std::string at = std::string(path) + "." + std::to_string(i);
            T v{};
            std::string why;
            if (!DataValue::Convert((*node)[i], v, why)) {
                if (!unusable) {
                    Note(at, why + "; entry skipped");
                    continue;
                }
                Note(at, why + "; read as " + nlohmann::json(*unusable).dump());
                v = *unusable;
            }
            out.push_back(Clamp(at, v, lo, hi));
        }
        return out;
    }

    template <class T>
    T Read(std::string_view path, T fallback) const {
        const nlohmann::json* node = Find(path);
        if (!node) return fallback;
        T out{};
        std::string why;
        if (DataValue::Convert(*node, out, why)) return out;
        Warn(path, why);
        return fallback;
    }
    template <class T>
    T Clamp(std::string_view path, T v, T lo, T hi) const {
        if (!(v < lo) && !(v > hi)) return v;
        T clamped = v < lo ? lo : hi;
        Note(path, "out of range [" + nlohmann::json(lo).dump() + ", " + nlohmann::json(hi).dump() + "]: " +
                       nlohmann::json(v).dump() + "; clamped to " + nlohmann::json(clamped).dump());
        return clamped;
    }
    void Parse(std::string_view text, std::string* warning = nullptr);

    std::string name_;
    std::string prefix_;  // "kinds.3." for a record
    // The parsed file, shared by every reader of the same text; a record points into it.
    std::shared_ptr<const nlohmann::json> doc_;
    const nlohmann::json* root_ = nullptr;
    bool loaded_ = false;
};

// A colour as "#RRGGBB" or "#RRGGBBAA"; the fallback when absent or not a colour (warned).
engine::Color ColorOr(const DataFile& data, const std::string& key, engine::Color fallback);

}  // namespace MyGame
