/*
 * Holds the registry of declared save keys and carries out the reads and writes of a single key.
 * Tables add their rows through Register, which marks the lookup index stale, and the next lookup
 * through Find rebuilds it. A key with Store scope goes straight to the preference store, while
 * the others go through PPAdapter, where a value under a former name is moved forward on reading.
 * The templates are instantiated here for the four key types, so their bodies need not be in the
 * header.
 */
#include "app/save/SaveTable.h"

#include <array>
#include <cctype>
#include <unordered_map>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "engine/data/PrefStore.h"

namespace MyGame {

namespace {

using text::StartsWithIgnoringCase;

struct Registry {
    // Each entry points at the row vector inside a table object, and the index below points at
    // single rows. A table must therefore outlive its lookups, and its rows must not change after
    // it registers.
    std::vector<SaveTables::Declared> tables;
    // Built on first use and again after a later registration.
    std::unordered_map<std::string_view, const SaveRow*> byName;
    // The global families, and the first letters (both cases) they can start a key with:
    // most slot keys are turned away without comparing a single prefix.
    std::vector<const SaveRow*> globalFamilies;
    std::array<bool, 256> globalFamilyStarts{};
    bool globalFamilyWithoutPrefix = false;
    bool stale = true;
};

Registry& R() {
    // Built on the first call, because tables register from static objects in other source files,
    // whose order of construction is not fixed.
    static Registry r;
    return r;
}

// Finds a row by exact name only and returns null for a key that merely belongs to a family. It
// also refreshes the whole index, including the family data that IsDeclaredGlobal reads
// afterwards.
const SaveRow* Find(std::string_view key) {
    Registry& r = R();
    if (r.stale) {
        r.byName.clear();
        r.globalFamilies.clear();
        r.globalFamilyStarts.fill(false);
        r.globalFamilyWithoutPrefix = false;
        for (const auto& t : r.tables)
            for (const SaveRow& row : *t.rows) {
                // emplace keeps the first row when a name is declared twice, so the table
                // registered first decides.
                if (!row.family) r.byName.emplace(row.name, &row);
                if (!row.family || row.scope != SaveScope::Global) continue;
                r.globalFamilies.push_back(&row);
                // An empty prefix matches every key and has no first letter to note. The flag
                // switches the quick rejection off, and the continue keeps front() from being
                // called on an empty name.
                if (row.name.empty()) {
                    r.globalFamilyWithoutPrefix = true;
                    continue;
                }
                const auto first = static_cast<unsigned char>(row.name.front());
                r.globalFamilyStarts[first] = true;
                // Prefixes match ignoring case, so a family "RQ_" has to mark both 'R' and 'r'.
                r.globalFamilyStarts[static_cast<unsigned char>(std::tolower(first))] = true;
                r.globalFamilyStarts[static_cast<unsigned char>(std::toupper(first))] = true;
            }
        r.stale = false;
    }
    auto it = r.byName.find(key);
    return it == r.byName.end() ? nullptr : it->second;
}

// The key's value, moved forward from its former name when only that one holds it.
template <class V, class Read, class Write>
V ReadMigrating(std::string_view name, std::string_view former, Read read, Write write) {
    // Example: "OldName" holds 7 and "NewName" is absent. The first read stores 7 under "NewName",
    // deletes "OldName" and returns 7; later reads find the new name at once. When both exist, the
    // new one wins and the former is left as it is.
    if (!former.empty() && !PPAdapter::HasKey(name) && PPAdapter::HasKey(former)) {
        V value = read(former);
        // Written before the former key is deleted, so the value is not missing between the two
        // steps.
        write(name, value);
        PPAdapter::DeleteKey(former);
        return value;
    }
    return read(name);
}

int ReadInt(std::string_view name, std::string_view former, int fallback) {
    return ReadMigrating<int>(
        name, former, [fallback](std::string_view k) { return PPAdapter::GetInt(k, fallback); },
        [](std::string_view k, int v) { PPAdapter::SetInt(k, v); });
}

}  // namespace

void SaveTables::Register(std::string_view subsystem, const std::vector<SaveRow>* rows) {
    R().tables.push_back({subsystem, rows});
    R().stale = true;
}

const std::vector<SaveTables::Declared>& SaveTables::All() { return R().tables; }

bool SaveTables::IsDeclaredGlobal(std::string_view key) {
    // An exact row has the last word, even against a family: a key declared with Slot or Store
    // scope is not global although its name may start with a global family's prefix.
    if (const SaveRow* row = Find(key)) return row->scope == SaveScope::Global;
    const Registry& r = R();
    // Needs the index that Find has just refreshed. If "RQ_" were the only global family,
    // "WorldNumber" would be turned away on its 'W' with no prefix compared.
    if (!r.globalFamilyWithoutPrefix &&
        (key.empty() || !r.globalFamilyStarts[static_cast<unsigned char>(key.front())]))
        return false;
    for (const SaveRow* family : r.globalFamilies)
        if (StartsWithIgnoringCase(key, family->name)) return true;
    return false;
}

std::string_view SaveTables::OwnerOf(std::string_view key) {
    // Walks the tables in the order they registered and stops at the first match, so a family in
    // an earlier table is reported before an exact name in a later one.
    for (const auto& t : R().tables)
        for (const SaveRow& row : *t.rows)
            if (row.family ? StartsWithIgnoringCase(key, row.name) : row.name == key) return t.subsystem;
    return {};
}

// --- the four kinds of key ----------------------------------------------------------

template <class T>
typename SaveKey<T>::Value SaveKey<T>::Get() const {
    // Store scope ignores formerName: nothing is moved forward here.
    if (scope == SaveScope::Store) {
        const engine::PrefStore& store = engine::PrefStore::Default();
        // For a bool only a stored 1 reads as true; any other number, such as 2, reads as false.
        if constexpr (std::is_same_v<T, int>) return store.GetInt(name, fallback);
        else if constexpr (std::is_same_v<T, bool>) return store.GetInt(name, fallback ? 1 : 0) == 1;
        else if constexpr (std::is_same_v<T, float>) return store.GetFloat(name, fallback);
        else return store.GetString(name, fallback);
    }
    if constexpr (std::is_same_v<T, int>) {
        return ReadInt(name, formerName, fallback);
    } else if constexpr (std::is_same_v<T, bool>) {
        return ReadInt(name, formerName, fallback ? 1 : 0) == 1;
    } else if constexpr (std::is_same_v<T, float>) {
        return ReadMigrating<float>(
            name, formerName, [this](std::string_view k) { return PPAdapter::GetFloat(k, fallback); },
            [](std::string_view k, float v) { PPAdapter::SetFloat(k, v); });
    } else {
        return ReadMigrating<std::string>(
            name, formerName, [this](std::string_view k) { return PPAdapter::GetString(k, fallback); },
            [](std::string_view k, const std::string& v) { PPAdapter::SetString(k, v); });
    }
}

template <class T>
void SaveKey<T>::Set(const Value& value) const {
    if (scope == SaveScope::Store) {
        engine::PrefStore& store = engine::PrefStore::Default();
        if constexpr (std::is_same_v<T, int>) store.SetInt(name, value);
        else if constexpr (std::is_same_v<T, bool>) store.SetInt(name, value ? 1 : 0);
        else if constexpr (std::is_same_v<T, float>) store.SetFloat(name, value);
        else store.SetString(name, value);
        return;
    }
    // A former name is not touched on writing. Once the new name exists, Get no longer looks at
    // the old copy.
    if constexpr (std::is_same_v<T, int>) PPAdapter::SetInt(name, value);
    else if constexpr (std::is_same_v<T, bool>) PPAdapter::SetInt(name, value ? 1 : 0);
    else if constexpr (std::is_same_v<T, float>) PPAdapter::SetFloat(name, value);
    else PPAdapter::SetString(name, value);
}

template <class T>
bool SaveKey<T>::Has() const {
    if (scope == SaveScope::Store) return engine::PrefStore::Default().HasKey(name);
    // The former name counts too, so a value that has not been moved yet is still reported as
    // present.
    return PPAdapter::HasKey(name) || (!formerName.empty() && PPAdapter::HasKey(formerName));
}

template <class T>
void SaveKey<T>::Delete() const {
    if (scope == SaveScope::Store) {
        engine::PrefStore::Default().DeleteKey(name);
        return;
    }
    PPAdapter::DeleteKey(name);
    // Both names have to go: with only the new one deleted, the next Get would find the former
    // value and bring it back.
    if (!formerName.empty()) PPAdapter::DeleteKey(formerName);
}

void CommitStore() { engine::PrefStore::Default().Flush(); }
void CommitStoreSoon() { engine::PrefStore::Default().FlushSoon(); }

// The member bodies are visible only in this source file, so a further key type needs its own line
// here and a matching extern line in the header.
template struct SaveKey<int>;
template struct SaveKey<bool>;
template struct SaveKey<float>;
template struct SaveKey<std::string_view>;

// --- rows -------------------------------------------------------------------------

namespace {
template <class T>
constexpr SaveType TypeOf() {
    if constexpr (std::is_same_v<T, int>) return SaveType::Int;
    else if constexpr (std::is_same_v<T, bool>) return SaveType::Bool;
    else if constexpr (std::is_same_v<T, float>) return SaveType::Float;
    else return SaveType::Text;
}
template <class T>
std::string FallbackText(const T& v) {
    // A bool gives the same 1 or 0 that is stored for it. A float goes through to_string with six
    // decimals, so 1.0f becomes "1.000000".
    if constexpr (std::is_same_v<T, bool>) return v ? "1" : "0";
    else if constexpr (std::is_same_v<T, std::string_view>) return std::string(v);
    else return std::to_string(v);
}
}  // namespace

template <class T>
SaveRow::SaveRow(const SaveKey<T>& key)
    : name(key.name), type(TypeOf<T>()), scope(key.scope), fallbackText(FallbackText(key.fallback)),
      formerName(key.formerName) {}

// The row constructor is a template defined here as well, so it needs one instantiation for each
// key type.
template SaveRow::SaveRow(const SaveKey<int>&);
template SaveRow::SaveRow(const SaveKey<bool>&);
template SaveRow::SaveRow(const SaveKey<float>&);
template SaveRow::SaveRow(const SaveKey<std::string_view>&);

}  // namespace MyGame
