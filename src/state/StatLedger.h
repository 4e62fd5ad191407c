#pragma once
// Every bonus the rules grant the field, by stat and by source.
//
// A source states its whole current contribution: Set writes one row, and setting the
// neutral value (0 for a sum, 1 for a factor) or ClearSource takes it back. Nothing is
// ever found by its value. Readers (the archer, the castle, the targeting, the spells)
// keep their formulas and read each term as a sum or product over one source kind,
// recomputing only when Version() moved.
//
//   StatLedger& l = StatLedger::Game();
//   l.Set(Stat::CritChance, {SourceKind::SoulCards, slot}, 0.05f);   // the card in `slot`
//   l.ClearSource({SourceKind::SoulCards, slot});                     // unequipped
//   float cards = l.Sum(Stat::CritChance, SourceKind::SoulCards);
//
// Rows of one stat keep the order they were first set in, so a sum adds in the order
// the sources arrived (floats: the same bits as a running total that never lost a term).
// Big flat stats (attack, health, regeneration, life on hit) keep BigDouble rows.
//
// A source kind may be silent in one save slot: its rows stay but read as neutral while
// that slot is current (decided once per kind, in SilentIn; the ledger follows the save
// slot itself and its version moves when the slot does). The eternal stats never act in
// the eternal wave; the run modifiers act only there.
//
// A kind may also be up or down (SetSourceUp): whether its manager lives, for the few
// rules that change when a source is missing rather than 0.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/data/BigDouble.h"
#include "state/StatKey.h"

class StatLedger {
public:
    struct Row {
        SourceId source;
        uint16_t sub = 0;
        float value = 0;
        engine::BigDouble big;
    };

    // The game's one ledger; reset with the other statics.
    static StatLedger& Game();

    // One row; the neutral value removes it.
    void Set(StatKey key, SourceId source, float value);
    void SetBig(StatKey key, SourceId source, const engine::BigDouble& value);
    // A running writer: the row becomes its value plus `amount` (the named Increase* writers).
    void Add(StatKey key, SourceId source, float amount);
    void AddBig(StatKey key, SourceId source, const engine::BigDouble& amount);
    void ClearSource(SourceId source);
    // Every instance of a kind (a source restating itself from nothing).
    void ClearKind(SourceKind kind);
    // One stat's rows (every sub-key) of one source, or of every instance of a kind.
    void ClearRows(Stat stat, SourceId source);
    void ClearRows(Stat stat, SourceKind kind);
    // Every instance of a kind whose id carries `family` (bits one writer marks its ids with).
    void ClearFamily(SourceKind kind, uint64_t family);
    void Clear();

    // One row's value, or the neutral one.
    float Value(StatKey key, SourceId source) const;
    engine::BigDouble ValueBig(StatKey key, SourceId source) const;
    // Over one kind, in arrival order.
    float Sum(StatKey key, SourceKind kind) const;
    engine::BigDouble SumBig(StatKey key, SourceKind kind) const;
    float Product(StatKey key, SourceKind kind) const;
    // Over every source.
    float Sum(StatKey key) const;
    float Product(StatKey key) const;
    // 1 - Π(1 - c) over one kind's rows: independent chances.
    float CombinedChance(StatKey key, SourceKind kind) const;
    // The largest live row of one kind (the neutral value when there is none).
    float Max(StatKey key, SourceKind kind) const;
    // The live rows of a stat (every sub-key), for the reports; silent kinds read neutral.
    template <class F>
    void ForEachRow(Stat stat, F&& f) const {
        for (const Row& r : rows_[Index(stat)]) f(r.source, r.sub, Live(r) ? r.value : Neutral(stat));
    }
    size_t RowCount() const;

    // Moves on every change of any row, of a kind's being up, and of the save slot.
    uint64_t Version() const;

    enum class Slot : uint8_t { Normal, Eternal };
    static constexpr bool SilentIn(SourceKind kind, Slot slot) {
        switch (kind) {
            case SourceKind::EternalStats:
                return slot == Slot::Eternal;
            case SourceKind::RunModifiers:
                return slot == Slot::Normal;
            default:
                return false;
        }
    }

    void SetSourceUp(SourceKind kind, bool up);
    bool IsSourceUp(SourceKind kind) const { return (up_ >> static_cast<unsigned>(kind)) & 1u; }

private:
    static constexpr size_t Index(Stat s) { return static_cast<size_t>(s); }
    static constexpr float Neutral(Stat s) { return IsFactor(s) ? 1.0f : 0.0f; }
    static Slot CurrentSlot();
    static constexpr bool MayBeSilent(SourceKind k) { return SilentIn(k, Slot::Normal) || SilentIn(k, Slot::Eternal); }
    static bool Live(const Row& r) { return !MayBeSilent(r.source.kind) || !SilentIn(r.source.kind, CurrentSlot()); }
    Row* Find(StatKey key, SourceId source);
    const Row* Find(StatKey key, SourceId source) const;
    void Erase(StatKey key, SourceId source);

    std::array<std::vector<Row>, static_cast<size_t>(Stat::Count)> rows_;
    mutable uint64_t version_ = 1;
    mutable Slot versionSlot_ = Slot::Normal;
    uint32_t up_ = 0;
    static_assert(static_cast<size_t>(SourceKind::Count) <= 32);
};
