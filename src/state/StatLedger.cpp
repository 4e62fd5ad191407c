/*
 * Keeps one vector of rows per stat, in which a row is identified by its sub-key and source
 * together. Writers end in Set, SetBig, Erase or one of the clears, and these move the version
 * only when something really changed, apart from Clear, which moves it regardless. Reads scan a
 * single stat's vector, skip rows of kinds silent in the current slot and combine the rest afresh,
 * so no total is cached here. Callers compare Version() with the number they last saw to know when
 * to derive again.
 */
#include "state/StatLedger.h"

#include <algorithm>

#include "app/save/SaveSlotManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Startup.h"

using engine::BigDouble;

namespace {

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "StatLedger.Reset",
                              [] { StatLedger::Game().Clear(); });
// A fresh world in the same process (the tests' reset) starts from no bonuses as well.
engine::ResetHook worldResetHook("StatLedger.Reset", [] { StatLedger::Game().Clear(); });

}  // namespace

namespace {
// Built at compile time, so no first-use guard runs on each of the many reads a frame, and
// it is there before any other static's constructor may ask for it.
constinit StatLedger gameLedger;
}  // namespace

StatLedger& StatLedger::Game() { return gameLedger; }

// At most one row matches, since Set and SetBig look here before appending. The pointer goes into
// a vector, so it is good only until rows of that stat are added or erased.
StatLedger::Row* StatLedger::Find(StatKey key, SourceId source) {
    for (Row& r : rows_[Index(key.stat)])
        if (r.sub == key.sub && r.source == source) return &r;
    return nullptr;
}

const StatLedger::Row* StatLedger::Find(StatKey key, SourceId source) const {
    for (const Row& r : rows_[Index(key.stat)])
        if (r.sub == key.sub && r.source == source) return &r;
    return nullptr;
}

void StatLedger::Erase(StatKey key, SourceId source) {
    auto& rows = rows_[Index(key.stat)];
    auto it = std::find_if(rows.begin(), rows.end(),
                           [&](const Row& r) { return r.sub == key.sub && r.source == source; });
    if (it == rows.end()) return;
    rows.erase(it);  // keeps the others' arrival order
    ++version_;
}

void StatLedger::Set(StatKey key, SourceId source, float value) {
    // A neutral row is never stored, so an absent row and a neutral one mean the same. The
    // comparison is exact: a sum that comes to 0.0001 instead of 0 keeps its row.
    if (value == Neutral(key.stat)) {
        Erase(key, source);
        return;
    }
    if (Row* r = Find(key, source)) {
        // Restating an unchanged value leaves the version alone, which spares the readers a
        // recompute.
        if (r->value == value) return;
        r->value = value;
        // Both forms are written together so that Sum and SumBig agree on whichever setter was
        // used.
        r->big = BigDouble(value);
    } else {
        rows_[Index(key.stat)].push_back(Row{source, key.sub, value, BigDouble(value)});
    }
    ++version_;
}

void StatLedger::SetBig(StatKey key, SourceId source, const BigDouble& value) {
    if (value == BigDouble(Neutral(key.stat))) {
        Erase(key, source);
        return;
    }
    if (Row* r = Find(key, source)) {
        // Compared on the big value, because two different big numbers can round to the same
        // float.
        if (r->big == value) return;
        r->big = value;
        r->value = static_cast<float>(value.ToDouble());
    } else {
        rows_[Index(key.stat)].push_back(Row{source, key.sub, static_cast<float>(value.ToDouble()), value});
    }
    ++version_;
}

void StatLedger::Add(StatKey key, SourceId source, float amount) {
    // Starts from the stored row even if its kind is silent now; going through Value would read
    // neutral and lose what had built up. Without a row it starts from neutral, so adding 0.5 to a
    // factor gives 1.5, and adding -5 to a sum of 5 removes the row.
    const Row* r = Find(key, source);
    Set(key, source, (r ? r->value : Neutral(key.stat)) + amount);
}

void StatLedger::AddBig(StatKey key, SourceId source, const BigDouble& amount) {
    const Row* r = Find(key, source);
    SetBig(key, source, (r ? r->big : BigDouble(Neutral(key.stat))) + amount);
}

void StatLedger::ClearSource(SourceId source) {
    for (auto& rows : rows_) {
        // remove_if keeps the remaining rows in order, which the float sums depend on. The version
        // moves once for each stat that lost rows.
        auto end = std::remove_if(rows.begin(), rows.end(), [&](const Row& r) { return r.source == source; });
        if (end == rows.end()) continue;
        rows.erase(end, rows.end());
        ++version_;
    }
}

void StatLedger::ClearKind(SourceKind kind) {
    for (auto& rows : rows_) {
        auto end = std::remove_if(rows.begin(), rows.end(), [&](const Row& r) { return r.source.kind == kind; });
        if (end == rows.end()) continue;
        rows.erase(end, rows.end());
        ++version_;
    }
}

void StatLedger::ClearRows(Stat stat, SourceId source) {
    auto& rows = rows_[Index(stat)];
    auto end = std::remove_if(rows.begin(), rows.end(), [&](const Row& r) { return r.source == source; });
    if (end == rows.end()) return;
    rows.erase(end, rows.end());
    ++version_;
}

void StatLedger::ClearRows(Stat stat, SourceKind kind) {
    auto& rows = rows_[Index(stat)];
    auto end = std::remove_if(rows.begin(), rows.end(), [&](const Row& r) { return r.source.kind == kind; });
    if (end == rows.end()) return;
    rows.erase(end, rows.end());
    ++version_;
}

// An instance matches when it has all the family's bits: family 6 (binary 110) takes instance 7
// (111) but not 5 (101). Family 0 matches every instance of the kind.
void StatLedger::ClearFamily(SourceKind kind, uint64_t family) {
    for (auto& rows : rows_) {
        auto end = std::remove_if(rows.begin(), rows.end(), [&](const Row& r) {
            return r.source.kind == kind && (r.source.instance & family) == family;
        });
        if (end == rows.end()) continue;
        rows.erase(end, rows.end());
        ++version_;
    }
}

void StatLedger::Clear() {
    for (auto& rows : rows_) rows.clear();
    up_ = 0;
    // The version goes on counting rather than restarting, so a reader holding an older number
    // still sees a change.
    ++version_;
}

float StatLedger::Value(StatKey key, SourceId source) const {
    const Row* r = Find(key, source);
    return r && Live(*r) ? r->value : Neutral(key.stat);
}

BigDouble StatLedger::ValueBig(StatKey key, SourceId source) const {
    const Row* r = Find(key, source);
    return r && Live(*r) ? r->big : BigDouble(Neutral(key.stat));
}

// Only the exact sub-key counts: asking for one spell does not include the rows under sub-key 0.
// With no live row the result is 0 even for a factor stat, so factors belong in Product.
float StatLedger::Sum(StatKey key, SourceKind kind) const {
    float sum = 0;
    for (const Row& r : rows_[Index(key.stat)])
        if (r.sub == key.sub && r.source.kind == kind && Live(r)) sum += r.value;
    return sum;
}

BigDouble StatLedger::SumBig(StatKey key, SourceKind kind) const {
    BigDouble sum = BigDouble::Zero;
    for (const Row& r : rows_[Index(key.stat)])
        if (r.sub == key.sub && r.source.kind == kind && Live(r)) sum += r.big;
    return sum;
}

float StatLedger::Product(StatKey key, SourceKind kind) const {
    float product = 1;
    for (const Row& r : rows_[Index(key.stat)])
        if (r.sub == key.sub && r.source.kind == kind && Live(r)) product *= r.value;
    return product;
}

float StatLedger::Max(StatKey key, SourceKind kind) const {
    bool any = false;
    float m = Neutral(key.stat);
    for (const Row& r : rows_[Index(key.stat)])
        if (r.sub == key.sub && r.source.kind == kind && Live(r)) {
            // The first live row replaces the neutral start instead of competing with it, so rows
            // of -3 and -1 give -1, and a lone factor of 0.8 gives 0.8 rather than 1.
            m = any ? std::max(m, r.value) : r.value;
            any = true;
        }
    return m;
}

float StatLedger::Sum(StatKey key) const {
    float sum = 0;
    for (const Row& r : rows_[Index(key.stat)])
        if (r.sub == key.sub && Live(r)) sum += r.value;
    return sum;
}

float StatLedger::Product(StatKey key) const {
    float product = 1;
    for (const Row& r : rows_[Index(key.stat)])
        if (r.sub == key.sub && Live(r)) product *= r.value;
    return product;
}

float StatLedger::CombinedChance(StatKey key, SourceKind kind) const {
    float keep = 1;
    bool any = false;
    for (const Row& r : rows_[Index(key.stat)])
        if (r.sub == key.sub && r.source.kind == kind && Live(r)) {
            // Multiplies the chances of nothing happening: 0.2 and 0.5 leave 0.8 * 0.5 = 0.4, so
            // the result is 0.6 and not 0.7.
            keep *= 1.0f - r.value;
            any = true;
        }
    return any ? 1.0f - keep : 0.0f;
}

// Counts stored rows, including those of silent kinds.
size_t StatLedger::RowCount() const {
    size_t n = 0;
    for (const auto& rows : rows_) n += rows.size();
    return n;
}

StatLedger::Slot StatLedger::CurrentSlot() {
    // Every slot but the eternal one counts as Normal, so moving between two of those does not
    // move the version.
    return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal ? Slot::Eternal : Slot::Normal;
}

// The slot is polled here, not announced, which is why a const method updates mutable fields.
// Leaving a slot and returning between two calls goes unnoticed, but the rows then read as before.
uint64_t StatLedger::Version() const {
    // A slot switch changes what the silent kinds read, so readers derive again.
    if (const Slot now = CurrentSlot(); now != versionSlot_) {
        versionSlot_ = now;
        ++version_;
    }
    return version_;
}

void StatLedger::SetSourceUp(SourceKind kind, bool up) {
    // Each kind owns the bit at its enum position, e.g. Bow (2) has the mask 4. The flag does not
    // touch how rows are read; it only answers IsSourceUp and moves the version.
    const uint32_t bit = 1u << static_cast<unsigned>(kind);
    const uint32_t next = up ? (up_ | bit) : (up_ & ~bit);
    if (next == up_) return;
    up_ = next;
    ++version_;
}
