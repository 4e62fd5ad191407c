#pragma once
// A subsystem's save keys, declared once in a table: each key with its type, its
// default, whether it belongs to the save slot or is global, and (where the key
// changed) the name its value lived under before, moved forward when first read.
//
//   namespace saves {
//   constexpr MyGame::SaveKey<int> WorldNumber{"WorldNumber", 1};
//   constexpr MyGame::SaveKey<bool> BattleBoss{"BattleBoss", true};
//   constexpr MyGame::SaveKey<float> ShotVolume{"ShotVolume", 1.0f, MyGame::SaveScope::Global};
//   constexpr MyGame::SaveKey<int> Renamed{"NewName", 0, MyGame::SaveScope::Slot, "OldName"};
//   }
//   // Fields of the subsystem that LoadData/SaveData walk, and keys it reads by hand.
//   const MyGame::SaveTable<EnemySpawner> table("EnemySpawner",
//       {Field(saves::WorldNumber, &EnemySpawner::worldNumber),
//        Field(saves::BattleBoss, &EnemySpawner::battleBoss)},
//       {saves::ShotVolume, saves::Renamed});
//   table.Load(*this);  ... table.Save(*this);       // walks the fields
//   int n = saves::Renamed.Get();                   // a key outside the walk
//
// Every table registers itself; SaveTables::All() lists every declared key, and a
// key may belong to one subsystem only. The save adapter asks SaveTables whether a
// key is global, so the scope column is where a key's scope is decided. Keys that
// are built at run time ("RQ_<quest>_C") are declared as a SaveKeyFamily.
//
// A new subsystem declares its keys the same way, in its own table.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace MyGame {

// Store: kept under its exact name by the raw preference store, outside the save
// adapter's slots (the slot marker, the reset markers, the cloud bridge's own settings).
enum class SaveScope { Slot, Global, Store };
// Record: a family whose keys hold several fields of different types.
enum class SaveType { Int, Bool, Float, Text, Record };

// One declared key. T is int, bool (stored as 1/0), float or std::string_view (text).
template <class T>
struct SaveKey {
    std::string_view name;
    T fallback{};
    SaveScope scope = SaveScope::Slot;
    // The name the value was saved under before the key changed; empty when it never did.
    std::string_view formerName = {};

    using Value = std::conditional_t<std::is_same_v<T, std::string_view>, std::string, T>;
    // The key's name, where a name is wanted (the store's calls, tests).
    constexpr operator std::string_view() const { return name; }  // NOLINT
    Value Get() const;
    void Set(const Value& value) const;
    bool Has() const;
    void Delete() const;
    // The store's own entry under exactly this name, past the adapter's slots, index and
    // hooks: an older save's bare or slot-named copy, or a value the adapter must not see.
    constexpr SaveKey Raw() const { return {name, fallback, SaveScope::Store}; }
};

extern template struct SaveKey<int>;
extern template struct SaveKey<bool>;
extern template struct SaveKey<float>;
extern template struct SaveKey<std::string_view>;

// The store's pending writes committed now, or at the next due frame end (PrefStore::FlushSoon).
void CommitStore();
void CommitStoreSoon();

// A family of keys that share a prefix ("RQ_<quest>_C"); the prefix matches ignoring case.
struct SaveKeyFamily {
    std::string_view prefix;
    SaveType type;
    SaveScope scope = SaveScope::Slot;
};

// A row of the table as the key list reads it.
struct SaveRow {
    std::string_view name;  // the key, or the family's prefix
    SaveType type;
    SaveScope scope;
    std::string fallbackText;
    std::string_view formerName;
    bool family = false;

    template <class T>
    SaveRow(const SaveKey<T>& key);  // NOLINT: a key is a row
    SaveRow(const SaveKeyFamily& f)  // NOLINT: so is a family
        : name(f.prefix), type(f.type), scope(f.scope), family(true) {}
};

// Every declared table.
class SaveTables {
public:
    struct Declared {
        std::string_view subsystem;
        const std::vector<SaveRow>* rows;
    };
    static const std::vector<Declared>& All();
    // A key declared global by some table: by its name, else by a global family's prefix.
    static bool IsDeclaredGlobal(std::string_view key);
    // The subsystem that declares the key (by name or family); empty when none does.
    static std::string_view OwnerOf(std::string_view key);

protected:
    static void Register(std::string_view subsystem, const std::vector<SaveRow>* rows);
};

// The table of one subsystem; fields of Owner are loaded and saved by walking it.
template <class Owner = void>
class SaveTable : public SaveTables {
public:
    struct FieldRow {
        SaveRow row;
        std::function<void(Owner&)> load;
        std::function<void(const Owner&)> save;
    };

    SaveTable(std::string_view subsystem, std::vector<FieldRow> fields, std::initializer_list<SaveRow> keys = {})
        : fields_(std::move(fields)) {
        for (const FieldRow& f : fields_) rows_.push_back(f.row);
        for (const SaveRow& r : keys) rows_.push_back(r);
        Register(subsystem, &rows_);
    }

    // Every field from the store (its default where nothing is saved).
    void Load(Owner& owner) const {
        for (const FieldRow& f : fields_) f.load(owner);
    }
    // Every field into the store (no flush: the caller saves).
    void Save(const Owner& owner) const {
        for (const FieldRow& f : fields_) f.save(owner);
    }
    const std::vector<SaveRow>& Rows() const { return rows_; }

private:
    std::vector<FieldRow> fields_;
    std::vector<SaveRow> rows_;
};

// A field of Owner kept under a key (the member's type converts from the key's value).
template <class Owner, class T, class M>
typename SaveTable<Owner>::FieldRow Field(const SaveKey<T>& key, M Owner::*member) {
    SaveKey<T> k = key;
    return {SaveRow(key), [k, member](Owner& o) { o.*member = static_cast<M>(k.Get()); },
            [k, member](const Owner& o) { k.Set(static_cast<typename SaveKey<T>::Value>(o.*member)); }};
}
// A field Owner inherits from a base class: Field<Owner>(key, &Owner::member).
template <class Owner, class T, class M, class Base>
    requires(std::is_base_of_v<Base, Owner> && !std::is_same_v<Base, Owner>)
typename SaveTable<Owner>::FieldRow Field(const SaveKey<T>& key, M Base::*member) {
    return Field<Owner, T, M>(key, static_cast<M Owner::*>(member));
}

// A table of keys only (a subsystem without fields to walk).
template <>
class SaveTable<void> : public SaveTables {
public:
    SaveTable(std::string_view subsystem, std::initializer_list<SaveRow> keys) : rows_(keys) {
        Register(subsystem, &rows_);
    }
    const std::vector<SaveRow>& Rows() const { return rows_; }

private:
    std::vector<SaveRow> rows_;
};

}  // namespace MyGame
