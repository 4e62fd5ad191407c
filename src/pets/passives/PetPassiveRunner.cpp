// The pet manager's side of the passives: which ones a slot's pet should run (three-star
// entries from three stars on, five-star ones from five, once per stack), the diff that
// switches new ones on before stale ones off, the passive-cooldown factor and the passive
// damage that grows with the build.
#include <algorithm>

#include "app/data/TextTrim.h"
#include "pets/PetManagerBody.h"
#include "spells/SpellManager.h"

namespace {


}  // namespace

PetManagerBody::ActivePassiveRecord* PetManagerBody::PetSlotRuntimeState::FindPassive(const PassiveInstanceKey& key) {
    for (auto& [k, record] : ActivePassives)
        if (k == key) return &record;
    return nullptr;
}

void PetManagerBody::EnumeratePassiveEntries(const PetInstance* instance, const PetDefinition* pet, PetPassiveTier tier,
                                         std::vector<PassiveDescriptor>& out) {
    const bool three = tier == PetPassiveTier::ThreeStar, five = tier == PetPassiveTier::FiveStar;
    const std::vector<PetPassiveStackEntry>* own = nullptr;
    if (instance && (three || five)) own = (three ? instance->threeStarPassives : instance->fiveStarPassives).get();
    const std::vector<PetPassiveRef>* defined = nullptr;
    if (pet && (three || five)) defined = three ? &pet->threeStarPassives : &pet->fiveStarPassives;
    if (own && !own->empty()) {
        for (size_t e = 0; e < own->size(); ++e) {
            const PetPassiveStackEntry& entry = (*own)[e];
            if (!entry.passive) continue;
            const int n = std::max(1, entry.stacks);
            for (int s = 0; s < n; ++s) out.push_back({entry.passive, tier, static_cast<int>(e), s, n});
        }
        return;
    }
    if (!defined) return;
    for (size_t e = 0; e < defined->size(); ++e)
        if ((*defined)[e]) out.push_back({(*defined)[e], tier, static_cast<int>(e), 0, 1});
}

std::vector<PetManagerBody::PassiveDescriptor> PetManagerBody::EnumerateDesiredPassives(const PetRef& pet,
                                                                                const PetInstanceRef& instance,
                                                                                int starLevel) const {
    std::vector<PassiveDescriptor> out;
    if (instance) instance->EnsurePassiveCollections();
    if (ShouldActivateThreeStar(starLevel)) EnumeratePassiveEntries(instance.get(), pet.get(), PetPassiveTier::ThreeStar, out);
    if (ShouldActivateFiveStar(starLevel)) EnumeratePassiveEntries(instance.get(), pet.get(), PetPassiveTier::FiveStar, out);
    return out;
}

void PetManagerBody::SyncPassives(PetSlotRuntimeState& state) {
    const int starLevel = state.EquippedInstance ? std::max(1, state.EquippedInstance->starLevel) : 1;
    std::vector<PassiveInstanceKey> desired;
    for (const PassiveDescriptor& d : EnumerateDesiredPassives(state.EquippedPet, state.EquippedInstance, starLevel)) {
        if (!d.Passive) continue;
        const PassiveInstanceKey key{d.Passive.get(), d.Tier, d.EntryIndex, d.StackIndex};
        desired.push_back(key);
        if (state.FindPassive(key)) continue;
        PetPassiveContext context(gameObject(), state.EquippedPet, state.SlotIndex, state.EquippedInstance, this, d.Tier,
                                  d.StackIndex, d.StackCount);
        d.Passive->OnEquip(context);
        state.ActivePassives.emplace_back(key, ActivePassiveRecord{d.Passive, context});
    }
    if (state.ActivePassives.empty()) return;
    // Collected first: the list is never changed while it is walked.
    tempPassiveRemovalList.clear();
    for (const auto& [key, record] : state.ActivePassives)
        if (std::find(desired.begin(), desired.end(), key) == desired.end()) tempPassiveRemovalList.push_back(key);
    for (const PassiveInstanceKey& key : tempPassiveRemovalList) {
        auto it = std::find_if(state.ActivePassives.begin(), state.ActivePassives.end(),
                               [&](const auto& e) { return e.first == key; });
        if (it == state.ActivePassives.end()) continue;
        const ActivePassiveRecord record = it->second;
        state.ActivePassives.erase(it);
        if (record.Passive) record.Passive->OnUnequip(record.Context);
    }
    tempPassiveRemovalList.clear();
}

void PetManagerBody::DeactivatePassives(PetSlotRuntimeState& state) {
    // Taken out before the calls: a behaviour that re-syncs from OnUnequip finds a clean slot.
    auto records = std::move(state.ActivePassives);
    state.ActivePassives.clear();
    for (auto& [key, record] : records)
        if (record.Passive) record.Passive->OnUnequip(record.Context);
}

PetPassiveRef PetManagerBody::ResolvePassive(std::string_view passiveName) const {
    if (passiveName.empty()) return nullptr;
    auto it = passiveLookup.find(MyGame::text::Lowered(passiveName));
    return it == passiveLookup.end() ? nullptr : it->second;
}

bool PetManagerBody::ContainsPassiveOfClass(const std::vector<PetPassiveRef>& list, std::string_view className) {
    return std::any_of(list.begin(), list.end(), [&](const PetPassiveRef& p) { return p && p->ClassName() == className; });
}

void PetManagerBody::ResyncAllSlotRuntimeStates() {
    EnsureSlotRuntimeCapacity();
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        const PetRef pet = slots[static_cast<size_t>(i)].equippedPet;
        if (!pet) continue;
        PetInstanceRef copy = GetEquippedInstance(i);
        if (!copy) continue;
        SyncSlotRuntimeState(i, copy);
    }
}

// --- cooldowns ---------------------------------------------------------------------------

float PetManagerBody::CooldownMultiplierFromReduction(double reduction) {
    const float r = std::clamp(static_cast<float>(reduction), 0.0f, MaxPassiveCooldownReduction);
    return std::clamp(1.0f - r, 0.05f, 1.0f);
}

float PetManagerBody::GetPassiveCooldownMultiplier(const PetPassiveContext& context) {
    if (context.instance) {
        EnsurePetInstanceStatsInitialized(context.instance);
        return CooldownMultiplierFromReduction(CalculateAggregatedStats(context.instance.get()).PassiveCooldown);
    }
    return GetPassiveCooldownMultiplier(context.pet);
}

// --- passive damage -----------------------------------------------------------------------

SpellManager* PetManagerBody::GetSpellManagerTarget() const {
    if (SpellManager* s = spellManager.get()) return s;
    return SpellManager::Instance;
}

float PetManagerBody::GetSpellDamageMultiplierForPetPassives() const {
    const SpellManager* spells = GetSpellManagerTarget();
    if (!spells) return 1.0f;
    return std::max(0.0f, 1.0f + spells->TotalSpellDamageGlobal() / 100.0f);
}

int PetManagerBody::GetPetDamagePercent(const PetInstance* instance) const { return instance ? std::max(0, instance->bondLevel) : 0; }

int PetManagerBody::GetPetDamagePercent(const PetRef& pet) const {
    if (!pet) return 0;
    return GetPetDamagePercent(GetOwnedPetInstance(pet).get());
}

int PetManagerBody::GetPetDamagePercent(const PetPassiveContext& context) const {
    return context.instance ? GetPetDamagePercent(context.instance.get()) : GetPetDamagePercent(context.pet);
}

float PetManagerBody::GetPetDamageMultiplier(const PetPassiveContext& context) const {
    return 1.0f + static_cast<float>(GetPetDamagePercent(context)) / 100.0f;
}

float PetManagerBody::GetEffectivePetPassiveDamagePercent(const PetPassiveContext& context, float baseDamagePercent) const {
    const float s = GetSpellDamageMultiplierForPetPassives();
    const float b = static_cast<float>(GetPetDamagePercent(context));
    return std::max(0.0f, baseDamagePercent) * s * (1.0f + b / 100.0f);
}

engine::BigDouble PetManagerBody::CalculatePetPassiveDamage(const PetPassiveContext& context, float baseDamagePercent,
                                                        const engine::BigDouble& archerFinalDamage) const {
    if (baseDamagePercent <= 0) return engine::BigDouble::Zero;
    const float p = GetEffectivePetPassiveDamagePercent(context, baseDamagePercent);
    if (p <= 0) return engine::BigDouble::Zero;
    const SpellManager* spells = GetSpellManagerTarget();
    const float pen = spells ? 1.0f + spells->GetGlobalArmorPenDecimal() : 1.0f;
    const float f = (p / 100.0f) * std::max(0.0f, pen);
    return archerFinalDamage * engine::BigDouble(f);
}
