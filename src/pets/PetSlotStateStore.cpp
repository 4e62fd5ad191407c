/*
 * Stores the slot states as JSON text under one key per save slot. Loading walks a chain of
 * sources and stops at the first that parses, while saving writes only the current slot's key. The
 * parser reports unreadable text as false, which lets the chain go on to its next source instead
 * of failing.
 */
#include "pets/PetSlotStateStore.h"

#include <exception>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "pets/PetSaveKeys.h"

namespace {
using MyGame::PPAdapter;
namespace json = engine::json;
}  // namespace

std::vector<PetSlotStateData> PetSlotStateStore::ReadList(const json::Json& list) {
    std::vector<PetSlotStateData> out;
    if (!list.is_array()) return out;
    for (const json::Json& entry : list)
        if (auto read = json::FromJson<PetSlotStateData>(entry)) out.push_back(*read.value);
    return out;
}

std::string PetSlotStateStore::Key(SaveSlot slot) {
    return std::string(slot == SaveSlot::Eternal ? PetSaves::SlotStatesEternal.name : PetSaves::SlotStatesNormal.name);
}

SaveSlot PetSlotStateStore::OtherSlot(SaveSlot slot) {
    return slot == SaveSlot::Eternal ? SaveSlot::Normal : SaveSlot::Eternal;
}

// An empty stored array still parses, so a slot saved with no states returns an empty list and
// does not fall back.
std::vector<PetSlotStateData> PetSlotStateStore::LoadForActiveSlot(const std::vector<PetSlotStateData>& legacySlotStates) {
    const SaveSlot current = SaveSlotManager::CurrentSlot();
    std::vector<PetSlotStateData> states;
    const std::string ownKey = Key(current);
    if (PPAdapter::HasKey(ownKey) && TryParse(PPAdapter::GetString(ownKey), states)) return states;
    if (current == SaveSlot::Eternal) {
        const std::string normalKey = Key(SaveSlot::Normal);
        if (PPAdapter::HasKey(normalKey) && TryParse(PPAdapter::GetString(normalKey), states)) return states;
    }
    // Once the other slot has a key, the legacy list is no longer handed out, even if that key's
    // text does not parse. The slot then starts empty.
    if (PPAdapter::HasKey(Key(OtherSlot(current)))) return {};
    return legacySlotStates;
}

void PetSlotStateStore::SaveForActiveSlot(const std::vector<PetSlotStateData>& states) {
    PetSlotStateWrapper wrapper;
    wrapper.slotStates = states;
    PPAdapter::SetString(Key(SaveSlotManager::CurrentSlot()), json::ToText(wrapper, json::Layout::Indented));
}

bool PetSlotStateStore::TryParse(std::string_view text, std::vector<PetSlotStateData>& states) {
    // Cleared before any check, so a failed parse leaves the caller with an empty list and not
    // with earlier contents.
    states.clear();
    if (MyGame::text::IsBlank(text)) return false;
    json::Json root;
    try {
        root = json::Json::parse(text);
    } catch (const std::exception&) {
        return false;
    }
    if (!root.is_object() || !root.contains("slotStates") || !root["slotStates"].is_array()) return false;
    states = ReadList(root["slotStates"]);
    return true;
}

bool PetSlotStateStore::TryLoad(SaveSlot slot, std::vector<PetSlotStateData>& states) {
    const std::string key = Key(slot);
    return PPAdapter::HasKey(key) && TryParse(PPAdapter::GetString(key), states);
}
