#pragma once
// A record's designer tuning declared once as a table: each entry names its data
// path, the member it sets and, for a number, its range. One loader reads every
// entry through DataFile, so a bad field warns with the file, the field's full
// path and the reason, and keeps its default; the rest of the record still reads.
//
//   using Table = MyGame::TuningTable<FlaskTuning>;
//   const Table& PacingTable() {
//       static const Table table{
//           Table::Field("useDynamicSoulChargeCapacity", &FlaskTuning::useDynamicSoulChargeCapacity),
//           Table::Field("expectedWavesPerMinute", &FlaskTuning::expectedWavesPerMinute, 0.0f, 1000.0f),
//           Table::Field("portraitCardScale", &FlaskTuning::portraitCardScale, 0.2f, 2.0f, 0.9f),  // default given
//           Table::Cost("dragonRerollCost", &FlaskTuning::dragonRerollCost, 1000),
//           Table::List("minutesByLevel", &FlaskTuning::minutesByLevel, 0.0f, 1e5f),
//           Table::Enum("mode", &FlaskTuning::mode, {{"Fast", Mode::Fast}, {"Slow", Mode::Slow}}),
//           Table::Read("tint", &FlaskTuning::tint, ColorOr),  // ColorOr(data, path, current)
//       };
//       return table;
//   }
//   FlaskTuning t;                                     // its member initialisers are the defaults
//   MyGame::ApplyTuning(data, PacingTable(), t, "pacing.");  // entries read under "pacing."
//   for (const DataFile& level : data.Records("levels"))     // an array of records: each
//       MyGame::ApplyTuning(level, LevelTable(), levels.emplace_back());  // warns "levels.2.…"
//
// The default of an entry is the member's value when the loader runs (the record's
// initialiser), unless the entry gives one: then an absent or unusable field sets it.
// A list replaces its default only as DataFile::ReplacesDefault decides. Computed
// values and checks across fields stay as code after the table.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/data/DataFile.h"

namespace MyGame {

// Where an entry writes: a pointer to a member of R (or of its base), or a captureless
// lambda giving a nested member, `[](Box& b) -> float& { return b.size.x; }`.
template <class A, class R>
concept TuningAccess = std::is_invocable_v<const A&, R&> &&
                       std::is_lvalue_reference_v<std::invoke_result_t<const A&, R&>> &&
                       !std::is_const_v<std::remove_reference_t<std::invoke_result_t<const A&, R&>>>;
template <class A, class R>
using TuningMember = std::remove_reference_t<std::invoke_result_t<const A&, R&>>;

template <class R>
class TuningTable {
public:
    // Reads one entry from data at its full path into the record.
    using Reader = std::function<void(const DataFile& data, const std::string& path, R& record)>;
    struct Entry {
        std::string path;
        Reader read;
    };

    TuningTable(std::initializer_list<Entry> entries) : entries_(entries) {}
    const std::vector<Entry>& entries() const { return entries_; }

    // true/false or text.
    template <class A>
        requires(TuningAccess<A, R> && !DataFile::IsNumber<TuningMember<A, R>>)
    static Entry Field(std::string path, A at) {
        return {std::move(path), [at](const DataFile& d, const std::string& p, R& r) {
                    auto& v = std::invoke(at, r);
                    v = d.Get(p, v);
                }};
    }
    template <class A>
        requires(TuningAccess<A, R> && !DataFile::IsNumber<TuningMember<A, R>>)
    static Entry Field(std::string path, A at, TuningMember<A, R> fallback) {
        return {std::move(path), [at, fallback](const DataFile& d, const std::string& p, R& r) {
                    std::invoke(at, r) = d.Get(p, fallback);
                }};
    }
    // A number, clamped into [lo, hi] with a warning.
    template <class A, class M = TuningMember<A, R>>
        requires(TuningAccess<A, R> && DataFile::IsNumber<M>)
    static Entry Field(std::string path, A at, std::type_identity_t<M> lo, std::type_identity_t<M> hi) {
        return {std::move(path), [at, lo, hi](const DataFile& d, const std::string& p, R& r) {
                    M& v = std::invoke(at, r);
                    v = d.Get(p, v, lo, hi);
                }};
    }
    template <class A, class M = TuningMember<A, R>>
        requires(TuningAccess<A, R> && DataFile::IsNumber<M>)
    static Entry Field(std::string path, A at, std::type_identity_t<M> lo, std::type_identity_t<M> hi,
                       std::type_identity_t<M> fallback) {
        return {std::move(path), [at, lo, hi, fallback](const DataFile& d, const std::string& p, R& r) {
                    std::invoke(at, r) = d.Get(p, fallback, lo, hi);
                }};
    }
    // A price in [0, hi] (DataFile::Cost: a negative one keeps the default).
    template <class A, class M = TuningMember<A, R>>
        requires(TuningAccess<A, R> && std::is_integral_v<M>)
    static Entry Cost(std::string path, A at, std::type_identity_t<M> hi) {
        return {std::move(path), [at, hi](const DataFile& d, const std::string& p, R& r) {
                    M& v = std::invoke(at, r);
                    v = d.Cost(p, v, hi);
                }};
    }
    // A list of numbers, each clamped into [lo, hi]; it replaces the member's list only when
    // DataFile::ReplacesDefault agrees (`mayBeEmpty`: [] is a designer's choice there).
    template <class A, class M = TuningMember<A, R>, class T = typename M::value_type>
        requires(TuningAccess<A, R> && std::is_same_v<M, std::vector<T>> && DataFile::IsNumber<T>)
    static Entry List(std::string path, A at, std::type_identity_t<T> lo, std::type_identity_t<T> hi,
                      bool mayBeEmpty = false) {
        return {std::move(path), [at, lo, hi, mayBeEmpty](const DataFile& d, const std::string& p, R& r) {
                    std::vector<T> read = d.Numbers<T>(p, lo, hi);
                    if (d.ReplacesDefault(p, read.size(), mayBeEmpty)) std::invoke(at, r) = std::move(read);
                }};
    }
    // A value named by text; an unknown name warns "not A, B or C: \"name\"" and keeps the default.
    template <class A, class E = TuningMember<A, R>>
        requires TuningAccess<A, R>
    static Entry Enum(std::string path, A at, std::vector<std::pair<std::string, E>> names) {
        return {std::move(path), [at, names = std::move(names)](const DataFile& d, const std::string& p, R& r) {
                    if (!d.Has(p)) return;
                    E& v = std::invoke(at, r);
                    std::string current;
                    for (const auto& [name, value] : names)
                        if (value == v) current = name;
                    // Not text: Get has warned and hands back the current name.
                    const std::string name = d.Get(p, current);
                    if (name == current) return;
                    for (const auto& [known, value] : names) {
                        if (known == name) {
                            v = value;
                            return;
                        }
                    }
                    d.Warn(p, "not " + NameList(names) + ": \"" + name + "\"");
                }};
    }
    // A value with a reader of its own (a colour, a vector): `read(data, path, current)`
    // gives the member's new value.
    template <class A, class F, class M = TuningMember<A, R>>
        requires(TuningAccess<A, R> && std::is_invocable_r_v<M, const F&, const DataFile&, const std::string&, const M&>)
    static Entry Read(std::string path, A at, F read) {
        return {std::move(path), [at, read](const DataFile& d, const std::string& p, R& r) {
                    M& v = std::invoke(at, r);
                    v = read(d, p, v);
                }};
    }
    // Anything else: read by hand at the entry's full path.
    static Entry Custom(std::string path, Reader read) { return {std::move(path), std::move(read)}; }

private:
    template <class E>
    static std::string NameList(const std::vector<std::pair<std::string, E>>& names) {
        std::string out;
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
            out += names[i].first;
        }
        return out;
    }

    std::vector<Entry> entries_;
};

// Reads every entry of the table from data into record, each at prefix + its path.
template <class R>
void ApplyTuning(const DataFile& data, const TuningTable<R>& table, R& record, std::string_view prefix = {}) {
    std::string path(prefix);
    const size_t keep = path.size();
    for (const auto& entry : table.entries()) {
        path.resize(keep);
        path += entry.path;
        entry.read(data, path, record);
    }
}

}  // namespace MyGame
