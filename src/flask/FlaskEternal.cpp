// The eternal slot's flask: fixed charges that refill one every 20 minutes of trusted time
// (with a countdown on the flask), the world eternal cards roll at, and the draw plan that
// turns each eternal batch into a legendary spell offer or a fun batch of one rarity.
#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/time/TrustedTime.h"
#include "cards/Card.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "eternal/EternalWaveSession.h"
#include "flask/FlaskManagerBody.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/SoulBank.h"
#include "spells/SpellManager.h"
#include "state/RunSaves.h"

namespace {
using engine::DateTime;
using engine::TimeSpan;
}  // namespace

// --- charges and refill -----------------------------------------------------------------

int FlaskManagerBody::GetEternalStatWorldNumber(int fallbackWorld) const {
    // The fixed number counts only while the eternal wave is active and its flag is set; otherwise
    // the caller's world is used. Both paths clamp to 1, so neither a zero setting nor a negative
    // fallback is returned.
    if (IsEternalWaveActive() && eternalUseFixedWorldNumber) return std::max(1, eternalFixedWorldNumber);
    return std::max(1, fallbackWorld);
}

int FlaskManagerBody::GetEternalMaxSoulTotal() const { return bank_ ? std::max(0, bank_->MaxTotal()) : 0; }

// The opening total is slots times the capacity of one slot, not the bank's own maximum. During
// the eternal wave only unlocked slots count, with at least one assumed: 3 unlocked slots of 100
// souls open with 300.
int FlaskManagerBody::GetEternalOpeningSoulTotal() const {
    if (!bank_) return 0;
    const int charges = IsEternalWaveActive() ? std::max(1, unlockedSlots) : std::max(1, bank_->MaxSlots);
    return charges * bank_->CapacityPerSlider;
}

// A missing bank or a maximum of zero counts as full. The refill code takes full to mean that the
// timer can go, so no countdown runs for a bank that has no room to fill.
bool FlaskManagerBody::IsEternalSoulBankFull() const {
    const int max = GetEternalMaxSoulTotal();
    return !bank_ || max <= 0 || bank_->Total >= max;
}

void FlaskManagerBody::GrantEternalCharges(int charges) {
    if (charges < 1 || !bank_) return;
    const int missing = GetEternalMaxSoulTotal() - bank_->Total;
    if (missing < 1) return;
    const int per = std::max(1, bank_->CapacityPerSlider);
    // Rounds the missing souls up to whole charges, and the grant is then cut to what is missing.
    // With 250 missing and 100 per charge, 3 are needed: a grant of 5 charges adds min(250, 300) =
    // 250, a grant of 2 adds 200. Taking the smaller of granted and needed charges also keeps the
    // product small after a long absence.
    const int needed = std::max(1, (missing + per - 1) / per);
    const long long add = std::min<long long>(missing, static_cast<long long>(per) * std::min(charges, needed));
    if (add <= 0) return;
    bank_->Add(static_cast<int>(add));
    UpdateAllSliders(bank_->Total);
    UpdateForceFieldState();
}

// Sets the total instead of adding to it, so whatever the bank held is replaced by the opening
// amount. The running timer is dropped as well; the next sync or tick starts a fresh one if the
// bank still has room.
void FlaskManagerBody::GrantEternalFullRefill() {
    if (!bank_) return;
    const int opening = GetEternalOpeningSoulTotal();
    if (opening <= 0) return;
    bank_->SetTotal(opening);
    UpdateAllSliders(bank_->Total);
    UpdateForceFieldState();
    ClearEternalRefillTimer();
}

DateTime FlaskManagerBody::EternalNow() {
    // The trusted clock's fallback: the refill never waits for the network.
    return TrustedTime::UtcNow();
}

TimeSpan FlaskManagerBody::EternalRefillInterval() const {
    // The interval is held to at least one minute, both before and after rounding.
    // TickEternalHourlyRefill divides by it, so it must never be zero, even when the setting is
    // zero or negative.
    const double ticks = std::max(1.0f, eternalHourlyRefillMinutes) * static_cast<double>(TimeSpan::TicksPerMinute);
    const auto rounded = static_cast<int64_t>(engine::Mathf::RoundHalfToEven(ticks));
    return TimeSpan::FromTicks(std::max<int64_t>(rounded, TimeSpan::TicksPerMinute));
}

// An absent key stands for "no timer", so an empty optional deletes the key instead of writing a
// zero. LoadEternalRefillTimer reads the tick text back under the same convention.
void FlaskManagerBody::SaveEternalRefillTimer() {
    if (eternalRefillEndUtc) FlaskSaveKeys::EternalRefillEndTicks.Set(eternalRefillEndUtc->TicksText());
    else FlaskSaveKeys::EternalRefillEndTicks.Delete();
    MyGame::PPAdapter::Save();
}

void FlaskManagerBody::BeginEternalRefillTimer(DateTime now) {
    eternalRefillEndUtc = now + EternalRefillInterval();
    SaveEternalRefillTimer();
}

void FlaskManagerBody::EnsureEternalRefillTimer(DateTime now) {
    if (!eternalRefillEndUtc) BeginEternalRefillTimer(now);
}

void FlaskManagerBody::ClearEternalRefillTimer() {
    // The saved key is checked along with the field because InitEternalFlaskOnCreate can grant a
    // full refill before the timer is loaded, when only the key would show that one exists. The
    // early return also spares a save on each tick while the bank stays full.
    if (!eternalRefillEndUtc && !FlaskSaveKeys::EternalRefillEndTicks.Has()) return;
    eternalRefillEndUtc.reset();
    SaveEternalRefillTimer();
}

void FlaskManagerBody::LoadEternalRefillTimer() {
    eternalRefillEndUtc.reset();
    if (!FlaskSaveKeys::EternalRefillEndTicks.Has()) return;
    const std::string text(FlaskSaveKeys::EternalRefillEndTicks.Get());
    int64_t ticks = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, ticks);
    std::optional<DateTime> due;
    // The whole text has to parse as a positive number: "12a" stops before the end and is refused,
    // as are an empty text and one out of range. A refused value is deleted below, so the next
    // load sees no timer at all.
    if (ec == std::errc() && ptr == end && ticks > 0) due = DateTime::FromTicks(ticks, engine::DateTimeKind::Utc);
    if (!due) {
        FlaskSaveKeys::EternalRefillEndTicks.Delete();
        MyGame::PPAdapter::Save();
        return;
    }
    eternalRefillEndUtc = due;
}

// Brings the timer in line with the bank without paying anything: full drops it, not full starts
// one if none is running. A timer already running keeps its due time, even one that has passed;
// paying for that is left to TickEternalHourlyRefill.
void FlaskManagerBody::SyncEternalRefillTimerWithChargeState() {
    if (!IsEternalWaveActive() || !eternalHourlyRefillEnabled || !bank_) return;
    if (IsEternalSoulBankFull()) ClearEternalRefillTimer();
    else EnsureEternalRefillTimer(EternalNow());
}

void FlaskManagerBody::TickEternalHourlyRefill() { TickEternalHourlyRefill(EternalNow()); }

void FlaskManagerBody::TickEternalHourlyRefill(DateTime now) {
    if (!IsEternalWaveActive() || !eternalHourlyRefillEnabled || !bank_) return;
    if (IsEternalSoulBankFull()) {
        ClearEternalRefillTimer();
        return;
    }
    EnsureEternalRefillTimer(now);
    const DateTime due = *eternalRefillEndUtc;
    if (now < due) return;
    const TimeSpan interval = EternalRefillInterval();
    // Counts the whole intervals that passed after the due time, on top of the step that was due
    // itself. With a 20 minute interval, due at 12:00 and now 12:45, late is 45 minutes and k is
    // 2, so 3 steps are paid and the next is due at 13:00. The limit of 9999 bounds the step count
    // when the saved time lies very far back.
    const int64_t late = std::max<int64_t>(0, (now - due).Ticks());
    const int64_t k = std::min<int64_t>(9999, late / interval.Ticks());
    GrantEternalCharges(static_cast<int>((k + 1) * std::max(1, eternalRefillChargesPerTick)));
    if (IsEternalSoulBankFull()) {
        ClearEternalRefillTimer();
        return;
    }
    // Missed steps are paid at once and the timer keeps its phase.
    DateTime next = due + TimeSpan::FromTicks(interval.Ticks() * (k + 1));
    // Without the limit on k the next due time is already in the future. When the limit did cut k,
    // it can still lie in the past, and the timer then restarts from now instead of paying again
    // on the following tick.
    if (!(next > now)) next = now + interval;
    eternalRefillEndUtc = next;
    SaveEternalRefillTimer();
}

// Part seconds are cut off and a negative span shows as 00:00, so a step that is overdue but not
// yet paid never shows a minus sign. Hours appear only from one hour on: 3599 seconds give 59:59
// and 3600 give 01:00:00.
std::string FlaskManagerBody::FormatRemainingCountdown(TimeSpan remaining) {
    const int64_t ticks = std::max<int64_t>(0, remaining.Ticks());
    const int64_t totalSeconds = ticks / TimeSpan::TicksPerSecond;
    const int64_t hours = totalSeconds / 3600, minutes = totalSeconds / 60 % 60, seconds = totalSeconds % 60;
    if (hours < 1) return fmt::format("{:02}:{:02}", totalSeconds / 60, seconds);
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

bool FlaskManagerBody::TryGetTimeUntilEternalDrawChargesFull(int missingSouls, TimeSpan& time, DateTime now) const {
    time = TimeSpan::Zero;
    if (missingSouls <= 0 || !eternalHourlyRefillEnabled || !bank_ || bank_->CapacityPerSlider <= 0) return false;
    const int charges = (missingSouls + bank_->CapacityPerSlider - 1) / bank_->CapacityPerSlider;
    const int per = std::max(1, eternalRefillChargesPerTick);
    // Both divisions round up, first souls to charges and then charges to refill steps. Missing
    // 250 souls at 100 per charge and one charge per step makes 3 steps; with 5 minutes left on
    // the timer and a 20 minute interval the answer is 5 + 2 * 20 = 45 minutes.
    const int steps = (charges + per - 1) / per;
    if (steps <= 0) return false;
    const TimeSpan interval = EternalRefillInterval();
    // Only the first step uses the time left on the timer; without a timer it costs a whole
    // interval. An overdue timer counts as zero, so a single overdue step leaves time at zero and
    // the method returns false.
    const TimeSpan first = eternalRefillEndUtc ? TimeSpan::FromTicks(std::max<int64_t>(0, (*eternalRefillEndUtc - now).Ticks()))
                                               : interval;
    time = TimeSpan::FromTicks(first.Ticks() + interval.Ticks() * (steps - 1));
    return time.Ticks() > 0;
}

// Keeps the first occurrence of each configured effect whose value lies from 10 to 13, in the
// configured order. If nothing survives, the default list takes over, so a bad configuration does
// not leave mythic cards without effects to pick from.
void FlaskManagerBody::NormalizeEternalMythicEffectsConfig() {
    std::vector<EternalMythicEffect> kept;
    for (EternalMythicEffect e : eternalMythicEffects) {
        const int v = static_cast<int>(e);
        if (v < 10 || v > 13 || std::find(kept.begin(), kept.end(), e) != kept.end()) continue;
        kept.push_back(e);
    }
    eternalMythicEffects = kept.empty() ? DefaultEternalMythicEffects() : kept;
}

void FlaskManagerBody::UpdateEternalRefillOverlay(DateTime now) {
    if (!eternalRefillOverlayPanel && !eternalRefillCountdownText) return;
    // The overlay depends on whether the souls can pay for a card, not on whether the bank is
    // full. A partly filled flask that still affords a draw therefore hides the countdown while
    // the timer runs on.
    const bool visible = IsEternalWaveActive() && bank_ && !CanAffordCardSpawn(bank_->Total);
    if (eternalRefillOverlayPanel && eternalRefillOverlayPanel->activeSelf() != visible)
        eternalRefillOverlayPanel->SetActive(visible);
    if (!visible) {
        wasEternalRefillOverlayVisible = false;
        return;
    }
    if (eternalRefillCountdownText) {
        // Colours are applied once, the first time the overlay is shown with a text to style.
        // Later changes to the colour fields have no effect while eternalRefillStyleApplied stays
        // set.
        if (applyEternalRefillOverlayStyle && !eternalRefillStyleApplied) {
            if (eternalRefillOverlayPanel)
                if (auto* image = eternalRefillOverlayPanel->GetComponent<engine::Image>())
                    image->color = eternalRefillOverlayColor;
            eternalRefillCountdownText->color = eternalRefillCountdownColor;
            eternalRefillStyleApplied = true;
        }
        const std::string text = eternalRefillEndUtc
                                     ? eternalRefillCountdownPrefix + FormatRemainingCountdown(*eternalRefillEndUtc - now)
                                     : eternalRefillReadyText;
        if (eternalRefillCountdownText->text() != text) eternalRefillCountdownText->SetText(text);
        // The size is forced when the overlay has just appeared and otherwise follows only a
        // change of text. That is why wasEternalRefillOverlayVisible is updated after this call
        // and not before it.
        ResizeEternalRefillOverlayToText(!wasEternalRefillOverlayVisible);
    }
    wasEternalRefillOverlayVisible = true;
}

void FlaskManagerBody::ResizeEternalRefillOverlayToText(bool force) {
    engine::Label* label = eternalRefillCountdownText.get();
    if (!label) return;
    if (!force && label->text() == lastEternalRefillOverlayText) return;
    // Wrapping goes off before measuring, so the preferred width is that of the unwrapped text and
    // not of the old box. Rounding up keeps a fraction of a unit from cutting the last digit; the
    // panel then adds its padding but never shrinks below its minimum size.
    label->wordWrap = false;
    const float w = std::max(1.0f, std::ceil(label->preferredWidth()));
    const float h = std::max(1.0f, std::ceil(label->preferredHeight()));
    if (auto* rect = label->rectTransform()) rect->sizeDelta = {w, h};
    if (eternalRefillOverlayPanel)
        if (auto* rect = engine::RectTransform::Of(eternalRefillOverlayPanel.get()))
            rect->sizeDelta = {std::max(eternalRefillOverlayMinSize.x, w + eternalRefillOverlayHorizontalPadding),
                               std::max(eternalRefillOverlayMinSize.y, h + eternalRefillOverlayVerticalPadding)};
    lastEternalRefillOverlayText = label->text();
}

void FlaskManagerBody::InitEternalFlaskOnCreate() {
    if (!IsEternalWaveActive() || !bank_) return;
    // A new eternal run's flask starts full, once.
    const bool pending = FlaskSaveKeys::EternalInitialChargeRefillPending.Get() == 1;
    // With no stored mark, a pending refill means the flask is new (0); without one the run counts
    // as already set up (1) and gets no free charges. The start check further down is thus reached
    // only when a stored mark holds something other than 1.
    int seen = FlaskSaveKeys::EternalInitialFlaskInitSeen.Has() ? FlaskSaveKeys::EternalInitialFlaskInitSeen.Get()
                                                                : (pending ? 0 : 1);
    if (pending) {
        // The request is removed and saved before the charges are granted, so one request does not
        // pay out again on the next creation.
        FlaskSaveKeys::EternalInitialChargeRefillPending.Delete();
        MyGame::PPAdapter::Save();
        GrantEternalFullRefill();
        if (seen != 1) {
            FlaskSaveKeys::EternalInitialFlaskInitSeen.Set(1);
            MyGame::PPAdapter::Save();
        }
    } else if (seen != 1) {
        // Only a run that is still before its practice phase starts full here; a session
        // resumed later keeps the charges it had.
        if (EternalWaveSession::HasActiveSession() && RunSaves::EternalWaveDummyIntroPending.Get() == 1 &&
            spawnCounterThisLevel == 0 && bank_->Total < GetEternalMaxSoulTotal())
            GrantEternalFullRefill();
        FlaskSaveKeys::EternalInitialFlaskInitSeen.Set(1);
        MyGame::PPAdapter::Save();
    }
    LoadEternalLegendaryCounters();
    // Loading has to come before syncing. With the order swapped, the sync would find no timer in
    // memory, start a new one and overwrite the saved due time, losing the progress made while the
    // game was closed.
    LoadEternalRefillTimer();
    SyncEternalRefillTimerWithChargeState();
}

// --- the draw plan ----------------------------------------------------------------------

void FlaskManagerBody::LoadEternalLegendaryCounters() {
    // Outside the eternal wave only the fields are zeroed; the saved keys stay, so an eternal run
    // finds its counters again on the next load.
    if (!IsEternalWaveActive()) {
        eternalLegendarySpellRollIndex = 0;
        eternalLegendaryCount = 0;
        return;
    }
    eternalLegendarySpellRollIndex = std::max(0, FlaskSaveKeys::EternalLegendarySpellRollIndex.Get());
    eternalLegendaryCount = std::max(0, FlaskSaveKeys::EternalLegendaryCount.Get());
}

float FlaskManagerBody::GetEternalRollMultiplier(Rarity rarity) const {
    switch (rarity) {
        case Rarity::Common: return eternalCommonRollMultiplier;
        case Rarity::Uncommon: return eternalUncommonRollMultiplier;
        case Rarity::Rare: return eternalRareRollMultiplier;
        case Rarity::Epic: return eternalEpicRollMultiplier;
        case Rarity::Legendary: return eternalLegendaryRollMultiplier;
    }
    return 1;
}

float FlaskManagerBody::GetEternalMythicChanceForLevel(int levelIndex) const {
    const float chance = levelConfigs.empty() ? eternalLegendaryMythicChancePercent
                                              : GetRarityChancesForLevel(levelIndex).mythicChance;
    return std::clamp(chance, 0.0f, 100.0f);
}

float FlaskManagerBody::GetLegendarySpellOfferChanceForCurrentRoll() const {
    if (eternalLegendarySpellRollChances.empty()) return 0;
    // Past the end of the list the last entry keeps applying. With chances of 100, 50 and 20, roll
    // index 0 uses 100, index 1 uses 50, and index 2 and later use 20. An empty list turns spell
    // offers off in effect by giving a chance of 0.
    const int index = std::clamp(eternalLegendarySpellRollIndex, 0,
                                 static_cast<int>(eternalLegendarySpellRollChances.size()) - 1);
    return std::clamp(eternalLegendarySpellRollChances[static_cast<size_t>(index)], 0.0f, 100.0f);
}

void FlaskManagerBody::AdvanceLegendarySpellOfferRoll() {
    eternalLegendarySpellRollIndex = std::max(0, eternalLegendarySpellRollIndex + 1);
    FlaskSaveKeys::EternalLegendarySpellRollIndex.Set(eternalLegendarySpellRollIndex);
    MyGame::PPAdapter::Save();
}

namespace {
bool HasPendingSpellUnlockCard(const std::string& spellName) {
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    return armory && armory->HasPendingSpellUnlockCard(spellName);
}

// Skips null references, which lets the pool code dereference what it finds here without checking
// again.
void AddDistinct(std::vector<SpellRef>& out, const SpellRef& spell) {
    if (spell && std::find(out.begin(), out.end(), spell) == out.end()) out.push_back(spell);
}
}  // namespace

// Limits the source to the spells the manager allows; an empty allowed list means no limit. If
// nothing of the source remains, the allowed list is used instead: source A, B with allowed B, C
// gives B, while source A alone gives B and C. The locked filter runs last, so the result can
// still be empty.
std::vector<SpellRef> FlaskManagerBody::FilterLegendarySpellPool(const std::vector<SpellRef>* source, SpellManager* sm,
                                                            bool onlyLocked) const {
    std::vector<SpellRef> pool;
    if (!sm) return pool;
    const std::vector<SpellRef> allowed = sm->GetEternalOfferSpells();
    const std::vector<SpellRef>& from = source ? *source : allowed;
    for (const SpellRef& spell : from)
        if (allowed.empty() || std::find(allowed.begin(), allowed.end(), spell) != allowed.end()) AddDistinct(pool, spell);
    if (source && pool.empty())
        for (const SpellRef& spell : allowed) AddDistinct(pool, spell);
    if (onlyLocked)
        std::erase_if(pool, [sm](const SpellRef& spell) {
            // A spell whose unlock card is still waiting in the armory counts as taken, so the
            // player is not offered the same unlock a second time before using that card.
            return sm->IsSpellUnlocked(spell.get()) || HasPendingSpellUnlockCard(spell->spellName);
        });
    return pool;
}

// Shuffles a distinct copy of the pool and takes from it until the target is reached. Entries are
// compared by spell name and upgrade flag, so two different references with the same name still
// give one offer.
void FlaskManagerBody::AddUniqueOffersFromPool(std::vector<EternalSpellOfferEntry>& offers, const std::vector<SpellRef>& pool,
                                           bool asUpgrade, int targetCount) {
    if (static_cast<int>(offers.size()) >= targetCount) return;
    std::vector<SpellRef> distinct;
    for (const SpellRef& spell : pool) AddDistinct(distinct, spell);
    ShuffleList(distinct);
    for (const SpellRef& spell : distinct) {
        if (static_cast<int>(offers.size()) >= targetCount) break;
        const bool held = std::any_of(offers.begin(), offers.end(), [&](const EternalSpellOfferEntry& e) {
            return e.SpellName == spell->spellName && e.IsUpgrade == asUpgrade;
        });
        if (!held) offers.push_back({spell->spellName, asUpgrade});
    }
}

// Fills the places left when the pool has fewer spells than the target, and here repeats are
// allowed. It has to run after AddUniqueOffersFromPool: pool A, B with a target of 3 then gives
// both spells plus one repeat.
void FlaskManagerBody::FillOffersWithRandom(std::vector<EternalSpellOfferEntry>& offers, const std::vector<SpellRef>& pool,
                                        bool asUpgrade, int targetCount) {
    if (pool.empty()) return;
    while (static_cast<int>(offers.size()) < targetCount) {
        const SpellRef& spell = pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
        if (!spell) return;
        offers.push_back({spell->spellName, asUpgrade});
    }
}

bool FlaskManagerBody::TryBuildLegendarySpellOffers(SpellManager* sm, std::vector<EternalSpellOfferEntry>& offers) {
    offers.clear();
    if (!sm) return false;
    std::vector<SpellRef> pool;
    bool upgrade = false;
    // A free spell slot leads to offers of locked spells, and full slots lead to upgrades of the
    // active ones. The special first-roll pool counts only at roll index 0, and if it holds
    // nothing still locked the general pool replaces it.
    if (sm->GetEternalActiveSpellCount() < sm->GetEternalMaxActiveSpellSlots()) {
        if (eternalLegendarySpellRollIndex == 0 && !eternalFirstRollLegendarySpellPool.empty())
            pool = FilterLegendarySpellPool(&eternalFirstRollLegendarySpellPool, sm, true);
        if (pool.empty()) pool = FilterLegendarySpellPool(nullptr, sm, true);
        if (pool.empty()) return false;
    } else {
        upgrade = true;
        pool = sm->GetEternalActiveSpells();
        if (pool.empty()) return false;
    }
    const int target = std::clamp(eternalLegendarySpellOptionCount, 2, 4);
    AddUniqueOffersFromPool(offers, pool, upgrade, target);
    FillOffersWithRandom(offers, pool, upgrade, target);
    if (offers.empty()) return false;
    if (static_cast<int>(offers.size()) > target) offers.resize(static_cast<size_t>(target));
    return true;
}

bool FlaskManagerBody::TryRollLegendarySpellOffer(std::vector<EternalSpellOfferEntry>& offers) {
    offers.clear();
    SpellManager* sm = SpellManager::Instance;
    if (!IsEternalWaveActive() || !sm) return false;
    if (!TryBuildLegendarySpellOffers(sm, offers)) return false;
    // The chance is read before the advance because it depends on the roll index. The index moves
    // on whether the roll wins or loses, but not when no offers could be built, since that returns
    // earlier. After a lost roll the list still holds the built offers, so callers must go by the
    // return value.
    const float chance = GetLegendarySpellOfferChanceForCurrentRoll();
    const float x = engine::Random::Range(0.0f, 100.0f);
    AdvanceLegendarySpellOfferRoll();
    return chance >= x;
}

Rarity FlaskManagerBody::RollEternalFunRarity(bool& isMythicBatch) {
    isMythicBatch = false;
    const RaritySpawnChances c = GetRarityChancesForLevel(CurrentLevelIndex());
    const float w[6] = {std::max(0.0f, c.commonChance), std::max(0.0f, c.uncommonChance), std::max(0.0f, c.rareChance),
                        std::max(0.0f, c.epicChance),   std::max(0.0f, c.legendaryChance), std::max(0.0f, c.mythicChance)};
    const float total = w[0] + w[1] + w[2] + w[3] + w[4] + w[5];
    if (!(total > 0)) return Rarity::Common;
    float x = engine::Random::Range(0.0f, total);
    // Walks the weights, taking each off x until x falls inside one. With weights 50, 30, 12, 5,
    // 2, 1 and x = 93, the rest shrinks to 43, 13 and 1, and 1 < 5 picks index 3, Epic. The cast
    // relies on Rarity running from 0 in this order.
    for (int i = 0; i < 5; ++i) {
        if (x < w[i]) return static_cast<Rarity>(i);
        x -= w[i];
    }
    // Whatever is left over belongs to the mythic weight, which is a Legendary batch with the flag
    // set. If that weight is zero, x can get here only at the very edge of the range or by
    // rounding, and the batch stays plain Legendary.
    isMythicBatch = w[5] > 0;
    return Rarity::Legendary;
}

std::vector<CardType> FlaskManagerBody::RollEternalCardTypes(int count, bool forceSpellOnly) {
    std::vector<CardType> types(static_cast<size_t>(std::max(0, count)), CardType::Spell);
    if (!forceSpellOnly)
        for (CardType& t : types) t = static_cast<CardType>(engine::Random::Range(0, 3));
    return types;
}

std::vector<EternalMythicEffect> FlaskManagerBody::BuildMythicEffects(int count) const {
    std::vector<EternalMythicEffect> list;
    for (EternalMythicEffect e : eternalMythicEffects)
        if (static_cast<int>(e) > static_cast<int>(EternalMythicEffect::GrenadeSizePercent) &&
            std::find(list.begin(), list.end(), e) == list.end())
            list.push_back(e);
    if (list.empty()) list = DefaultEternalMythicEffects();
    ShuffleList(list);
    std::vector<EternalMythicEffect> out(static_cast<size_t>(std::max(0, count)), EternalMythicEffect::None);
    // Each effect is used once before one may repeat. With two effects and three cards, the first
    // two cards get different effects and the third gets a random one of the two.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = i < list.size() ? list[i] : list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    return out;
}

EternalMythicEffect FlaskManagerBody::RollRandomMythicEffect() const {
    const auto one = BuildMythicEffects(1);
    return one.empty() || one[0] == EternalMythicEffect::None ? EternalMythicEffect::DoubleDamage : one[0];
}

// Building a plan is not free of side effects: the spell roll can advance and save the roll index,
// so each call uses up a roll. The spell offer is tried first, and the rarity is rolled only when
// that fails.
FlaskManagerBody::EternalDrawPlan FlaskManagerBody::BuildEternalDrawPlan() {
    EternalDrawPlan plan;
    plan.Valid = true;
    plan.CardTypes.assign(3, CardType::Bow);
    plan.SpellNames.assign(3, std::string());
    plan.SpellUpgrades.assign(3, false);
    plan.MythicEffects.assign(3, EternalMythicEffect::None);
    std::vector<EternalSpellOfferEntry> offers;
    if (TryRollLegendarySpellOffer(offers) && !offers.empty()) {
        plan.BatchRarity = Rarity::Legendary;
        plan.IsLegendarySpellOffer = true;
        plan.CardCount = std::min(static_cast<int>(offers.size()), std::clamp(eternalLegendarySpellOptionCount, 2, 4));
        // All four lists take the length of the offer, 2 to 4, so that one slot number reads
        // matching entries from each of them in PrepareCardFromPlan.
        const auto n = static_cast<size_t>(plan.CardCount);
        plan.CardTypes.assign(n, CardType::Spell);
        plan.SpellNames.assign(n, std::string());
        plan.SpellUpgrades.assign(n, false);
        plan.MythicEffects.assign(n, EternalMythicEffect::None);
        for (size_t i = 0; i < n; ++i) {
            plan.SpellNames[i] = offers[i].SpellName;
            plan.SpellUpgrades[i] = offers[i].IsUpgrade;
        }
        return plan;
    }
    bool mythic = false;
    plan.BatchRarity = RollEternalFunRarity(mythic);
    plan.IsMythicBatch = mythic;
    plan.CardTypes = RollEternalCardTypes(3, false);
    if (mythic) plan.MythicEffects = BuildMythicEffects(3);
    return plan;
}

void FlaskManagerBody::PrepareCardFromPlan(Card* card, const EternalDrawPlan& plan, int slot,
                                       const std::vector<StatType>& usedStats) {
    const auto i = static_cast<size_t>(slot);
    card->cardRarity = plan.BatchRarity;
    card->useEternalWaveRules = true;
    card->eternalRollMultiplier = GetEternalRollMultiplier(plan.BatchRarity);
    card->suppressSoulPowerDisplay = true;
    card->forceEternalSpellOfferCard = plan.IsLegendarySpellOffer;
    card->forcedEternalSpellName = i < plan.SpellNames.size() ? plan.SpellNames[i] : std::string();
    card->forcedEternalSpellUpgrade = i < plan.SpellUpgrades.size() && plan.SpellUpgrades[i];
    // Each path writes both mythic fields, so a card never keeps values set on it earlier. A
    // mythic card without a planned effect gets one rolled here instead of being left with None.
    if (plan.IsMythicBatch && !plan.IsLegendarySpellOffer) {
        card->forceEternalMythicCard = plan.BatchRarity == Rarity::Legendary;
        if (card->forceEternalMythicCard) {
            const EternalMythicEffect e = i < plan.MythicEffects.size() ? plan.MythicEffects[i] : EternalMythicEffect::None;
            card->forcedEternalMythicEffect = e != EternalMythicEffect::None ? e : RollRandomMythicEffect();
        } else {
            card->forcedEternalMythicEffect = EternalMythicEffect::None;
        }
    } else {
        card->forceEternalMythicCard = false;
        card->forcedEternalMythicEffect = EternalMythicEffect::None;
    }
    card->SetEternalExcludedPrimaryStats(&usedStats);
    card->cardType = i < plan.CardTypes.size() ? plan.CardTypes[i] : CardType::Spell;
}

// Counts the spell offers themselves, while eternalLegendarySpellRollIndex also moves on for lost
// rolls. It is separate from building the plan, so calling it twice for one plan counts that offer
// twice.
void FlaskManagerBody::CountEternalSpellOffer(const EternalDrawPlan& plan) {
    if (!plan.IsLegendarySpellOffer) return;
    ++eternalLegendaryCount;
    FlaskSaveKeys::EternalLegendaryCount.Set(eternalLegendaryCount);
    MyGame::PPAdapter::Save();
}
