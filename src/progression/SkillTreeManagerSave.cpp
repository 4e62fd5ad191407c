// The stored tree: one record under "save_save_skilltree_v2", mirrored in "skillTreeSave.json".
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "economy/EssenceText.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "progression/SkillTreeManager.h"
#include "state/RunRequests.h"

namespace {

const MyGame::SaveTable<> saves("SkillTreeManager", {SkillTreeManager::SaveKey});

bool InEternalSlot() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }

struct SkillTreeSaveData {
    std::string skillTreeVersion;
    bool hasOrder = false;
    std::vector<std::string> skillOrder;
    std::vector<UnlockedSkillData> unlockedSkillNames;
    int availablePoints = SkillTreeManager::StartingPoints;
    float chainLightningTriggerProbability = 0;
    bool isAutoCastUnlocked = true;
    float autoCastCooldown = SkillTreeManager::AutoCastBaseCooldown;
};

// nullopt for a text that holds no record; a record with broken fields is no record either.
std::optional<SkillTreeSaveData> Parse(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        engine::Log::Warning("[SkillTree] the stored skill tree is not JSON; starting with an empty tree");
        return std::nullopt;
    }
    if (!j.is_object()) return std::nullopt;
    SkillTreeSaveData d;
    try {
        d.skillTreeVersion = j.value("skillTreeVersion", std::string());
        if (auto it = j.find("skillOrder"); it != j.end() && it->is_array()) {
            d.hasOrder = true;
            for (const auto& n : *it) d.skillOrder.push_back(n.is_string() ? n.get<std::string>() : std::string());
        }
        if (auto it = j.find("unlockedSkillNames"); it != j.end() && it->is_array())
            for (const auto& e : *it)
                if (e.is_object()) d.unlockedSkillNames.push_back({e.value("skillName", std::string()), e.value("level", 0)});
        d.availablePoints = j.value("availablePoints", SkillTreeManager::StartingPoints);
        d.chainLightningTriggerProbability = j.value("chainLightningTriggerProbability", 0.0f);
        d.isAutoCastUnlocked = j.value("isAutoCastUnlocked", true);
        d.autoCastCooldown = j.value("autoCastCooldown", SkillTreeManager::AutoCastBaseCooldown);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[SkillTree] the stored skill tree has a bad field (") + e.what() +
                             "); starting with an empty tree");
        return std::nullopt;
    }
    return d;
}

}  // namespace

void SkillTreeManager::SaveSkillTree() {
    if (InEternalSlot()) return;
    nlohmann::ordered_json j;
    j["skillTreeVersion"] = skillTreeVersion;
    nlohmann::ordered_json order = nlohmann::ordered_json::array();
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
    j["unlockedSkillNames"] = std::move(unlocked);
    j["availablePoints"] = availablePoints;
    j["chainLightningTriggerProbability"] = chainLightningTriggerProbability;
    j["bossTimerAdditional"] = RunRequests::Current() ? RunRequests::Current()->AdditionalBossTimer() : 0.0f;
    j["isAutoCastUnlocked"] = isAutoCastUnlocked;
    j["autoCastCooldown"] = autoCastCooldown;
    const std::string text = j.dump(4);
    if (!engine::DataFolder::WriteAtomic(SaveFileName, text))
        engine::Log::Warning("[SkillTree] could not write skillTreeSave.json; the save store still holds the tree");
    MyGame::PPAdapter::SetString(SaveKey, text);
    MyGame::PPAdapter::Save();
}

void SkillTreeManager::LoadSkillTree() {
    hasLoaded_ = true;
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
    if (text.empty() && engine::DataFolder::Exists(SaveFileName)) {
        text = engine::DataFolder::ReadAll(SaveFileName).value_or(std::string());
        if (!text.empty()) {
            MyGame::PPAdapter::SetString(SaveKey, text);
            MyGame::PPAdapter::Save();
        }
    }
    std::optional<SkillTreeSaveData> record;
    if (!text.empty()) record = Parse(text);

    bool staleRecord = false;
    if (record && !record->skillTreeVersion.empty() && record->skillTreeVersion == skillTreeVersion) {
        if (record->hasOrder && record->skillOrder.size() == allSkills.size()) {
            std::map<std::string, PassiveSkill*, std::less<>> byName;
            for (PassiveSkill* s : allSkills)
                if (s) byName.emplace(s->assetName, s);
            std::vector<PassiveSkill*> ordered;
            for (const std::string& name : record->skillOrder)
                if (auto it = byName.find(name); it != byName.end()) ordered.push_back(it->second);
            allSkills = std::move(ordered);
        }
        std::vector<UnlockedSkill> restored;
        for (const UnlockedSkillData& d : record->unlockedSkillNames) {
            auto it = std::find_if(allSkills.begin(), allSkills.end(),
                                   [&](const PassiveSkill* s) { return s && s->assetName == d.skillName; });
            if (it != allSkills.end()) restored.push_back({*it, d.level});
        }
        unlockedSkills = std::move(restored);
        availablePoints = record->availablePoints;
        chainLightningTriggerProbability = record->chainLightningTriggerProbability;
        isAutoCastUnlocked = record->isAutoCastUnlocked;
        autoCastCooldown = record->autoCastCooldown;
    } else {
        if (record) {
            long long refund = 0;
            for (const UnlockedSkillData& d : record->unlockedSkillNames) {
                auto it = std::find_if(allSkills.begin(), allSkills.end(),
                                       [&](const PassiveSkill* s) { return s && s->assetName == d.skillName; });
                if (it != allSkills.end()) refund += static_cast<long long>((*it)->essenceCost) * d.level;
            }
            EssenceText* essence = essenceText ? essenceText.get() : EssenceText::Instance;
            if (refund > 0 && essence) essence->IncreaseValue(static_cast<int>(std::min<long long>(refund, INT32_MAX)));
            staleRecord = true;
        }
        unlockedSkills.clear();
        chainLightningTriggerProbability = 0;
        availablePoints = StartingPoints;
        isAutoCastUnlocked = true;
        autoCastCooldown = AutoCastBaseCooldown;
    }

    bool changed = ClampUnlockedSkillLevelsToCurrentMax(true);
    ApplyEternalSkillOverrides();
    RecalculateAllSkillEffects();
    // A record of another version was paid back: replace it, or every later load pays again.
    if (changed || staleRecord) {
        SaveSkillTree();
        RefreshAllSkillButtons();
    }
}

bool SkillTreeManager::ClampUnlockedSkillLevelsToCurrentMax(bool refundExcess) {
    bool changed = false;
    long long refund = 0;
    for (UnlockedSkill& u : unlockedSkills) {
        if (!u.skill || u.skill->maxLevel < 1 || u.level <= u.skill->maxLevel) continue;
        if (refundExcess)
            refund += static_cast<long long>(std::max(u.skill->essenceCost, 0)) * (u.level - u.skill->maxLevel);
        u.level = u.skill->maxLevel;
        changed = true;
    }
    EssenceText* essence = essenceText ? essenceText.get() : EssenceText::Instance;
    if (refund > 0 && essence) essence->IncreaseValue(static_cast<int>(std::min<long long>(refund, INT32_MAX)));
    return changed;
}
