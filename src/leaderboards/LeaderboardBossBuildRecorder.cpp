// The build of a boss fight: how long each soul card was worn while the boss stood, and,
// when it fell, the cards worn for most of the fight with the orbs, spells and pets.
#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/Item.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/Log.h"
#include "eternal/PrestigeManager.h"
#include "flask/LegendaryOrbManager.h"
#include "leaderboards/LeaderboardBossBuildRecorder.h"
#include "pets/PetCatalog.h"
#include "pets/PetManager.h"
#include "spells/SpellManager.h"

namespace {

using namespace LeaderboardMetadataCodec;

using MyGame::text::EqualsIgnoreCase;
using MyGame::text::IsBlank;
using MyGame::text::Trimmed;

using MyGame::PPAdapter;

// Sort rank for the snapshot: bows, armor, spells, then artifacts, with other types last at 99.
// The artifact test comes first, so an artifact ranks 3 whatever its cardType holds.
int CardOrder(const Item& card) {
    if (card.IsArtifact()) return 3;
    switch (card.cardType) {
        case CardType::Bow: return 0;
        case CardType::Armor: return 1;
        case CardType::Spell: return 2;
        default: return 99;
    }
}

// Key under which a card's worn time is summed. A card with a blank itemId gets a key composed of
// type, rarity, level and name, so two such cards that agree on all four share one entry, and a
// change of level starts a new one.
std::string TrackingId(const Item& card) {
    if (!IsBlank(card.itemId)) return card.itemId;
    return fmt::format("{}:{}:{}:{}", LeaderboardMetadataCodec::FormatCardType(card.IsArtifact() ? CardType::Artifact : card.cardType),
                       RarityName(card.rarity), card.cLvl, card.name);
}

}  // namespace

// ---- tracking ----

void LeaderboardBossBuildRecorder::ReloadForCurrentSlot() {
    // Stops without saving before the load: saving writes under the current slot's key, so a fight
    // still being tracked must not be stored there by a reload.
    StopBossCardTracking(false, 0, 0);
    lastBossCardMetadata_ = LoadLastBossCardMetadata();
    bossCardMetadataBackfillAttempts_.clear();
}

// Begins a new fight from zero. A fight still being tracked is dropped unsaved, and a world number
// below 1 is kept as 1.
void LeaderboardBossBuildRecorder::StartBossCardTracking(int worldNumber) {
    StopBossCardTracking(false, 0, 0);
    bossCardTrackedSeconds_ = 0;
    trackedBossWorldNumber_ = std::max(1, worldNumber);
    bossCardDurations_.clear();
    bossCardTrackingActive_ = true;
}

// Ends tracking and, on request, turns the collected seconds into the stored snapshot. The flag is
// cleared before the early return, so a second call finds nothing running and leaves the saved
// snapshot alone. The seconds and entries themselves stay until the next start resets them.
void LeaderboardBossBuildRecorder::StopBossCardTracking(bool saveSnapshot, int completedWorldNumber,
                                                        float majorityThreshold) {
    const bool wasRunning = bossCardTrackingActive_;
    bossCardTrackingActive_ = false;
    if (!wasRunning || !saveSnapshot || bossCardTrackedSeconds_ <= 0) return;
    // The caller's world wins when it is a real one; 0 or less falls back to the world given at
    // the start of the fight.
    const int world = completedWorldNumber >= 1 ? completedWorldNumber : trackedBossWorldNumber_;
    if (auto snapshot = BuildBossCardMetadataSnapshot(world, majorityThreshold)) {
        // The member takes its copy first, because the next line moves the snapshot's contents
        // away.
        lastBossCardMetadata_ = *snapshot;
        SaveLastBossCardMetadata(std::move(*snapshot));
    }
}

// Adds one time step to the fight and to each card worn during it.
void LeaderboardBossBuildRecorder::AccumulateEquippedCards(float dt) {
    // Written as a negated comparison so that a NaN step is rejected along with zero and negative
    // ones; a NaN added to the total would spoil every share worked out from it.
    if (!bossCardTrackingActive_ || !(dt > 0)) return;
    // The total grows before the cards are read, so time with nothing equipped still counts as
    // fight time. A card worn for 30 of 60 seconds therefore ends at 50 percent, even if no card
    // replaced it.
    bossCardTrackedSeconds_ += dt;
    std::span<const std::shared_ptr<Item>> cards;
    // A source that has been set takes precedence over the armory. Either way the span only
    // borrows the pointers, so the list behind it must stay alive and unchanged until the loop
    // ends.
    if (equippedCardsSource) {
        cards = equippedCardsSource();
    } else if (SoulArmoryManager* armory = SoulArmoryManager::Instance; armory && armory->IsAlive()) {
        const auto& equipped = armory->GetEquippedItems();
        cards = std::span<const std::shared_ptr<Item>>(equipped.data(), equipped.size());
    }
    for (const std::shared_ptr<Item>& card : cards) {
        if (!card) continue;
        // Most cards carry their id: the lookup then builds no text.
        auto it = !card->itemId.empty() ? bossCardDurations_.find(std::string_view(card->itemId)) : bossCardDurations_.end();
        // A miss means either a card not seen before in this fight or one without a usable itemId.
        // The full key is built only now and looked up again before a new entry is made.
        if (it == bossCardDurations_.end()) {
            const std::string id = TrackingId(*card);
            if (IsBlank(id)) continue;
            it = bossCardDurations_.find(std::string_view(id));
            if (it == bossCardDurations_.end()) {
                BossCardTrackingEntry entry;
                entry.id = id;
                // The percentage is 0 here because the share is not known until the fight ends;
                // the snapshot builder fills it in when it clones this entry.
                entry.cardSnapshot = CreateBossCardMetadataEntry(card.get(), 0);
                entry.snapshotWeight = BossCardSnapshotWeight(*card);
                entry.type = FormatCardType(card->IsArtifact() ? CardType::Artifact : card->cardType);
                entry.name = GetCardDisplayName(card.get());
                entry.rarity = std::string(RarityName(card->rarity));
                // Type, name, rarity, level and order are set once, when the card is first seen.
                // Only the card snapshot, its weight and the seconds change afterwards.
                entry.level = std::max(1, card->cLvl);
                entry.order = CardOrder(*card);
                it = bossCardDurations_.emplace(id, std::move(entry)).first;
            }
        }
        BossCardTrackingEntry& entry = it->second;
        const int weight = BossCardSnapshotWeight(*card);
        // Keeps the most detailed picture of the card seen during the fight. A heavier reading
        // replaces the stored one, while an equal or lighter one leaves it, so a card that later
        // shows fewer filled fields does not lose data already captured.
        if (!entry.cardSnapshot || weight > entry.snapshotWeight) {
            entry.cardSnapshot = CreateBossCardMetadataEntry(card.get(), 0);
            entry.snapshotWeight = weight;
        }
        entry.seconds += dt;
    }
}

// Measures how much of a card's data is filled in, not how strong the card is. A field that passes
// its test adds a flat 10: attack 50, critChance 5 and two non-blank ratings give 10 + 10 + 2 =
// 22, and attack 5000 would give the same. The result is only compared with other weights of the
// same tracked card.
int LeaderboardBossBuildRecorder::BossCardSnapshotWeight(const Item& c) {
    int w = 0;
    auto ten = [&w](bool on) { w += on ? 10 : 0; };
    const engine::BigDouble zero = engine::BigDouble::Zero;
    ten(c.attack >= 1);
    ten(c.attackSpeed >= 1);
    ten(c.critChance > 0);
    ten(c.critDamage > 0);
    ten(c.finalDamage > 0);
    ten(c.accuracy >= 1);
    ten(c.attackDamagePercent > 0);
    ten(c.flatHP > zero);
    ten(c.maxHPPercent > 0);
    ten(c.lifeRegenFlat > zero);
    ten(c.lifeRegenPercent > 0);
    ten(c.lifeOnHit > zero);
    ten(c.thornsDamagePercent > 0);
    ten(c.soulPowerChance > 0);
    ten(c.spellDamageGlobal > 0);
    ten(c.spellDamageGlobalPrimary > 0);
    ten(c.spellDamageGlobalSecondary > 0);
    ten(c.abilityHaste > 0);
    ten(c.spellPenetration > 0);
    ten(c.singleSpellDamageValue > 0);
    if (!IsBlank(c.singleSpellName)) w += 3;
    bool charge = false;
    // Any number of valid extra charges adds 10 once; an entry needs both a spell name and a
    // positive count to qualify.
    for (const SingleSpellExtraChargeEntry& e : c.singleSpellExtraCharges) charge |= !IsBlank(e.spellName) && e.count > 0;
    ten(charge);
    ten(c.isSpellUnlockCard && !IsBlank(c.spellUnlockName));
    ten(c.isSpellUpgradeStone && !IsBlank(c.spellUpgradeName));
    ten(c.IsArtifact());
    ten(c.artifactEffectType != ArtifactEffectType::None);
    ten(c.artifactEffectValue > 0);
    ten(c.legendaryPrefix != LegendaryPrefix::None);
    // Unlike the yes-or-no fields, affixes count one by one: three of them add 30. Applied mythic
    // effects below work the same way.
    w += 10 * static_cast<int>(c.legendaryAffixes.size());
    ten(c.isMythicEffectCard && c.mythicEffect != EternalMythicEffect::None);
    w += 10 * static_cast<int>(c.appliedMythicEffects.size());
    // Ratings add 1 each. All twenty together weigh as much as two filled stats, so they mainly
    // separate readings whose stats are otherwise alike.
    for (const std::string* r :
         {&c.ratingAttack, &c.ratingAttackSpeed, &c.ratingCritChance, &c.ratingCritDamage, &c.ratingFinalDamage,
          &c.ratingFlatHP, &c.ratingMaxHPPercent, &c.ratingLifeRegenFlat, &c.ratingLifeRegenPercent, &c.ratingLifeOnHit,
          &c.ratingThornsDamage, &c.ratingSoulPowerChance, &c.ratingSpellDamageGlobal,
          &c.ratingSpellDamageGlobalSecondary, &c.ratingAbilityHaste, &c.ratingSpellPenetration,
          &c.ratingSingleSpellDamage, &c.ratingAccuracy, &c.ratingAttackDamagePercent, &c.ratingLegendaryPrefix})
        w += IsBlank(*r) ? 0 : 1;
    return w;
}

// ---- the snapshot ----

void LeaderboardBossBuildRecorder::CaptureBuild(LeaderboardBossCardMetadata& s) {
    // Orbs.
    if (LegendaryOrbManager* orbs = LegendaryOrbManager::Instance; orbs && orbs->IsAlive()) {
        // Bounds the count to what the leaderboard stores, which also bounds the bit positions
        // used in the unlock mask. When the manager is absent or not alive, this whole part is
        // skipped and the snapshot's orb fields keep their defaults.
        const int count = std::clamp(orbs->SlotCount(), 0, LeaderboardOrbSlotCount);
        std::vector<LeaderboardLegendaryOrbMetadata> list;
        for (int i = 0; i < count; ++i) {
            const LegendaryPrefix prefix = orbs->GetEquippedOrbInSlot(i);
            // Empty slots are left out of the list, but each entry carries its slot index, so orbs
            // in slots 0 and 2 still read as 0 and 2.
            if (prefix == LegendaryPrefix::None) continue;
            list.push_back({i, std::string(LegendaryPrefixName(prefix)), RoundHalfEven(orbs->CalculateOrbValue(prefix), 2)});
        }
        if (!list.empty()) s.legendaryOrbs = std::move(list);
        s.orbSlotCount = count;
        if (count >= 1) {
            // Bit i stands for slot i. With three slots of which the middle one is locked, the
            // mask is 1 + 4 = 5.
            int mask = 0;
            PrestigeManager* prestige = PrestigeManager::Instance;
            const int best = prestige && prestige->IsAlive() ? prestige->MaxPrestigeReachedWorld() : 0;
            for (int i = 0; i < count; ++i) {
                // A slot is open unless its own feature asks for a world not reached yet.
                bool open = true;
                // Without a live prestige manager there are no requirements to test, so each
                // counted slot is marked open. The same holds for a slot that no feature names.
                if (prestige && prestige->IsAlive())
                    for (const UnlockableFeature& f : prestige->UnlockableFeatures())
                        if (f.orbSlotIndex == i && best < f.requiredMaxWorld) open = false;
                if (open) mask |= 1 << i;
            }
            s.orbSlotUnlockMask = mask;
        }
    }
    // Spells.
    if (SpellManager* spells = SpellManager::Instance; spells && spells->IsAlive()) {
        std::vector<LeaderboardEquippedSpellMetadata> list;
        for (const SpellManager::EquippedSpellRecord& slot : spells->EquippedSpellRecords()) {
            // Leaving the loop instead of skipping the record relies on the records arriving in
            // ascending slot order.
            if (slot.slot >= LeaderboardSpellSlotCount) break;
            if (!slot.spell || IsBlank(slot.spell->spellName)) continue;
            list.push_back({slot.slot, Trimmed(slot.spell->spellName), slot.catalogIndex, std::max(0, slot.level),
                            std::string(SpellRarityName(slot.spell->rarity))});
        }
        if (!list.empty()) s.equippedSpells = std::move(list);
        // Count and mask come from the display queries, separately from the list above, so open
        // slots with no spell in them are still reported.
        s.spellSlotCount = std::clamp(spells->GetSpellSlotCountForDisplay(), 0, LeaderboardSpellSlotCount);
        if (s.spellSlotCount > 0) {
            int mask = 0;
            for (int i = 0; i < s.spellSlotCount; ++i)
                if (spells->IsSpellSlotUnlockedForDisplay(i)) mask |= 1 << i;
            s.spellSlotUnlockMask = mask;
        }
    }
    // Pets.
    if (PetManager* pets = PetManager::Instance; pets && pets->IsAlive() && !pets->Slots().empty()) {
        const auto& slots = pets->Slots();
        // The mask and the pet list below both run over this clamped count, so pet slots beyond
        // the leaderboard's limit appear in neither.
        s.petSlotCount = std::clamp(static_cast<int>(slots.size()), 0, LeaderboardPetSlotCount);
        int mask = 0;
        std::vector<LeaderboardEquippedPetMetadata> list;
        for (int i = 0; i < s.petSlotCount; ++i) {
            const PetEquipmentSlot& slot = slots[static_cast<size_t>(i)];
            // The bit is set before the emptiness test, so an unlocked slot without a pet still
            // counts as unlocked.
            if (slot.isUnlocked) mask |= 1 << i;
            if (!slot.isUnlocked || !slot.equippedPet || IsBlank(slot.equippedPet->petName)) continue;
            PetInstanceRef owned;
            // The slot holds the pet's definition, which gives name and rarity; the levels live on
            // the owned instance, matched here by that definition. If several instances match, the
            // last one is used. If none does, the pet is reported with level 0, one star and bond
            // 0.
            for (const PetInstanceRef& p : pets->OwnedPets())
                if (p && p->pet == slot.equippedPet) owned = p;
            LeaderboardEquippedPetMetadata pet;
            pet.slotIndex = i;
            pet.name = Trimmed(slot.equippedPet->petName);
            pet.level = owned ? std::max(0, owned->level) : 0;
            pet.starLevel = owned ? std::max(1, owned->starLevel) : 1;
            pet.bondLevel = owned ? std::max(0, owned->bondLevel) : 0;
            pet.rarity = std::string(PetCatalog::RarityName(slot.equippedPet->rarity));
            list.push_back(std::move(pet));
        }
        s.petSlotUnlockMask = mask;
        if (!list.empty()) s.equippedPets = std::move(list);
    }
}

std::optional<LeaderboardBossCardMetadata> LeaderboardBossBuildRecorder::BuildBossCardMetadataSnapshot(int worldNumber,
                                                                                               float majorityThreshold) const {
    // Without tracked time there is nothing to divide by in the shares below. Past this point a
    // snapshot is always returned, even if no card ends up in it.
    if (bossCardTrackedSeconds_ <= 0) return std::nullopt;
    LeaderboardBossCardMetadata s;
    s.cardMetaVersion = BossCardMetadataVersion;
    s.bossWorldNumber = std::max(1, worldNumber);
    s.bossCardSampleSeconds = RoundHalfEven(bossCardTrackedSeconds_, 1);
    s.saveSlot = std::string(SaveSlotName(SaveSlotManager::CurrentSlot()));
    // Orbs, spells and pets are read at this moment, so they show what is equipped when the
    // snapshot is built. Only the cards are judged by time worn.
    CaptureBuild(s);

    const float threshold = std::clamp(majorityThreshold, 0.0f, 1.0f);
    std::vector<const BossCardTrackingEntry*> entries;
    for (const auto& [id, e] : bossCardDurations_) entries.push_back(&e);
    // Orders by card type rank, then by name without regard to case; entries equal in both keep
    // the order the map gave them. The cast to unsigned char is needed because tolower is
    // undefined for negative char values, which bytes outside ASCII can be.
    std::stable_sort(entries.begin(), entries.end(), [](const BossCardTrackingEntry* a, const BossCardTrackingEntry* b) {
        if (a->order != b->order) return a->order < b->order;
        return std::lexicographical_compare(a->name.begin(), a->name.end(), b->name.begin(), b->name.end(),
                                            [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) <
                                                                        std::tolower(static_cast<unsigned char>(y)); });
    });
    for (const BossCardTrackingEntry* e : entries) {
        // The comparison is strict. In a 60 second fight with a threshold of 0.5, a card worn
        // exactly 30 seconds is left out and one worn 31 seconds is kept.
        if (!(e->seconds > bossCardTrackedSeconds_ * threshold)) continue;
        // 45 of 60 seconds gives 75. The upper clamp matters for an entry shared by two cards
        // without ids, since both add their time to it and the sum can exceed the fight.
        const float percent = std::clamp(e->seconds / bossCardTrackedSeconds_ * 100.0f, 0.0f, 100.0f);
        LeaderboardBossCardMetadataEntry card;
        // The stored picture carries the full card data. If none could be made, the basic fields
        // noted at first sight still describe the card.
        if (e->cardSnapshot) {
            card = CloneBossCardMetadataEntry(*e->cardSnapshot, percent);
        } else {
            card.type = e->type;
            card.name = e->name;
            card.rarity = e->rarity;
            card.level = std::max(1, e->level);
            card.equippedPercent = RoundHalfEven(percent, 1);
        }
        if (IsRenderableBossCardEntry(card)) s.bossCards.push_back(std::move(card));
    }
    // Serialized only after filtering and sorting, so the JSON text holds the same cards in the
    // same order as the list. A later change to bossCards would need this step again.
    s.bossCardsJson = SerializeBossCardEntries(s.bossCards);
    return s;
}

// ---- kept per slot ----

std::string LeaderboardBossBuildRecorder::GetLastBossCardMetadataKey(SaveSlot slot) {
    // Each slot has its own key, the shared base key plus the slot name. The base key alone is
    // still read as a fallback for the Normal slot.
    return fmt::format("{}_{}", LastBossCardMetadataKey, SaveSlotName(slot));
}

void LeaderboardBossBuildRecorder::SaveLastBossCardMetadata(LeaderboardBossCardMetadata snapshot) {
    // Fills in the owner if it is blank, because the submit and lookup paths refuse a snapshot
    // that names no slot.
    if (IsBlank(snapshot.saveSlot)) snapshot.saveSlot = std::string(SaveSlotName(SaveSlotManager::CurrentSlot()));
    PPAdapter::SetString(GetLastBossCardMetadataKey(SaveSlotManager::CurrentSlot()),
                         SerializeBossCardMetadataSnapshot(snapshot));
    PPAdapter::Save();
}

std::optional<LeaderboardBossCardMetadata> LeaderboardBossBuildRecorder::LoadLastBossCardMetadata() {
    const SaveSlot slot = SaveSlotManager::CurrentSlot();
    const std::string key = GetLastBossCardMetadataKey(slot);
    std::string text = PPAdapter::GetString(key);
    // Only the Normal slot may fall back to the key without a slot name; another slot with nothing
    // stored simply has no snapshot.
    if (IsBlank(text) && slot == SaveSlot::Normal) text = PPAdapter::GetString(LastBossCardMetadataKey);
    if (IsBlank(text)) return std::nullopt;
    std::optional<LeaderboardBossCardMetadata> read = ParseLeaderboardBossCardMetadata(text);
    if (!read) {
        engine::Log::Warning("[LB] Failed to load last boss card metadata: the stored snapshot does not read");
        // Removes the slot's own entry, so the same unreadable text under it is not parsed and
        // warned about again on the next load.
        PPAdapter::DeleteKey(key);
        return std::nullopt;
    }
    // A missing slot name is accepted here, since the key already decides the owner. The name is
    // then filled in below, which lets the snapshot pass the later checks that do not accept a
    // blank one. A snapshot naming a different slot is refused but left in storage.
    if (!IsBossCardMetadataForSaveSlot(*read, slot, true)) return std::nullopt;
    if (IsBlank(read->saveSlot)) read->saveSlot = std::string(SaveSlotName(slot));
    return read;
}

bool LeaderboardBossBuildRecorder::IsBossCardMetadataForSaveSlot(const LeaderboardBossCardMetadata& s, SaveSlot slot,
                                                       bool acceptMissingSaveSlot) {
    // A blank name proves nothing about the owner, so the caller decides how it counts.
    if (IsBlank(s.saveSlot)) return acceptMissingSaveSlot;
    return EqualsIgnoreCase(Trimmed(s.saveSlot), SaveSlotName(slot));
}

bool LeaderboardBossBuildRecorder::IsBossCardMetadataForCurrentSaveSlot(const LeaderboardBossCardMetadata& s,
                                                              bool acceptMissingSaveSlot) const {
    return IsBossCardMetadataForSaveSlot(s, SaveSlotManager::CurrentSlot(), acceptMissingSaveSlot);
}

// Finds the snapshot that belongs to a submitted score, or notes why there is none. With a
// snapshot of world 12, a score of 12 gets it, as does any value below 1, which means no
// particular world; 13 gets nothing and a mismatch note.
std::optional<LeaderboardBossCardMetadata> LeaderboardBossBuildRecorder::ResolveBossCardMetadataForSubmit(int linear, const Note& note) {
    if (!lastBossCardMetadata_) lastBossCardMetadata_ = LoadLastBossCardMetadata();
    // The cached snapshot may belong to another slot, so it is dropped here before its world is
    // compared with the score.
    if (lastBossCardMetadata_ && !IsBossCardMetadataForCurrentSaveSlot(*lastBossCardMetadata_, false))
        lastBossCardMetadata_.reset();
    // Tested before the tracking flag on purpose of order: a matching snapshot is returned even
    // while a new fight runs, and the flag only selects which reason is reported when nothing
    // matches.
    if (lastBossCardMetadata_ && (linear < 1 || linear == lastBossCardMetadata_->bossWorldNumber))
        return lastBossCardMetadata_;
    if (bossCardTrackingActive_) {
        note(fmt::format("tracking-active score={}", linear));
        engine::Log::Warning(
            fmt::format("[LB Cards] Boss-card tracking is active; skipping metadata attach for score {}.", linear));
    } else if (lastBossCardMetadata_) {
        note(fmt::format("snapshot-world-mismatch score={} snapshotWorld={}", linear,
                                                  lastBossCardMetadata_->bossWorldNumber));
        engine::Log::Warning(fmt::format("[LB Cards] Boss-card snapshot world {} did not match submitted score {}.",
                                         lastBossCardMetadata_->bossWorldNumber, linear));
    } else {
        // No fight was ever tracked in this slot (the install's first score): nothing is amiss.
        note(fmt::format("no-saved-snapshot score={}", linear));
        engine::Log::Info(fmt::format("[LB Cards] No matching boss-card tracking snapshot for submitted score {}.", linear));
    }
    return std::nullopt;
}

// Quiet counterpart of the submit lookup: the same slot and world rules, but no notes or log
// lines, and a snapshot of another slot is refused without being dropped from the cache. It also
// requires a metadata version of at least 1.
std::optional<LeaderboardBossCardMetadata> LeaderboardBossBuildRecorder::GetSavedBossCardMetadataForWorld(int linear) {
    if (!lastBossCardMetadata_) lastBossCardMetadata_ = LoadLastBossCardMetadata();
    if (!lastBossCardMetadata_ || lastBossCardMetadata_->cardMetaVersion < 1) return std::nullopt;
    if (!IsBossCardMetadataForCurrentSaveSlot(*lastBossCardMetadata_, false)) return std::nullopt;
    if (linear > 0 && linear != lastBossCardMetadata_->bossWorldNumber) return std::nullopt;
    return lastBossCardMetadata_;
}

// ---- as metadata ----

void LeaderboardBossBuildRecorder::AddBossCardMetadata(LeaderboardMetadataMap& metadata, int linear, const Note& note) {
    // Resolving has already noted its specific reason when it returns nothing; the note below adds
    // the general outcome to it.
    const std::optional<LeaderboardBossCardMetadata> snapshot = ResolveBossCardMetadataForSubmit(linear, note);
    if (!snapshot) {
        note(fmt::format("snapshot-missing score={}", linear));
        engine::Log::Info(fmt::format("[LB Cards] No boss-card snapshot available for score {}.", linear));
        return;
    }
    if (!HasAnyLeaderboardBuildSnapshot(*snapshot)) {
        note(
            fmt::format("empty-build-data score={} snapshotWorld={}", linear, snapshot->bossWorldNumber));
        engine::Log::Warning(fmt::format("[LB Cards] Build snapshot for score {} has no equipped build data.", linear));
        return;
    }
    auto attached = [&](int bytes, std::string_view stage) {
        note(fmt::format("attached score={} snapshotWorld={} metadataBytes={} payload={}", linear,
                                                  snapshot->bossWorldNumber, bytes, stage));
        const size_t chars = snapshot->bossCardsJson ? snapshot->bossCardsJson->size() : 0;
        engine::Log::Info(fmt::format("[LB Cards] Attaching {} boss-card entries to score {} as {} ({} card chars{}).",
                                      snapshot->bossCards.size(), linear, stage, chars,
                                      bytes >= 0 ? fmt::format(", {} metadata bytes", bytes) : std::string()));
    };
    // Tries ever smaller forms of the card data and stops at the first that fits. The size is
    // taken over the whole map, so entries the caller put there beforehand use up part of the
    // limit too.
    AddBossCardMetadataPayload(metadata, *snapshot, LeaderboardBossCardPayloadMode::FullJson);
    const int full = GetLeaderboardMetadataByteCount(metadata);
    if (IsLeaderboardMetadataWithinLimit(full)) return attached(full, "full-json");
    AddBossCardMetadataPayload(metadata, *snapshot, LeaderboardBossCardPayloadMode::Compact);
    const int compact = GetLeaderboardMetadataByteCount(metadata);
    if (IsLeaderboardMetadataWithinLimit(compact)) return attached(compact, "compact");
    // Optional build data is given up only after the compact form alone proved too large, so a
    // build that fits keeps it.
    const int compactPruned = PruneOptionalLeaderboardBuildMetadata(metadata, true);
    if (IsLeaderboardMetadataWithinLimit(compactPruned)) return attached(compactPruned, "compact-pruned");
    AddBossCardMetadataPayload(metadata, *snapshot, LeaderboardBossCardPayloadMode::Minimal);
    const int minimal = GetLeaderboardMetadataByteCount(metadata);
    if (IsLeaderboardMetadataWithinLimit(minimal)) return attached(minimal, "minimal");
    const int minimalPruned = PruneOptionalLeaderboardBuildMetadata(metadata, true);
    if (IsLeaderboardMetadataWithinLimit(minimalPruned)) return attached(minimalPruned, "minimal-pruned");
    // Last resort: the cards are dropped so that the smaller build data can still go along with
    // the score. Pruning follows only if that is still over the limit.
    AddBossCardMetadataPayload(metadata, *snapshot, LeaderboardBossCardPayloadMode::None);
    int final = GetLeaderboardMetadataByteCount(metadata);
    if (!IsLeaderboardMetadataWithinLimit(final)) final = PruneOptionalLeaderboardBuildMetadata(metadata, false);
    // Reports the size at each stage, which shows how far each form was from the limit.
    note(fmt::format(
        "metadata-shrunk-cards-dropped score={} snapshotWorld={} fullBytes={} compactBytes={} compactPrunedBytes={} "
        "minimalBytes={} minimalPrunedBytes={} finalBytes={} limit={}",
        linear, snapshot->bossWorldNumber, full, compact, compactPruned, minimal, minimalPruned, final,
        LeaderboardMetadataMaxBytes));
    engine::Log::Warning(fmt::format(
        "[LB Cards] Boss-card metadata for score {} exceeded {} bytes even after compaction and non-card pruning "
        "(full={}, compact={}, compactPruned={}, minimal={}, minimalPruned={}). Preserved smaller build metadata where "
        "possible; final metadata bytes={}.",
        linear, LeaderboardMetadataMaxBytes, full, compact, compactPruned, minimal, minimalPruned, final));
}

// Returns the metadata text for a score, or an empty string when nothing was attached. In a slot
// with no snapshot, note receives no-saved-snapshot, snapshot-missing and no-metadata-options in
// that order.
std::string LeaderboardBossBuildRecorder::BuildScoreMetadataForWorld(int linear, const Note& note) {
    LeaderboardMetadataMap metadata = LeaderboardMetadataMap::object();
    AddBossCardMetadata(metadata, linear, note);
    if (metadata.empty()) {
        note(fmt::format("no-metadata-options score={}", linear));
        return {};
    }
    return DumpLeaderboardMetadata(metadata);
}
