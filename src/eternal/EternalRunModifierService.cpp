/*
 * Keeps the eternal run's modifier choice and turns it into effects on the field.
 * InitializeForNewSession marks a choice as pending and rolls the offers, rerolls replace single
 * slots, and TrySelectModifier ends the choice; each of these steps is saved. Looking up the
 * selected id also brings the ledger's RunModifiers rows in line with it, and many of the queries
 * read those rows. Effects that depend on time or kills use per-world counters, which
 * EnsureRuntimeStateUpToDate resets when the world changes and advances once a frame, so it has to
 * run before they are read. The shared State holds the catalogue, the loaded choice, the frame
 * caches and these counters.
 */
#include "eternal/EternalRunModifierService.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/Startup.h"
#include "engine/core/SubtractiveRandom.h"
#include "engine/core/Time.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalSeeds.h"
#include "eternal/EternalSpawnMemoryService.h"
#include "eternal/EternalWaveSession.h"
#include "state/EternalRunRequests.h"
#include "state/ProgressView.h"
#include "state/SpellField.h"
#include "state/StatLedger.h"

using Id = EternalRunModifierId;

namespace {

// Fills in the texts and the tempo flag and leaves the factors at their neutral 1. An entry with a
// numeric effect sets its factors on the returned copy before it goes into the list.
EternalRunModifierDefinition Entry(Id id, const char* name, const char* description, bool hardTempo = false) {
    EternalRunModifierDefinition d;
    d.Id = id;
    d.DisplayName = name;
    d.Description = description;
    d.IsHardTempoModifier = hardTempo;
    return d;
}

// The catalogue in the order the offers shuffle it. EliteParade and TwinThreat have no
// entry: they are never offered and look up as None.
std::vector<EternalRunModifierDefinition> BuildCatalogue() {
    // The order is input to the seeded shuffle: adding, removing or moving an entry changes which
    // offers a given run seed produces.
    std::vector<EternalRunModifierDefinition> list;
    // None takes part in the shuffle like the rest, so playing without modifiers can turn up as an
    // offer and be chosen.
    list.push_back(Entry(Id::None, "Play without modifiers", "No gameplay changes"));
    auto glass = Entry(Id::GlassCannon, "Glass Cannon",
                       "<color=#EF4444>+30% Enemy Damage</color>\n<color=#22C55E>-25% Enemy HP</color>");
    // The percentages on the card are plain text, separate from the factors: +30% stands for 1.3
    // and -25% for 0.75. Change text and factor together.
    glass.EnemyDamageMultiplier = 1.3f;
    glass.EnemyHealthMultiplier = 0.75f;
    list.push_back(glass);
    auto bounty = Entry(Id::BossBounty, "Boss Bounty",
                        "<color=#EF4444>+30% Boss HP</color>\n<color=#22C55E>+25% Eternal Souls</color>");
    bounty.EternalSoulRewardMultiplier = 1.25f;
    bounty.BossHealthMultiplier = 1.3f;
    list.push_back(bounty);
    auto rush = Entry(Id::GoldRush, "Gold Rush",
                      "<color=#22C55E>+40% Gold</color>\n<color=#EF4444>Enemies move +12% faster</color>", true);
    rush.EnemyMoveSpeedMultiplier = 1.12f;
    rush.GoldRewardMultiplier = 1.4f;
    list.push_back(rush);
    auto armor = Entry(Id::HeavyArmor, "Heavy Armor",
                       "<color=#EF4444>+25% Enemy HP</color>\n<color=#22C55E>Enemies move -10% slower</color>");
    armor.EnemyHealthMultiplier = 1.25f;
    armor.EnemyMoveSpeedMultiplier = 0.9f;
    list.push_back(armor);
    // From here on each rule lives in code; the factors stay 1.
    list.push_back(Entry(Id::ZeusLightning, "Zeus's Lightning",
                         "<color=#22C55E>+25% Chain Lightning chance</color>\nChain Lightning never ends.\n"
                         "<color=#EF4444>Chain Lightning deals 10% per hit</color>",
                         true));
    list.push_back(Entry(Id::FlameOfHades, "Flame of Hades",
                         "<color=#22C55E>+25% Burn chance</color>\nEvery 10s all active burn stacks are doubled.", true));
    list.push_back(Entry(Id::QuickStart, "Quick Start",
                         "<color=#22C55E>+100% attack speed for 10s</color>\n"
                         "<color=#EF4444>Afterwards -20% damage until world ends</color>",
                         true));
    list.push_back(Entry(Id::KillDamageRamp, "Rising Carnage",
                         "Gain <color=#22C55E>+1% damage</color> for each enemy slain until world ends.", true));
    list.push_back(Entry(Id::DoubleSoulCharges, "Overflow Reservoir",
                         "<color=#22C55E>+2 Soul Bank max charges</color>\n<color=#EF4444>No instant refill</color>",
                         true));
    list.push_back(Entry(Id::BloodMomentum, "Blood Momentum",
                         "<color=#22C55E>+2% attack speed per non-boss kill</color>\n"
                         "<color=#EF4444>Resets after each boss; HP damage removes 2 stacks</color>",
                         true));
    list.push_back(Entry(Id::ExecutionProtocol, "Execution Protocol",
                         "<color=#22C55E>Targets >80% HP take +100% damage</color>\n"
                         "<color=#EF4444>Targets <30% HP take -35% damage</color>",
                         true));
    list.push_back(Entry(Id::Slayer, "Slayer",
                         "<color=#22C55E>+1% damage per kill</color>\nAt 25s lose 50% stacks, at 40s lose all.", true));
    list.push_back(Entry(Id::Kurzschluss, "Short Circuit",
                         "<color=#22C55E>-50% spell cooldown</color>\n<color=#EF4444>Each cast costs 5% current HP</color>",
                         true));
    list.push_back(Entry(Id::Phasenfenster, "Phase Window",
                         "Every 10s: 2s invulnerable, then 2s taking <color=#EF4444>+60% damage</color>.", true));
    list.push_back(Entry(Id::SpellCritOverload, "Arcane Precision",
                         "<color=#EF4444>Archer crit chance capped at 25%</color>\n"
                         "Spells can crit for <color=#22C55E>+300% bonus damage</color>.",
                         true));
    list.push_back(Entry(Id::InfernalArrows, "Infernal Arrows",
                         "Every Burn stack reduces all spell cooldowns by <color=#22C55E>0.05s per second</color>.\n"
                         "Max <color=#22C55E>1.5s cooldown reduction per second</color>.",
                         true));
    return list;
}

// What the service remembers between calls, gathered so that Reset can restore it by assigning a
// fresh State. The list fixes the shuffle order, while byId answers lookups and takes the
// replacements made through SetDefinition.
struct State {
    std::vector<EternalRunModifierDefinition> ordered = BuildCatalogue();
    std::unordered_map<int32_t, EternalRunModifierDefinition> byId;
    std::optional<EternalRunModifierState> cachedState;
    bool hasLoadedState = false;
    SaveSlot loadedStateSlot = SaveSlot::Normal;
    // A frame of -1 marks a cache as empty; InvalidateFrameCaches puts both frame numbers back to
    // it.
    int modifierActiveCacheFrame = -1;
    SaveSlot modifierActiveCacheSlot = SaveSlot::Normal;
    bool modifierActiveCacheValue = false;
    int selectedModifierCacheFrame = -1;
    SaveSlot selectedModifierCacheSlot = SaveSlot::Normal;
    Id selectedModifierCacheValue = Id::None;
    // Per-world counters of the effects.
    bool runtimeStateInitialized = false;
    int runtimeWorldNumber = -1;
    double runtimeWorldStartTime = 0;
    int killStacks = 0;
    int momentumStacks = 0;
    bool slayerHalfApplied = false;
    bool slayerExpired = false;
    // Starts at 1, so the first doubling comes at 10 seconds and not at 0.
    int nextFlameTickIndex = 1;
    int timedEffectsProcessedFrame = -1;
    // The modifier whose rows the ledger holds; a definition change states them again.
    Id statedId = Id::None;
    bool rowsStale = false;

    State() {
        for (const auto& d : ordered) byId[static_cast<int32_t>(d.Id)] = d;
        // GetDefinition falls back to byId.at(0), which throws if the key is missing, so entry 0
        // has to exist whatever the catalogue holds.
        if (!byId.count(0)) byId[0] = EternalRunModifierDefinition{};
    }
};

// Inline: the field's queries ask it several times a frame, and the call cost more than its look.
inline __attribute__((always_inline)) State& S() {
    static State s;
    return s;
}

engine::Event<Id>& SelectedEvent() {
    static engine::Event<Id> e;
    return e;
}

// None is never active here, even while it is the selected id. The lookup can restate the ledger
// rows as a side effect.
bool Active(Id id) { return id != Id::None && EternalRunModifierService::GetSelectedModifierId() == id; }

// What the chosen modifier grants the field, as the ledger's RunModifiers rows (which the
// ledger silences outside the eternal slot): its definition's factors, kept within their
// floors, and the rules that live in code.
void StateRows(Id id) {
    State& s = S();
    // Makes repeated calls cheap: the rows are written again only if the id moved or SetDefinition
    // marked them as stale.
    if (id == s.statedId && !s.rowsStale) return;
    s.statedId = id;
    s.rowsStale = false;
    StatLedger& l = StatLedger::Game();
    // Clears first because some rows, such as ChainLightningChance, are set for one modifier alone
    // and would otherwise outlive a change to another.
    l.ClearKind(SourceKind::RunModifiers);
    const EternalRunModifierDefinition& d = EternalRunModifierService::GetDefinition(id);
    const SourceId src = SourceKind::RunModifiers;
    // Health, speed and damage keep at least 0.01, so a definition with 0 or a negative factor
    // cannot bring them to zero. Counts, elites and gold may go down to 0.
    l.Set(Stat::EnemyHealthFactor, src, std::max(0.01f, d.EnemyHealthMultiplier));
    l.Set(Stat::BossHealthFactor, src, std::max(0.01f, d.BossHealthMultiplier));
    l.Set(Stat::EnemyMoveSpeedFactor, src, std::max(0.01f, d.EnemyMoveSpeedMultiplier));
    l.Set(Stat::EnemyDamageFactor, src, std::max(0.01f, d.EnemyDamageMultiplier));
    l.Set(Stat::TrashCountFactor, src, std::max(0.0f, d.TrashCountMultiplier));
    l.Set(Stat::EliteRateFactor, src, std::max(0.0f, d.EliteRateMultiplier));
    l.Set(Stat::GoldRewardFactor, src, std::max(0.0f, d.GoldRewardMultiplier));
    l.Set(Stat::EternalSoulRewardFactor, src, d.EternalSoulRewardMultiplier);
    l.Set(Stat::TwinThreat, src, d.ForceTwinThreatPair ? 1.0f : 0.0f);
    // Effects with a fixed number but no field in the definition: 0.25 is the card's +25% chance,
    // and 0.5 its -50% cooldown. Timed and kill-based effects are not rows; the queries work them
    // out from the counters.
    switch (id) {
        case Id::ZeusLightning:
            l.Set(Stat::ChainLightningChance, src, 0.25f);
            break;
        case Id::FlameOfHades:
            l.Set(Stat::BurnChance, src, 0.25f);
            break;
        case Id::Kurzschluss:
            l.Set(Stat::SpellCooldownFactor, src, 0.5f);
            break;
        case Id::SpellCritOverload:
            l.Set(Stat::CritChanceCap, src, 0.25f);
            break;
        case Id::DoubleSoulCharges:
            l.Set(Stat::SoulBankExtraSlots, src, 2.0f);
            break;
        default:
            break;
    }
}

// The rows follow a choice that ends on its own (a session running out) by the next frame;
// every other change states them at once.
// The timed effects (Slayer's decay, Flame of Hades) also run in a frame that asks no query.
engine::FrameHook rowsHook(engine::FramePhase::Input, "EternalRunModifierService.Rows", [] {
    // The second half of the condition matters after leaving the eternal slot: rows of a modifier
    // may still be stated, and one more lookup replaces them with None's. After that the hook has
    // nothing to look up outside that slot.
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal || S().statedId != Id::None)
        EternalRunModifierService::GetSelectedModifierId();
    // The flag is asked as well so that, after a session has ended, EnsureRuntimeStateUpToDate
    // runs once more and clears it.
    if (S().statedId != Id::None || S().runtimeStateInitialized) EternalRunModifierService::EnsureRuntimeStateUpToDate();
});

// A clock placed in gameClock takes precedence; engine time is used if none is set. World start
// and elapsed time both read this, so swapping the clock in mid-world shifts the elapsed seconds.
double GameClock() {
    return EternalRunModifierService::gameClock ? EternalRunModifierService::gameClock() : engine::Time::timeAsDouble();
}

// Starts a world's counters at zero and its clock at the present moment. The loaded choice is left
// alone.
void ResetRuntimeState(int worldNumber) {
    State& s = S();
    s.runtimeStateInitialized = true;
    s.runtimeWorldNumber = std::max(1, worldNumber);
    s.runtimeWorldStartTime = GameClock();
    s.slayerHalfApplied = false;
    s.slayerExpired = false;
    s.killStacks = 0;
    s.momentumStacks = 0;
    s.nextFlameTickIndex = 1;
    // Lets the timed effects run again in the same frame, now against the new world's clock.
    s.timedEffectsProcessedFrame = -1;
}

void ProcessTimedWorldEffects() {
    State& s = S();
    const float t = EternalRunModifierService::GetElapsedSecondsInCurrentWorld();
    switch (EternalRunModifierService::GetSelectedModifierId()) {
        case Id::Slayer:
            // The time test stays true for the rest of the world, so the flag is what makes the
            // halving happen once. Integer division rounds down: 31 stacks become 15, ten more
            // kills make 25, and the 40-second step sets them to 0. A single long frame past 40
            // runs both steps in order.
            if (t >= 25.0f && !s.slayerHalfApplied) {
                s.killStacks = std::max(0, s.killStacks / 2);
                s.slayerHalfApplied = true;
            }
            if (t >= 40.0f && !s.slayerExpired) {
                s.killStacks = 0;
                s.slayerExpired = true;
            }
            break;
        case Id::FlameOfHades: {
            // A long frame catches up every 10-second mark it jumped over.
            const int ticks = static_cast<int>(std::floor(t / 10.0f));
            // At 34 seconds ticks is 3; if the next mark is 2, the loop runs for marks 2 and 3, so
            // the burn stacks end up multiplied by 4 and the next mark is 4. The mark advances
            // even without a current run, so a missed doubling is not made up later.
            while (ticks >= s.nextFlameTickIndex) {
                if (EternalRunRequests* run = EternalRunRequests::Current()) run->MultiplyBurnStacksOfActiveEnemies(2);
                ++s.nextFlameTickIndex;
            }
            break;
        }
        default:
            break;
    }
}

const StatLedger& Rows() {
    EternalRunModifierService::GetSelectedModifierId();  // states the rows when the choice moved
    return StatLedger::Game();
}

// The phase window modifier cycles every 10 s after the world's first 10 s.
bool PhaseWindowPhase(float& phaseSeconds) {
    // Writes phaseSeconds only when it returns true, so callers must test the result before they
    // use the value.
    if (!Active(Id::Phasenfenster)) return false;
    EternalRunModifierService::EnsureRuntimeStateUpToDate();
    float t = EternalRunModifierService::GetElapsedSecondsInCurrentWorld();
    // Needed for the callers as well as for the rule: fmod keeps the sign of its first argument,
    // so 5 seconds would give -5, which passes the test for being below 2 and would count as
    // invulnerable.
    if (t < 10.0f) return false;
    // Seconds into the current cycle: 23.5 seconds into the world gives 3.5, which lies in the
    // part with raised damage.
    phaseSeconds = std::fmod(t - 10.0f, 10.0f);
    return true;
}

// A Fisher-Yates shuffle from the back: position i swaps with one of 0 to i, which is why the
// upper bound passed is i + 1. The list starts in catalogue order every time, so equal seeds give
// equal orders.
std::vector<int32_t> ShuffledCatalogueIds(int32_t seed) {
    std::vector<int32_t> ids;
    for (const auto& d : S().ordered) ids.push_back(static_cast<int32_t>(d.Id));
    engine::SubtractiveRandom rng(seed);
    for (int i = static_cast<int>(ids.size()) - 1; i >= 1; --i) std::swap(ids[i], ids[rng.Next(0, i + 1)]);
    return ids;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EternalRunModifierService.Reset",
                              [] { EternalRunModifierService::Reset(); });
engine::ResetHook engineReset("EternalRunModifierService", [] { EternalRunModifierService::Reset(); });

}  // namespace

// --- catalogue ---

const std::vector<EternalRunModifierDefinition>& EternalRunModifierService::DefinitionsOrdered() { return S().ordered; }

// The reference points into byId. SetDefinition changes the entry in place and later insertions do
// not move it, but Reset replaces the map and leaves the reference dangling.
const EternalRunModifierDefinition& EternalRunModifierService::GetDefinition(Id id) {
    auto& byId = S().byId;
    auto it = byId.find(static_cast<int32_t>(id));
    return it != byId.end() ? it->second : byId.at(0);
}

// Takes the raw number because saved offers are plain integers that may match no enumerator. An id
// added through SetDefinition counts as known too, although the shuffle, which uses the ordered
// list, does not offer it.
bool EternalRunModifierService::IsCatalogueKey(int32_t id) { return S().byId.count(id) > 0; }

// Replaces the entry for lookups and rows at once. The stale mark has to be set before StateRows,
// which would otherwise return early because the id has not changed.
void EternalRunModifierService::SetDefinition(const EternalRunModifierDefinition& definition) {
    S().byId[static_cast<int32_t>(definition.Id)] = definition;
    S().rowsStale = true;
    InvalidateFrameCaches();
    StateRows(S().statedId);
}

// --- guards ---

bool EternalRunModifierService::IsModifierActiveForCurrentRun() {
    // Cached for one frame and one slot, since nearly every query passes through here. Outside the
    // eternal slot the session is not asked at all.
    State& s = S();
    const SaveSlot slot = SaveSlotManager::CurrentSlot();
    const int frame = engine::Time::frameCount();
    if (frame == s.modifierActiveCacheFrame && slot == s.modifierActiveCacheSlot) return s.modifierActiveCacheValue;
    s.modifierActiveCacheFrame = frame;
    s.modifierActiveCacheSlot = slot;
    s.modifierActiveCacheValue = slot == SaveSlot::Eternal && EternalWaveSession::HasActiveSession();
    return s.modifierActiveCacheValue;
}

Id EternalRunModifierService::LookUpSelectedModifierId() {
    State& s = S();
    const SaveSlot slot = SaveSlotManager::CurrentSlot();
    // Outside the eternal slot no modifier is active whatever the state says: once that
    // slot's state is loaded whole and the rows say none, the answer is none with nothing
    // left for the look below to mend or state.
    if (slot != SaveSlot::Eternal && s.hasLoadedState && s.loadedStateSlot == slot && s.cachedState &&
        s.cachedState->SchemaVersion == SchemaVersion &&
        s.cachedState->RerolledOfferSlots.size() == static_cast<size_t>(OfferSlotCount) && s.statedId == Id::None &&
        !s.rowsStale) {
        // Remembers the slot for which the answer is known to be None. GetState, LoadState,
        // InvalidateFrameCaches and Reset put it back to -1, because after them the answer may
        // differ.
        noneWhileSlot_ = static_cast<int>(slot);
        return Id::None;
    }
    const int frame = engine::Time::frameCount();
    // Kept per frame and slot: a slot switch inside a frame reads the new slot's choice.
    if (frame == s.selectedModifierCacheFrame && slot == s.selectedModifierCacheSlot) return s.selectedModifierCacheValue;
    // The state is fetched before the caches are written: GetState may save, which empties the
    // frame caches, so the values stored below must come last.
    const EternalRunModifierState& state = GetState();
    const Id id = IsModifierActiveForCurrentRun() ? state.SelectedModifier : Id::None;
    s.selectedModifierCacheFrame = frame;
    s.selectedModifierCacheSlot = slot;
    s.selectedModifierCacheValue = id;
    // Stating the rows as part of the lookup keeps ledger and choice in step: a query that looks
    // up the id first reads rows that belong to it.
    StateRows(id);
    return id;
}

const EternalRunModifierDefinition& EternalRunModifierService::GetSelectedDefinition() {
    return GetDefinition(GetSelectedModifierId());
}

bool EternalRunModifierService::IsSelectionPending() {
    // The state is read before the guard because GetState may load it or turn a lost choice into a
    // pending one.
    const bool pending = GetState().SelectionPending;
    return IsModifierActiveForCurrentRun() && pending;
}

// Not the opposite of IsSelectionPending: without an active session both are false.
bool EternalRunModifierService::HasFinalizedSelection() {
    const bool pending = GetState().SelectionPending;
    return IsModifierActiveForCurrentRun() && !pending;
}

// --- state ---

EternalRunModifierState& EternalRunModifierService::GetState() {
    noneWhileSlot_ = -1;  // the caller may change it
    // Asked first: the session check may clear a session that ran out, and this state with it.
    const bool active = IsModifierActiveForCurrentRun();
    State& s = S();
    // The cached state belongs to one slot, so a slot switch loads it again.
    if (!s.hasLoadedState || s.loadedStateSlot != SaveSlotManager::CurrentSlot()) LoadState(SaveSlotManager::CurrentSlot());
    if (!s.cachedState) s.cachedState = CreateDefaultStateForCurrentContext();
    // A state with another schema number is not converted. It is replaced by a default, which is
    // saved at once.
    if (s.cachedState->SchemaVersion != SchemaVersion) {
        s.cachedState = CreateDefaultStateForCurrentContext();
        SaveState();
    }
    EternalRunModifierState& state = *s.cachedState;
    EnsureRerollSlotState(state);
    // The empty offer list tells a lost choice from a deliberate one. Choosing to play without
    // modifiers also leaves None selected, but its offers stay in the state, so the player is not
    // asked again.
    if (active && !state.SelectionPending && state.SelectedModifier == Id::None &&
        state.OfferRollIndex == 0 && state.CurrentOfferIds.empty()) {
        // An active session whose choice was lost asks for a choice again.
        state.SelectionPending = true;
        state.FreeRerollUsed = false;
        SaveState();
    }
    return *s.cachedState;
}

// An empty optional stands for the default state. Marking it as loaded for the current slot stops
// the next GetState from overwriting it with the saved one. The rows are stated at the end, from
// the state just set.
void EternalRunModifierService::SetState(std::optional<EternalRunModifierState> state, bool save) {
    State& s = S();
    s.cachedState = state ? std::move(*state) : CreateDefaultStateForCurrentContext();
    s.hasLoadedState = true;
    s.loadedStateSlot = SaveSlotManager::CurrentSlot();
    InvalidateFrameCaches();
    if (save) SaveState();
    StateRows(IsModifierActiveForCurrentRun() ? s.cachedState->SelectedModifier : Id::None);
}

void EternalRunModifierService::LoadState(SaveSlot slot) {
    noneWhileSlot_ = -1;
    State& s = S();
    s.hasLoadedState = true;
    s.loadedStateSlot = slot;
    s.cachedState.reset();
    const int schema = EternalSaves::ModifierStateSchema.Get();
    const std::string text = EternalSaves::ModifierStateJson.Get();
    // The saved text is used only if the separately stored schema number matches. Another number,
    // an empty text or a failed parse ends in the default below, which is not written back here.
    if (schema == SchemaVersion && !text.empty()) s.cachedState = EternalRunModifierState::FromJson(text);
    if (!s.cachedState) s.cachedState = CreateDefaultStateForCurrentContext();
}

void EternalRunModifierService::SaveState() {
    State& s = S();
    // With nothing cached, a blank state is created and saved.
    if (!s.cachedState) s.cachedState.emplace();
    s.cachedState->SchemaVersion = SchemaVersion;
    EternalSaves::ModifierStateSchema.Set(SchemaVersion);
    EternalSaves::ModifierStateJson.Set(s.cachedState->ToJson());
    MyGame::PPAdapter::Save();
    // Without this, a query later in the same frame would still get the answer from before the
    // save.
    InvalidateFrameCaches();
}

EternalRunModifierState EternalRunModifierService::CreateDefaultStateForCurrentContext() {
    EternalRunModifierState state;
    // A choice is pending by default only while a session is running; elsewhere the default asks
    // for nothing.
    state.SelectionPending = IsModifierActiveForCurrentRun();
    state.RerolledOfferSlots.assign(OfferSlotCount, false);
    return state;
}

void EternalRunModifierService::EnsureRerollSlotState(EternalRunModifierState& state) {
    // The reroll methods index this list by slot, so its length must match. A list of another
    // length is replaced whole, which gives each slot its free reroll back.
    if (state.RerolledOfferSlots.size() != static_cast<size_t>(OfferSlotCount))
        state.RerolledOfferSlots.assign(OfferSlotCount, false);
}

void EternalRunModifierService::InvalidateFrameCaches() {
    noneWhileSlot_ = -1;
    S().modifierActiveCacheFrame = -1;
    S().selectedModifierCacheFrame = -1;
}

void EternalRunModifierService::InitializeForNewSession() {
    EternalRunModifierState state;
    state.SelectionPending = true;
    state.RerolledOfferSlots.assign(OfferSlotCount, false);
    SetState(std::move(state), true);
    // The next update sees the cleared flag and starts the counters and the world clock afresh.
    S().runtimeStateInitialized = false;
    InvalidateFrameCaches();
    // Comes last because offers are generated only for a state that is already pending.
    EnsureOffersGenerated();
}

// Removes the choice from memory and from the saves. The loaded flag goes back to false, so the
// next GetState reads the saves again, finds nothing and builds a default. The rows are then
// stated as None's.
void EternalRunModifierService::Clear() {
    State& s = S();
    s.cachedState.reset();
    s.hasLoadedState = false;
    s.loadedStateSlot = SaveSlotManager::CurrentSlot();
    s.runtimeStateInitialized = false;
    InvalidateFrameCaches();
    EternalSaves::ModifierStateSchema.Delete();
    EternalSaves::ModifierStateJson.Delete();
    MyGame::PPAdapter::Save();
    StateRows(Id::None);
}

// --- offers and choice ---

void EternalRunModifierService::EnsureOffersGenerated() {
    EternalRunModifierState& state = GetState();
    if (!state.SelectionPending) return;
    // Valid offers are kept, so this can be called before each display without changing the cards,
    // and a loaded state shows the same offers again.
    if (AreOfferIdsValid(state.CurrentOfferIds)) return;
    const int32_t runSeed = EternalSpawnMemoryService::GetOrCreateRunSeed();
    // The order depends only on the run seed and the roll index, so an offer set that has to be
    // built again for the same pair comes out the same.
    const std::vector<int32_t> ids = ShuffledCatalogueIds(EternalSeeds::OfferSeed(runSeed, state.OfferRollIndex));
    // Slots beyond the end of a short catalogue keep 0, which is None.
    state.CurrentOfferIds.assign(OfferSlotCount, 0);
    for (int i = 0; i < OfferSlotCount && i < static_cast<int>(ids.size()); ++i) state.CurrentOfferIds[i] = ids[i];
    SaveState();
}

// The pointers refer to the definitions held in byId and end with Reset. An id without an entry
// yields None's definition, and the list may be empty if no choice is pending.
std::vector<const EternalRunModifierDefinition*> EternalRunModifierService::GetCurrentOfferDefinitions() {
    EnsureOffersGenerated();
    std::vector<const EternalRunModifierDefinition*> list;
    for (int32_t id : GetState().CurrentOfferIds) list.push_back(&GetDefinition(static_cast<Id>(id)));
    return list;
}

// One unknown id is enough to reject the set: offers saved with the retired 7 fail here, and
// EnsureOffersGenerated rolls all slots again.
bool EternalRunModifierService::AreOfferIdsValid(const std::vector<int32_t>& offerIds) {
    if (offerIds.size() != static_cast<size_t>(OfferSlotCount)) return false;
    return std::all_of(offerIds.begin(), offerIds.end(), [](int32_t id) { return IsCatalogueKey(id); });
}

Id EternalRunModifierService::RollSingleOfferId(int rollIndex, int offerIndex, Id previousId,
                                                const std::vector<int32_t>* currentOfferIds) {
    const int32_t runSeed = EternalSpawnMemoryService::GetOrCreateRunSeed();
    const std::vector<int32_t> ids = ShuffledCatalogueIds(EternalSeeds::RerollSeed(runSeed, rollIndex, offerIndex));
    const int32_t previous = static_cast<int32_t>(previousId);
    auto excluded = [&](int32_t id) {
        if (id == previous) return true;
        return currentOfferIds && std::find(currentOfferIds->begin(), currentOfferIds->end(), id) != currentOfferIds->end();
    };
    // Takes the first shuffled id that is neither the replaced one nor on another card. With
    // offers 1, 3, 0, a reroll of 3 and a shuffle that begins 3, 0, 11, the result is 11.
    for (int32_t id : ids)
        if (!excluded(id)) return static_cast<Id>(id);
    // Reached only if the catalogue is too short to avoid the other cards: a duplicate is then
    // accepted, and with no other id left the old one comes back.
    for (int32_t id : ids)
        if (id != previous) return static_cast<Id>(id);
    return previousId;
}

int EternalRunModifierService::GetFreeRerollsRemainingForOfferSlot(int offerIndex) {
    // The range check comes before the indexing below; an index outside the slots simply has no
    // reroll left.
    if (!IsSelectionPending() || offerIndex < 0 || offerIndex >= OfferSlotCount) return 0;
    return GetState().RerolledOfferSlots[static_cast<size_t>(offerIndex)] ? 0 : 1;
}

int EternalRunModifierService::GetFreeRerollsRemaining() {
    if (!IsSelectionPending()) return 0;
    const auto& slots = GetState().RerolledOfferSlots;
    return static_cast<int>(std::count(slots.begin(), slots.end(), false));
}

bool EternalRunModifierService::TryUseFreeRerollForOfferSlot(int offerIndex) {
    if (!IsSelectionPending() || offerIndex < 0 || offerIndex >= OfferSlotCount) return false;
    if (GetState().RerolledOfferSlots[static_cast<size_t>(offerIndex)]) return false;
    // Generates the offers before one is replaced, so the old id read below exists.
    EnsureOffersGenerated();
    EternalRunModifierState& state = GetState();
    if (!AreOfferIdsValid(state.CurrentOfferIds)) return false;
    const Id previous = static_cast<Id>(state.CurrentOfferIds[static_cast<size_t>(offerIndex)]);
    state.RerolledOfferSlots[static_cast<size_t>(offerIndex)] = true;
    // Raised before the roll because it goes into the seed: the first reroll uses index 1 and the
    // next index 2, whichever slots they are for.
    state.OfferRollIndex += 1;
    state.FreeRerollUsed = HasAnyRerolledOfferSlot(&state);
    // The right-hand side is worked out while the old id still stands in the list, so it is
    // excluded along with the ids on the other cards.
    state.CurrentOfferIds[static_cast<size_t>(offerIndex)] =
        static_cast<int32_t>(RollSingleOfferId(state.OfferRollIndex, offerIndex, previous, &state.CurrentOfferIds));
    SaveState();
    return true;
}

bool EternalRunModifierService::TryUseFreeReroll() {
    // Spends the reroll of the lowest slot that still has one.
    for (int i = 0; i < OfferSlotCount; ++i)
        if (TryUseFreeRerollForOfferSlot(i)) return true;
    return false;
}

bool EternalRunModifierService::HasAnyRerolledOfferSlot(const EternalRunModifierState* state) {
    if (!state) return false;
    return std::any_of(state->RerolledOfferSlots.begin(), state->RerolledOfferSlots.end(), [](bool b) { return b; });
}

// Ends the choice. An id without a catalogue entry is stored as None and still counts as a choice,
// so the method returns true. It returns false only if no choice is pending.
bool EternalRunModifierService::TrySelectModifier(Id id) {
    const bool known = IsCatalogueKey(static_cast<int32_t>(id));
    if (!IsSelectionPending()) return false;
    EternalRunModifierState& state = GetState();
    state.SelectedModifier = known ? id : Id::None;
    state.SelectionPending = false;
    SaveState();
    // The world clock restarts after the choice, so Quick Start's ten seconds do not run while the
    // cards are still open.
    S().runtimeStateInitialized = false;
    InvalidateFrameCaches();
    StateRows(state.SelectedModifier);
    // Raised last, so a listener that queries the service already finds the choice saved and its
    // rows stated.
    SelectedEvent().Raise(state.SelectedModifier);
    return true;
}

engine::Event<Id>& EternalRunModifierService::ModifierSelected() { return SelectedEvent(); }

// --- per-world counters ---

void EternalRunModifierService::ResetRuntimeStateForCurrentRun() {
    if (IsModifierActiveForCurrentRun()) ResetRuntimeState(GetCurrentWorldNumberSafe());
    else S().runtimeStateInitialized = false;
}

// Kill and momentum stacks go back to 0 and the world clock starts again. If the world number
// moves on afterwards, EnsureRuntimeStateUpToDate resets once more for the new world.
void EternalRunModifierService::OnBossWaveCompleted() { ResetRuntimeStateForCurrentRun(); }

void EternalRunModifierService::EnsureRuntimeStateUpToDate() {
    State& s = S();
    if (!IsModifierActiveForCurrentRun()) {
        s.runtimeStateInitialized = false;
        return;
    }
    const int world = GetCurrentWorldNumberSafe();
    // A changed world number is enough to start over, so stacks do not carry into the next world
    // even if no one announced its start.
    if (!s.runtimeStateInitialized || world != s.runtimeWorldNumber) ResetRuntimeState(world);
    const int frame = engine::Time::frameCount();
    if (frame == s.timedEffectsProcessedFrame) return;
    // Marked before the effects run, so a query made from inside an effect returns above instead
    // of running them a second time.
    s.timedEffectsProcessedFrame = frame;
    ProcessTimedWorldEffects();
}

void EternalRunModifierService::OnEnemyKilled(bool wasBoss) {
    if (!IsModifierActiveForCurrentRun() || wasBoss) return;
    // Runs before counting, so a kill in a new world lands on fresh counters, and Slayer's steps
    // at 25 and 40 seconds are applied before the kill is added.
    EnsureRuntimeStateUpToDate();
    State& s = S();
    switch (GetSelectedModifierId()) {
        case Id::Slayer:
            if (!s.slayerExpired) ++s.killStacks;
            break;
        case Id::KillDamageRamp:
            ++s.killStacks;
            break;
        case Id::BloodMomentum:
            ++s.momentumStacks;
            break;
        default:
            break;
    }
}

void EternalRunModifierService::OnSpellCast() {
    if (!IsModifierActiveForCurrentRun()) return;
    EnsureRuntimeStateUpToDate();
    if (GetSelectedModifierId() != Id::Kurzschluss) return;
    // 0.05 is the card's 5% cost. Without a field or a castle the cast costs nothing.
    if (SpellField* f = SpellField::Current(); f && f->HasCastle()) f->ApplyTrueSelfDamagePercent(0.05f);
}

float EternalRunModifierService::GetElapsedSecondsInCurrentWorld() {
    const State& s = S();
    if (!s.runtimeStateInitialized) return 0.0f;
    // Clamped at 0 because a replaced clock may stand earlier than the stored start.
    return static_cast<float>(std::max(0.0, GameClock() - s.runtimeWorldStartTime));
}

// Keeps the number at 1 or more, as ResetRuntimeState does. If just one of them did so, a world
// number of 0 would differ from the stored one and reset the counters on each call.
int EternalRunModifierService::GetCurrentWorldNumberSafe() { return std::max(1, ProgressView::WorldNumber()); }

int EternalRunModifierService::KillStacks() { return S().killStacks; }
void EternalRunModifierService::SetKillStacks(int stacks) { S().killStacks = std::max(0, stacks); }
void EternalRunModifierService::SetMomentumStacks(int stacks) { S().momentumStacks = std::max(0, stacks); }
int EternalRunModifierService::MomentumStacks() { return S().momentumStacks; }

// --- queries ---

ChainLightningConfig EternalRunModifierService::GetChainLightningConfig() {
    const bool zeus = Active(Id::ZeusLightning);
    if (zeus) EnsureRuntimeStateUpToDate();
    const float stat = StatLedger::Game().Sum(Stat::ChainLightningDamage, SourceKind::EternalStats);
    ChainLightningConfig config;
    // The damage per hit starts from 15% of the hit, or 10% with ZeusLightning, and the eternal
    // stat is added to it: a stat of 0.05 gives 0.20 or 0.15. A negative sum becomes 0.
    config.DamageFraction = std::max(0.0f, stat + (zeus ? 0.10f : 0.15f));
    config.NeverEnding = zeus;
    return config;
}

float EternalRunModifierService::GetArcherAttackSpeedMultiplier(float rawFireRate) {
    float result = 1.0f;
    const Id id = GetSelectedModifierId();
    if (id != Id::None) EnsureRuntimeStateUpToDate();
    switch (id) {
        case Id::QuickStart:
            result = GetElapsedSecondsInCurrentWorld() < 10.0f ? 2.0f : 1.0f;
            break;
        case Id::BloodMomentum:
            // Guards the division below: at a rate near zero the factor stays 1.
            if (rawFireRate > 0.01f) {
                float b = rawFireRate * (1.0f + 0.02f * static_cast<float>(S().momentumStacks));
                // The limits apply to the final rate, not to the factor. Above 7 the rate follows
                // a curve that levels off towards 12. With a raw rate of 5 and 70 stacks, b is 12,
                // the curve gives about 11.47, and the returned factor is about 2.29.
                if (b > 7.0f) b = 7.0f + 5.0f * (1.0f - std::exp(-0.45f * (b - 7.0f)));
                b = std::min(b, 12.0f);
                // Divided by the raw rate again, because the caller expects a multiplier for that
                // rate.
                result = b / rawFireRate;
            }
            break;
        default:
            break;
    }
    return std::max(0.01f, result);
}

float EternalRunModifierService::GetSpellCooldownMultiplier() {
    if (GetSelectedModifierId() != Id::None) EnsureRuntimeStateUpToDate();
    return std::max(0.0f, Rows().Product(Stat::SpellCooldownFactor, SourceKind::RunModifiers));
}

bool EternalRunModifierService::IsInfernalArrowsActive() {
    const Id id = GetSelectedModifierId();
    if (id != Id::None) EnsureRuntimeStateUpToDate();
    return id == Id::InfernalArrows;
}

int EternalRunModifierService::GetSoulBankMaxSlotsBonus() {
    if (GetSelectedModifierId() != Id::None) EnsureRuntimeStateUpToDate();
    // The row is a float; the 2.0 stated for DoubleSoulCharges becomes 2.
    return static_cast<int>(Rows().Sum(Stat::SoulBankExtraSlots, SourceKind::RunModifiers));
}

float EternalRunModifierService::GetArcherCriticalChanceCap() {
    return Rows().Product(Stat::CritChanceCap, SourceKind::RunModifiers);
}

float EternalRunModifierService::GetArcherRangeMultiplier() { return 1.0f; }

engine::BigDouble EternalRunModifierService::ApplySpellCrit(std::string_view sourceId, const engine::BigDouble& damage,
                                                            float archerCriticalChance, bool& isCritical) {
    // Written first, so the caller gets a defined value on each early return.
    isCritical = false;
    if (!(damage > engine::BigDouble::Zero) || !Active(Id::SpellCritOverload)) return damage;
    EnsureRuntimeStateUpToDate();
    if (!IsSpellDamageSource(sourceId)) return damage;
    // The same 25% as the CritChanceCap row in StateRows; the two must change together.
    float chance = std::min(archerCriticalChance, 0.25f);
    // Testing for a chance of 0 first means that no random number is drawn and that a roll of
    // exactly 0 cannot become a critical hit.
    if (chance <= 0.0f || engine::Random::value() > chance) return damage;
    isCritical = true;
    // The card promises +300% on top of the normal damage, hence four times: 100 becomes 400.
    return damage * 4.0;
}

bool EternalRunModifierService::IsSpellDamageSource(std::string_view sourceId) {
    if (MyGame::text::IsBlank(sourceId)) return false;
    // These names are turned down before the hook is asked, in any letter case. With no
    // isSpellSource set, nothing counts as a spell and ApplySpellCrit leaves the damage as it is.
    for (std::string_view own : {"Arrow", "Split Arrow", "Burn", "Thorns"})
        if (MyGame::text::EqualsIgnoreCase(sourceId, own)) return false;
    return isSpellSource && isSpellSource(sourceId);
}

float EternalRunModifierService::GetOutgoingDamageMultiplier(std::optional<float> enemyHealthRatio01, std::string_view) {
    const Id id = GetSelectedModifierId();
    if (id == Id::None) return 1.0f;
    EnsureRuntimeStateUpToDate();
    switch (id) {
        case Id::QuickStart:
            // Uses the same 10-second mark as the attack speed bonus, so the penalty begins at the
            // moment the bonus ends.
            return GetElapsedSecondsInCurrentWorld() >= 10.0f ? 0.8f : 1.0f;
        case Id::KillDamageRamp:
        case Id::Slayer:
            // Each stack adds one percentage point: 25 stacks give 1.25. Slayer falls back to 1
            // once its stacks expire.
            return std::max(0.0f, 1.0f + 0.01f * static_cast<float>(S().killStacks));
        case Id::ExecutionProtocol: {
            // The health ratio is optional; without one the damage stays unchanged. Both limits
            // are exclusive, so a target at exactly 80% or 30% also takes normal damage.
            if (!enemyHealthRatio01) return 1.0f;
            float ratio = *enemyHealthRatio01;
            if (ratio > 0.8f) return 2.0f;
            if (ratio < 0.3f) return 0.65f;
            return 1.0f;
        }
        default:
            return 1.0f;
    }
}

float EternalRunModifierService::GetEnemyHealthMultiplier(bool isBoss) {
    const StatLedger& l = Rows();
    float m = l.Product(Stat::EnemyHealthFactor, SourceKind::RunModifiers);
    // A boss gets both factors multiplied: a general one of 1.25 and a boss one of 1.3 would make
    // 1.625.
    if (isBoss) m *= l.Product(Stat::BossHealthFactor, SourceKind::RunModifiers);
    return m;
}

float EternalRunModifierService::GetEnemyMoveSpeedMultiplier() {
    return Rows().Product(Stat::EnemyMoveSpeedFactor, SourceKind::RunModifiers);
}

float EternalRunModifierService::GetEnemyDamageMultiplier() {
    return Rows().Product(Stat::EnemyDamageFactor, SourceKind::RunModifiers);
}

float EternalRunModifierService::GetTrashCountMultiplier() {
    return Rows().Product(Stat::TrashCountFactor, SourceKind::RunModifiers);
}

float EternalRunModifierService::GetEliteRateMultiplier() {
    return Rows().Product(Stat::EliteRateFactor, SourceKind::RunModifiers);
}

bool EternalRunModifierService::IsTwinThreatActive() {
    return Rows().Sum(Stat::TwinThreat, SourceKind::RunModifiers) > 0.0f;
}

float EternalRunModifierService::GetGoldRewardMultiplier() {
    return Rows().Product(Stat::GoldRewardFactor, SourceKind::RunModifiers);
}

float EternalRunModifierService::GetEternalSoulRewardMultiplier() {
    // Taken from the selected definition and not from the ledger, so the floor of 0 is applied
    // here.
    return std::max(0.0f, GetSelectedDefinition().EternalSoulRewardMultiplier);
}

bool EternalRunModifierService::IsPlayerInvulnerableWindowActive() {
    float phase = 0;
    // With the cycle starting after ten seconds, this covers seconds 10 to 12 of the world, then
    // 20 to 22, and so on.
    return PhaseWindowPhase(phase) && phase < 2.0f;
}

float EternalRunModifierService::GetPlayerIncomingDamageMultiplier() {
    float phase = 0;
    // Picks up exactly where the invulnerable window ends: at phase 2.0 that one is over and the
    // damage factor is 1.6, until phase 4.0.
    return PhaseWindowPhase(phase) && phase >= 2.0f && phase < 4.0f ? 1.6f : 1.0f;
}

void EternalRunModifierService::OnPlayerHpDamageTaken() {
    if (!Active(Id::BloodMomentum)) return;
    EnsureRuntimeStateUpToDate();
    // Each hit costs two stacks and the count stops at 0, so a single stack is lost whole.
    S().momentumStacks = std::max(0, S().momentumStacks - 2);
}

// Forgets what is in memory but leaves the saves alone, so the next GetState loads the saved
// choice again.
void EternalRunModifierService::Reset() {
    gameClock = nullptr;
    S() = State{};
    noneWhileSlot_ = -1;
    // The ledger has to be cleared by hand: the fresh State says that None is already stated, so
    // StateRows(None) would return early and leave the old modifier's rows in force.
    StatLedger::Game().ClearKind(SourceKind::RunModifiers);
    SelectedEvent().Clear();
}
