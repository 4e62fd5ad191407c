/*
 * Shows one spell in a detail panel and equips or unequips it. ShowSpell looks up the owned copy's
 * level, and UpdateSpellArmoryPanel fills the texts, colours and equip button from it. The shared
 * state is selectedSpell: the equip actions and the button text read it, and closing the panel
 * clears it. Descriptions and upgrade lines pass through text helpers that put in level-dependent
 * numbers and tint upgrades not yet reached. The equip button also drives the manager's slot
 * selection, for which its label turns to "Abort".
 */
#include "spells/SpellArmoryManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "app/data/TextTrim.h"
#include "economy/CurrencyManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "progression/SkillTreeManager.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellInstance.h"
#include "spells/SpellManagerBody.h"
#include "state/StatLedger.h"

namespace SE = SpellExtensions;

// Shared by the whole class. ApplyDynamicTags tests a hook before calling it and uses a fixed base
// value when it is not set.
SpellArmoryManager::Hooks SpellArmoryManager::hooks;

namespace {

// Fixed-point, '.' whatever the device's language.
std::string Fixed(float v, int decimals) {
    char buf[64];
    // Negative decimals count as 0. If the number does not fit the buffer the result is "0", so
    // callers get a printable text either way. For example, 12.34 with one decimal gives "12.3".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
}

std::string Hex2(float channel) {
    static const char* digits = "0123456789ABCDEF";
    // Clamping keeps both digit lookups inside the table. A channel of 0.5 becomes 127.5, rounds
    // to 128 and gives "80".
    const int v = static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
    return {digits[v / 16], digits[v % 16]};
}

void ReplaceAll(std::string& s, std::string_view tag, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contained the tag could not
    // loop forever.
    for (size_t at = s.find(tag); at != std::string::npos; at = s.find(tag, at + value.size()))
        s.replace(at, tag.size(), value);
}

}  // namespace

engine::Color SpellArmoryManager::RarityColor(SpellRarity r) {
    switch (r) {
        case SpellRarity::Common: return engine::Color::FromBytes(192, 192, 192);
        case SpellRarity::Rare: return engine::Color::FromBytes(30, 144, 255);
        case SpellRarity::Epic: return engine::Color::FromBytes(163, 53, 238);
        case SpellRarity::Legendary: return engine::Color::FromBytes(255, 128, 0);
        case SpellRarity::Mythic: return engine::Color::FromBytes(255, 20, 20);
    }
    // Reached by a value outside the named rarities, such as a number cast to the enum.
    return engine::Color::White();
}

// --- life ----------------------------------------------------------------------------------

void SpellArmoryManager::OnEnable() {
    // An equip change elsewhere (a slot tap, a loadout tab) shows on the open panel at once.
    loadoutSub_ = SpellManagerBody::OnLoadoutChanged().Subscribe([this] {
        if (selectedSpell) UpdateEquipButtonText();
    });
    if (auto* b = closeButton.get()) closeSub_ = b->onClick.Subscribe([this] { CloseSpellViewPanel(); });
    shardsSub_ = CurrencyManager::OnSoulShardsChanged().Subscribe([this](int balance) { ShowShards(balance); });
    // The event reports changes, so the current balance has to be read once here.
    if (CurrencyManager::Instance) ShowShards(CurrencyManager::Instance->soulShards);
}

void SpellArmoryManager::OnDisable() {
    loadoutSub_.Reset();
    closeSub_.Reset();
    shardsSub_.Reset();
}

void SpellArmoryManager::Start() {
    if (engine::GameObject* p = armoryPanel.get()) p->SetActive(false);
    // The equip button's only listener.
    equipSub_.Reset();
    if (auto* b = equipButton.get()) {
        b->onClick.Clear();
        equipSub_ = b->onClick.Subscribe([this] { EquipSelectedSpell(); });
    }
    if (engine::GameObject* p = spellArmoryPingFx.get()) p->SetActive(false);
    if (SpellManagerBody* m = SpellManagerBody::Running()) m->RefreshSpellArmoryActionPings();
    // The holder may wake after this screen.
    if (CurrencyManager::Instance) ShowShards(CurrencyManager::Instance->soulShards);
}

void SpellArmoryManager::ShowShards(int balance) {
    // OnEnable, Start and the event may all bring the same balance; a repeat leaves the label
    // alone.
    if (balance == shownShards_) return;
    shownShards_ = balance;
    if (auto* l = shardsLabel.get()) l->SetText(std::to_string(balance));
}

// --- the marker ----------------------------------------------------------------------------

void SpellArmoryManager::SetArmoryPing(bool on) {
    if (engine::GameObject* p = spellArmoryPingFx.get(); p && p->activeSelf() != on) p->SetActive(on);
}

bool SpellArmoryManager::IsPingVisible() const { return spellArmoryPingFx && spellArmoryPingFx->activeSelf(); }

// A visible panel without a selected spell does not count as open.
bool SpellArmoryManager::IsOpen() const { return armoryPanel && armoryPanel->activeSelf() && selectedSpell; }

// --- the panel -----------------------------------------------------------------------------

void SpellArmoryManager::ShowSpell(const SpellRef& spell) {
    if (!spell) {
        CloseSpellViewPanel();
        return;
    }
    SpellManagerBody* m = SpellManagerBody::Running();
    const SpellInstanceRef copy = m ? m->FindInstance(spell.get()) : nullptr;
    // A spell without an owned copy is shown at level 0, which disables the equip button.
    UpdateSpellArmoryPanel(spell, copy ? copy->progress : 0, copy ? copy->level : 0);
}

void SpellArmoryManager::UpdateSpellArmoryPanel(const SpellRef& spell, int, int level) {
    // Stored before anything is drawn, because UpdateEquipButtonText at the end reads it. Null
    // clears the selection but leaves the panel as it is; ShowSpell closes it for that case.
    selectedSpell = spell;
    if (!spell) return;
    const engine::Color c = RarityColor(spell->rarity);
    if (auto* l = rarityText.get()) {
        l->SetText(std::string(RarityName(spell->rarity)));
        l->color = c;
    }
    if (auto* f = rarityFrame.get()) f->color = c;
    if (auto* f = rarityFrameSecondary.get()) f->color = engine::Color{c.r, c.g, c.b, 0.5f};
    if (engine::GameObject* p = armoryPanel.get()) p->SetActive(true);
    if (auto* i = spellIconImage.get(); i && !spell->icon.empty()) i->spriteName = spell->icon;
    if (auto* l = spellNameText.get()) {
        l->SetText(spell->spellName);
        l->color = c;
    }
    if (auto* l = spellLevelText.get()) l->SetText("Level " + std::to_string(level));
    if (auto* l = spellDescriptionText.get()) {
        // Works on a copy: the catalogue text must keep its tags, as the numbers change with the
        // level.
        std::string desc = spell->description;
        ApplyDynamicTags(desc, *spell, level);
        l->SetText(desc);
    }
    if (auto* l = spellUpgradeInfoText.get()) {
        const std::string info = BuildCombinedUpgradeInfo(spell.get(), level);
        // Hides the label's whole object when there is nothing to say. The other branch switches
        // it on again, since the previous spell may have hidden it.
        if (MyGame::text::IsBlank(info)) {
            l->gameObject()->SetActive(false);
        } else {
            l->gameObject()->SetActive(true);
            l->SetText(info);
        }
    }
    // A temporary instance at the displayed level, so that the manager can work out final cooldown
    // and damage even for a spell the player does not own.
    SpellInstance measured(spell);
    measured.level = level;
    SpellManagerBody* m = SpellManagerBody::Running();
    // Without a running manager the catalogue cooldown is shown unmodified.
    if (auto* l = cooldownText.get()) l->SetText(Fixed(m ? m->GetFinalCooldown(measured) : spell->cooldownTime, 1) + "s");
    if (auto* l = spellDamageText.get()) {
        if (spell->isDamageSpell) {
            const float bonus = m ? m->GetFinalDamagePercent(measured) : 0.0f;
            // The level bonus is added to the base and the manager's percentage then multiplies
            // the sum. With base 100, 10 per level, level 3 and a 20 percent bonus: (100 + 10 * 2)
            // * 1.2 = 144.
            const float dmg = (spell->baseDamagePercent + spell->levelDamageBonusPercent * static_cast<float>(level - 1)) *
                              (1 + bonus / 100);
            l->SetText("DMG: " + ColorizeNumber(dmg, 1, true));
        } else {
            l->SetText("UTILITY");
        }
        l->color = engine::Color::White();
    }
    if (auto* b = equipButton.get()) {
        b->interactable = level > 0;
        b->colors.normalColor = level >= 1 ? enabledColor : engine::Color{0.5f, 0.5f, 0.5f, 1};
    }
    UpdateEquipButtonText();
}

engine::Label* SpellArmoryManager::GetButtonLabel() const {
    engine::Button* b = equipButton.get();
    return b ? b->GetComponentInChildren<engine::Label>(true) : nullptr;
}

void SpellArmoryManager::UpdateEquipButtonText() {
    engine::Label* label = GetButtonLabel();
    if (!label) return;
    SpellManagerBody* m = SpellManagerBody::Running();
    // A slot index of -1 means the spell is not equipped.
    if (m && selectedSpell) label->SetText(m->GetEquippedSlotIndex(selectedSpell.get()) == -1 ? "Equip" : "Unequip");
    else label->SetText("Equip");
}

// What a tap does depends on the manager's state, and the order of the tests matters. A pending
// choice of a spell for a slot is cancelled first. If a slot is being chosen, the tap means abort.
// Otherwise an equipped spell is unequipped, and an unequipped one goes to a free slot or, if that
// fails, starts slot selection.
void SpellArmoryManager::EquipSelectedSpell() {
    SpellManagerBody* m = SpellManagerBody::Running();
    if (!m || !selectedSpell) return;
    if (m->IsSelectingSpellForSlot()) m->CancelSpellSelectionForSlot();
    if (m->IsSelectingSlot()) {
        AbortSlotSelectionMode();
        return;
    }
    const int slot = m->GetEquippedSlotIndex(selectedSpell.get());
    if (slot >= 0) {
        m->UnequipSpell(slot);
        CloseSpellViewPanel();
        return;
    }
    if (m->TryEquipSpellToFirstAvailableSlot(selectedSpell.get())) {
        CloseSpellViewPanel();
        return;
    }
    // The panel stays open here, unlike after the other outcomes, so that the button remains for
    // aborting. The next tap then finds IsSelectingSlot true and ends the mode.
    m->StartSlotSelectionMode(selectedSpell);
    if (engine::Label* l = GetButtonLabel()) l->SetText("Abort");
}

void SpellArmoryManager::AbortSlotSelectionMode() {
    SpellManagerBody* m = SpellManagerBody::Running();
    if (!m) return;
    if (m->IsSelectingSlot()) m->EndSlotSelectionMode();
    if (m->IsSelectingSpellForSlot()) m->CancelSpellSelectionForSlot();
    // Has to come before closing, which clears selectedSpell; afterwards the text would be "Equip"
    // even for an equipped spell.
    UpdateEquipButtonText();
    CloseSpellViewPanel();
}

void SpellArmoryManager::CloseSpellViewPanel() {
    if (engine::GameObject* p = armoryPanel.get()) p->SetActive(false);
    // From here on a loadout change no longer touches the button text, as the listener from
    // OnEnable tests the selection.
    selectedSpell.reset();
    if (SpellManagerBody* m = SpellManagerBody::Running()) {
        m->ClearFocusedArmorySlotIndex();
        m->DeselectAllSpellButtons();
    }
}

// --- texts -----------------------------------------------------------------------------------

std::string SpellArmoryManager::ColorizeNumber(float val, int decimals, bool pct) {
    std::string s = "<color=#00FF00>" + Fixed(val, decimals);
    // The percent sign goes inside the colour tag and so is tinted with the number.
    if (pct) s += "%";
    return s + "</color>";
}

std::string SpellArmoryManager::BuildCombinedUpgradeInfo(const Spell* spell, int level) const {
    // The empty result makes UpdateSpellArmoryPanel hide the upgrade label.
    if (!spell || MyGame::text::IsBlank(spell->upgradeInfo)) return {};
    return FormatUpgradeInfo(spell->upgradeInfo, level);
}

// Goes through the text line by line and tints a line if its level tag is above currentLevel. At
// level 2 a line tagged 3 is tinted, while a line tagged 2 and lines without a tag are copied as
// they are.
std::string SpellArmoryManager::FormatUpgradeInfo(std::string_view raw, int currentLevel) const {
    const engine::Color& g = lockedUpgradeInfoColor;
    const std::string hex = Hex2(g.r) + Hex2(g.g) + Hex2(g.b);
    std::string out;
    size_t start = 0;
    bool first = true;
    while (true) {
        size_t end = raw.find_first_of("\r\n", start);
        const std::string_view line = raw.substr(start, end == std::string_view::npos ? raw.size() - start : end - start);
        // The break is written before each line except the first, so blank lines survive and no
        // extra break is added at the end.
        if (!first) out += '\n';
        first = false;
        int level = -1;
        if (!MyGame::text::IsBlank(line) && SE::MatchLevelTag(line, &level) && level > currentLevel) {
            out.append("<color=#").append(hex).append(">").append(line).append("</color>");
        } else {
            out.append(line);
        }
        // When the text ends in a break, start equals raw.size(); substr accepts that and yields
        // one last empty line before the loop stops here.
        if (end == std::string_view::npos) break;
        // "\r\n" is one break.
        start = end + 1;
        if (raw[end] == '\r' && start < raw.size() && raw[start] == '\n') ++start;
    }
    return out;
}

// Picks the values by the spell's name, because a tag such as {DURATION} means something different
// for several spells. Renaming a spell in the catalogue therefore leaves its tags unfilled until
// the name here is changed too.
void SpellArmoryManager::ApplyDynamicTags(std::string& d, const Spell& spell, int level) {
    const std::string& n = spell.spellName;
    auto put = [&d](std::string_view tag, float value, int decimals, bool pct) {
        if (d.find(tag) != std::string::npos) ReplaceAll(d, tag, ColorizeNumber(value, decimals, pct));
    };
    SpellManagerBody* m = SpellManagerBody::Running();
    // The helper's result is a fraction, so it is multiplied by 100 for display: 0.25 would read
    // 25%.
    if (n == "Lightning") put("{CDR_ON_KILL}", SE::GetLightningCooldownReductionOnKill(level) * 100, 0, true);
    if (spell.isHealingSpell) {
        put("{REDUCTION}", SE::GetPotionDamageReduction(level) * 100, 0, true);
        put("{DUR}", 5 + SE::GetPotionDurationBonus(level), 1, false);
    }
    if (n == "Fire Trap") {
        put("{DURATION}", spell.baseTrapDuration + SE::GetFireTrapDurationBonus(level), 1, false);
        const int skill = SkillTreeManager::Instance ? SkillTreeManager::Instance->fireTrapAdditionalCharges : 0;
        // Two traps are the base; one extra charge from the level and one from the skill tree give
        // 4.
        put("{TRAPS}", static_cast<float>(2 + SE::GetFireTrapExtraCharges(level) + skill), 0, false);
    }
    if (n == "Attack Speed Buff") {
        put("{ASPEED}", SE::GetAtkSpeedTotalPercent(level) * 100, 0, true);
        put("{ADUR}", SE::GetAtkSpeedTotalDuration(level), 1, false);
    }
    if (n == "Invulnerability") put("{DURATION}", SE::GetInvulnerabilityTotalDuration(level), 1, false);
    if (n == "Freezing Arrow Buff") {
        put("{DURATION}", SE::GetFreezingArrowBuffTotalDuration(level), 1, false);
        put("{AOE_RADIUS}", SE::GetFreezingArrowTotalAoeRadius(level), 2, false);
        put("{SLOW}", SE::GetFreezingArrowTotalSlowPercent(level) * 100, 0, true);
        put("{SLOW_DURATION}", SE::GetFreezingArrowSlowTotalDuration(level), 1, false);
    }
    if (n == "Boomerang") {
        // With a running manager its extra bounces are added to the base and level bonus; without
        // one GetTotalBounces is called with 0 extra.
        const int bounces = m ? spell.baseBounces + SE::GetBounceBonus(level) + m->GetTotalBoomerangExtraBounces()
                              : SE::GetTotalBounces(spell, level, 0);
        put("{BOUNCES}", static_cast<float>(bounces), 0, false);
    }
    if (n == "Meteor") put("{METEORS}", static_cast<float>(m ? m->GetTotalMeteorCount() : 3), 0, false);
    if (n == "Tornado") {
        std::optional<float> life;
        // The lifetime comes from the effect's template when hook and template both exist. If
        // there is no answer, 5 seconds stand in, and the level bonus is added either way.
        if (hooks.tornadoLifetime && spell.spellTemplate) life = hooks.tornadoLifetime(spell.spellTemplate.get());
        put("{DURATION}", life.value_or(5.0f) + SE::GetTornadoLifetimeBonus(level), 1, false);
    }
    // The tag is tested before the hook is asked, so a description without it skips the lookup.
    // The "s" is added outside the colour tag and keeps the label's own colour.
    if (n == "Froststrike" && d.find("{FREEZE}") != std::string::npos) {
        std::optional<float> freeze;
        if (hooks.froststrikeFreezeDuration && spell.spellTemplate)
            freeze = hooks.froststrikeFreezeDuration(spell.spellTemplate.get());
        ReplaceAll(d, "{FREEZE}", ColorizeNumber(freeze.value_or(1.0f) + SE::GetFroststrikeFreezeBonus(level), 1, false) + "s");
    }
    if (n == "Card Barrage") put("{CARDS}", static_cast<float>(SE::GetTotalCards(spell, level)), 0, false);
    if (n == "Bola Shot") put("{DURATION}", 1 + SE::GetBolaShotDurationBonus(level), 2, false);
    if (n == "Piercing Arrow") {
        // The ledger sum is limited to the EternalStats source and is combined with the level's
        // own penetration before scaling by 100.
        const float e = StatLedger::Game().Sum(Stat::PiercingArrowArmorPen, SourceKind::EternalStats);
        put("{ARMOR_PEN}", SE::ApplyPiercingArrowEternalArmorPenBonus(SE::GetPiercingArrowArmorPen(level), e) * 100, 0,
            false);
    }
    if (n == "Grenade") put("{0}", SE::GetGrenadeSizeBonus(level) * 100, 0, true);
    if (n == "Thorns") put("{STACKS}", static_cast<float>(SE::GetThornStacks(level)), 0, false);
    if (n == "Song of Sirens") {
        // The fixed 2 is the base duration; a level bonus of 0.5 gives 2.5.
        put("{DURATION}", 2 + SE::GetSirenDurBonus(level), 1, false);
        put("{SLOW}", SE::GetSirenSlowPercent(level) * 100, 0, true);
    }
}
