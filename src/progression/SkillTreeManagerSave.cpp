// The stored tree: one record under "save_save_skilltree_v2", mirrored in "skillTreeSave.json".
#include <algorithm>
#include <climits>
#include <type_traits>
#include <map>
#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/StoredList.h"
#include "economy/EssenceText.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "progression/SkillTreeManager.h"
#include "services/CloudPrefsBridge.h"
#include "state/RunRequests.h"

namespace {

const MyGame::SaveTable<> saves("SkillTreeManager", {SkillTreeManager::SaveKey});

bool InEternalSlot() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }

// The decoded record, held apart from the manager until the load has decided what to do with it.
// Nodes are still names here, and a field the text lacks keeps the default given below.
struct SkillTreeSaveData {
    std::string skillTreeVersion;
    // Tells a record without an order list from one whose list is empty.
    bool hasOrder = false;
    std::vector<std::string> skillOrder;
    std::vector<UnlockedSkillData> unlockedSkillNames;
    // Unlocked entries that do not read, as stored: kept and written back.
    std::vector<nlohmann::ordered_json> unreadable;
    int availablePoints = SkillTreeManager::StartingPoints;
    float chainLightningTriggerProbability = 0;
    bool isAutoCastUnlocked = true;
    float autoCastCooldown = SkillTreeManager::AutoCastBaseCooldown;
};

// A field of the wrong type keeps its default, with a warning naming it.
template <typename V>
void ReadField(const nlohmann::ordered_json& j, const char* name, V& out) {
    const auto it = j.find(name);
    // A missing or null field keeps its default without a warning; just a value of the wrong type
    // is reported.
    if (it == j.end() || it->is_null()) return;
    // A float field takes whole numbers as well, but an integer field takes no fraction: 5 reads
    // as either, 5.0 reads as a float alone.
    const bool fits = std::is_same_v<V, bool>            ? it->is_boolean()
                      : std::is_same_v<V, std::string>   ? it->is_string()
                      : std::is_floating_point_v<V>      ? it->is_number()
                                                         : it->is_number_integer();
    if (fits) {
        out = it->get<V>();
        return;
    }
    engine::Log::Warning(std::string("[SkillTree] the stored skill tree's \"") + name + "\" is not a " +
                         (std::is_same_v<V, bool> ? "yes/no" : std::is_same_v<V, std::string> ? "text" : "number") +
                         "; it reads as its default");
}

// nullopt for a text that holds no record. Each unlocked node is read on its own: one that
// does not read is kept as stored and costs no other.
std::optional<SkillTreeSaveData> Parse(const std::string& text) {
    // The last argument turns parse exceptions off: bad text comes back as a discarded value,
    // tested next.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        engine::Log::Warning("[SkillTree] the stored skill tree is not JSON; starting with an empty tree");
        return std::nullopt;
    }
    if (!j.is_object()) return std::nullopt;
    SkillTreeSaveData d;
    // A version that is no text is no record of this tree at all.
    if (auto it = j.find("skillTreeVersion"); it != j.end() && !it->is_string() && !it->is_null()) return std::nullopt;
    ReadField(j, "skillTreeVersion", d.skillTreeVersion);
    if (auto it = j.find("skillOrder"); it != j.end() && it->is_array()) {
        d.hasOrder = true;
        // A name that is not text becomes an empty string instead of being left out, so the list
        // keeps the length that LoadSkillTree compares with the node count.
        for (const auto& n : *it) d.skillOrder.push_back(n.is_string() ? n.get<std::string>() : std::string());
    }
    if (auto it = j.find("unlockedSkillNames"); it != j.end() && it->is_array())
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& e = (*it)[i];
            // An entry that is no object has no fields to search, so both iterators are set to its
            // end. levelReads is then true, and the object test further down turns the entry away.
            const auto name = e.is_object() ? e.find("skillName") : e.end();
            const auto level = e.is_object() ? e.find("level") : e.end();
            // The range is tested in 64 bits before the value is read as 32: a level of 3000000000
            // fails here and the entry is kept as stored, not narrowed to another number.
            const bool levelReads = !e.is_object() || level == e.end() || level->is_null() ||
                                    (level->is_number_integer() && level->get<long long>() >= INT32_MIN &&
                                     level->get<long long>() <= INT32_MAX);
            if (e.is_object() && name != e.end() && name->is_string() && levelReads) {
                // A missing or null level reads as 0, so the node keeps its entry but does not
                // count as unlocked.
                d.unlockedSkillNames.push_back(
                    {name->get<std::string>(), level == e.end() || level->is_null() ? 0 : level->get<int32_t>()});
                continue;
            }
            MyGame::WarnKeptEntry("[SkillTree]", i, "unlockedSkillNames", SkillTreeManager::SaveKey.name,
                                  "does not read as a node and its level");
            d.unreadable.push_back(e);
        }
    ReadField(j, "availablePoints", d.availablePoints);
    ReadField(j, "chainLightningTriggerProbability", d.chainLightningTriggerProbability);
    ReadField(j, "isAutoCastUnlocked", d.isAutoCastUnlocked);
    ReadField(j, "autoCastCooldown", d.autoCastCooldown);
    return d;
}

}  // namespace

void SkillTreeManager::SaveSkillTree() {
    // Leaves before the file, the store and the cloud upload, so the eternal slot's free nodes
    // cannot overwrite the normal slot's tree.
    if (InEternalSlot()) return;
    nlohmann::ordered_json j;
    j["skillTreeVersion"] = skillTreeVersion;
    nlohmann::ordered_json order = nlohmann::ordered_json::array();
    // Nodes are stored by asset name, and the load matches on it. Renaming an asset turns its
    // stored entry into an unknown one, so the level no longer applies.
    for (const PassiveSkill* s : allSkills)
        if (s) order.push_back(s->assetName);
    j["skillOrder"] = std::move(order);
    nlohmann::ordered_json unlocked = nlohmann::ordered_json::array();
    for (const UnlockedSkill& u : unlockedSkills) {
        if (!u.skill) continue;
        nlohmann::ordered_json e;
        e["skillName"] = u.skill->assetName;
        e["level"] = u.level;
        unlocked.push_back(std::move(e));
    }
    // These are held as JSON text and parsed again so that they go back as entries, not as quoted
    // strings. The next load sorts them out anew.
    for (const std::string& kept : keptUnlockedEntries) unlocked.push_back(nlohmann::ordered_json::parse(kept, nullptr, false));
    j["unlockedSkillNames"] = std::move(unlocked);
    j["availablePoints"] = availablePoints;
    j["chainLightningTriggerProbability"] = chainLightningTriggerProbability;
    // Written but not read back by Parse: the recalculation after a load builds the boss timer
    // bonus again from the nodes.
    j["bossTimerAdditional"] = RunRequests::Current() ? RunRequests::Current()->AdditionalBossTimer() : 0.0f;
    j["isAutoCastUnlocked"] = isAutoCastUnlocked;
    j["autoCastCooldown"] = autoCastCooldown;
    const std::string text = j.dump(4);
    // A failed write costs just the mirror file; the store below is written all the same.
    if (!engine::DataFolder::WriteAtomic(SaveFileName, text))
        engine::Log::Warning("[SkillTree] could not write skillTreeSave.json; the save store still holds the tree");
    MyGame::PPAdapter::SetString(SaveKey, text);
    MyGame::PPAdapter::Save();
    // The cloud gets the tree too; the save above never waits for it.
    if (CloudPrefsBridge::Instance) {
        engine::Task<bool> uploaded = CloudPrefsBridge::Instance->ManualCloudSave();
        (void)uploaded;
    }
}

void SkillTreeManager::LoadSkillTree() {
    // Set before the slot check so that both paths count as loaded.
    hasLoaded_ = true;
    // The eternal slot reads no record: it starts empty on each load. The free nodes must be added
    // before the recalculation, or their effects would be missing.
    if (InEternalSlot()) {
        unlockedSkills.clear();
        availablePoints = StartingPoints;
        chainLightningTriggerProbability = 0;
        isAutoCastUnlocked = true;
        autoCastCooldown = AutoCastBaseCooldown;
        ApplyEternalSkillOverrides();
        RecalculateAllSkillEffects();
        return;
    }

    std::string text = SaveKey.Get();
    // The mirror file is used just when the store holds no text, and is then copied into the store
    // so that the next load finds it there. An empty or unreadable file leaves the text empty,
    // which loads as an empty tree.
    if (text.empty() && engine::DataFolder::Exists(SaveFileName)) {
        text = engine::DataFolder::ReadAll(SaveFileName).value_or(std::string());
        if (!text.empty()) {
            MyGame::PPAdapter::SetString(SaveKey, text);
            MyGame::PPAdapter::Save();
        }
    }
    std::optional<SkillTreeSaveData> record;
    if (!text.empty()) record = Parse(text);
    // The list is built again from this record. Without the clear, each further load would append
    // the same entries and the next save would store them twice.
    keptUnlockedEntries.clear();
    // The replace handler makes dump put a substitute character in for invalid UTF-8, where the
    // default handler would throw.
    if (record)
        for (const nlohmann::ordered_json& e : record->unreadable)
            keptUnlockedEntries.push_back(e.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // A node the tree no longer has stays stored as it was (with no refund: it was never
    // given back), so a tree that gets it back finds it again.
    auto keepUnknown = [&](const UnlockedSkillData& d, size_t index) {
        nlohmann::ordered_json e;
        e["skillName"] = d.skillName;
        e["level"] = d.level;
        keptUnlockedEntries.push_back(e.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        MyGame::WarnKeptEntry("[SkillTree]", index, "unlockedSkillNames", SaveKey.name,
                              "names \"" + d.skillName + "\", which the tree does not have");
    };

    bool staleRecord = false;
    // Levels are restored just from a record of the same, non-empty version; any other record goes
    // to the refund branch.
    if (record && !record->skillTreeVersion.empty() && record->skillTreeVersion == skillTreeVersion) {
        // The stored order counts only while the list is as long as the tree: 12 names against 13
        // nodes leave allSkills in its present order.
        if (record->hasOrder && record->skillOrder.size() == allSkills.size()) {
            std::map<std::string, PassiveSkill*, std::less<>> byName;
            for (PassiveSkill* s : allSkills)
                if (s) byName.emplace(s->assetName, s);
            std::vector<PassiveSkill*> ordered;
            for (const std::string& name : record->skillOrder)
                if (auto it = byName.find(name); it != byName.end()) ordered.push_back(it->second);
            allSkills = std::move(ordered);
        }
        // Built aside and moved in at the end. Levels go in as stored, even above a node's
        // maximum; the clamp further down lowers those.
        std::vector<UnlockedSkill> restored;
        for (size_t i = 0; i < record->unlockedSkillNames.size(); ++i) {
            const UnlockedSkillData& d = record->unlockedSkillNames[i];
            auto it = std::find_if(allSkills.begin(), allSkills.end(),
                                   [&](const PassiveSkill* s) { return s && s->assetName == d.skillName; });
            if (it != allSkills.end()) restored.push_back({*it, d.level});
            else keepUnknown(d, i);
        }
        unlockedSkills = std::move(restored);
        // Of these four values the points are the one that lasts: the recalculation below sets the
        // chance and the two auto-cast fields again from the nodes.
        availablePoints = record->availablePoints;
        chainLightningTriggerProbability = record->chainLightningTriggerProbability;
        isAutoCastUnlocked = record->isAutoCastUnlocked;
        autoCastCooldown = record->autoCastCooldown;
    } else {
        if (record) {
            // Nodes of another version are not restored but paid back at cost times level: cost 20
            // at level 3 returns 60. Names the tree lacks are kept instead and add nothing to the
            // refund.
            long long refund = 0;
            for (size_t i = 0; i < record->unlockedSkillNames.size(); ++i) {
                const UnlockedSkillData& d = record->unlockedSkillNames[i];
                auto it = std::find_if(allSkills.begin(), allSkills.end(),
                                       [&](const PassiveSkill* s) { return s && s->assetName == d.skillName; });
                if (it != allSkills.end()) refund += static_cast<long long>((*it)->essenceCost) * d.level;
                else keepUnknown(d, i);
            }
            EssenceText* essence = essenceText ? essenceText.get() : EssenceText::Instance;
            if (refund > 0 && essence) essence->IncreaseValue(static_cast<int>(std::min<long long>(refund, INT32_MAX)));
            // Set just when a record was read, so a first start with no text does not cause a save
            // here.
            staleRecord = true;
        }
        // Reached without a usable record too, so a second load in the same session does not keep
        // the tree of the first.
        unlockedSkills.clear();
        chainLightningTriggerProbability = 0;
        availablePoints = StartingPoints;
        isAutoCastUnlocked = true;
        autoCastCooldown = AutoCastBaseCooldown;
    }

    // Runs before the recalculation so that the effects, and the record written below, rest on the
    // capped levels.
    bool changed = ClampUnlockedSkillLevelsToCurrentMax(true);
    ApplyEternalSkillOverrides();
    RecalculateAllSkillEffects();
    // A record of another version was paid back: replace it, or every later load pays again.
    if (changed || staleRecord) {
        SaveSkillTree();
        RefreshAllSkillButtons();
    }
}

// Lowers levels above a node's present maximum, as happens when a maximum has been reduced since
// the save. It does not save; the result tells the caller whether a save is needed.
bool SkillTreeManager::ClampUnlockedSkillLevelsToCurrentMax(bool refundExcess) {
    bool changed = false;
    long long refund = 0;
    for (UnlockedSkill& u : unlockedSkills) {
        // A maximum below 1 is taken as no cap, so such a node keeps its level.
        if (!u.skill || u.skill->maxLevel < 1 || u.level <= u.skill->maxLevel) continue;
        if (refundExcess)
            refund += static_cast<long long>(std::max(u.skill->essenceCost, 0)) * (u.level - u.skill->maxLevel);
        u.level = u.skill->maxLevel;
        changed = true;
    }
    EssenceText* essence = essenceText ? essenceText.get() : EssenceText::Instance;
    // Paid once for all nodes together, capped at what an int holds. Without an essence holder the
    // levels are still lowered.
    if (refund > 0 && essence) essence->IncreaseValue(static_cast<int>(std::min<long long>(refund, INT32_MAX)));
    return changed;
}
