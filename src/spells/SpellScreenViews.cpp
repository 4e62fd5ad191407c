// The spell screen's views: the grid and its choice, the upgrade-all signal, the slot views.
#include "spells/SpellScreenViews.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellButton.h"
#include "spells/SpellInventory.h"
#include "spells/SpellUIManager.h"

namespace {

// Depth-first in child order: a child's whole subtree is searched before its next sibling, so a
// match deep under the first child wins over a direct match on the second. The starting transform
// itself is not tested.
engine::GameObject* FindDescendant(engine::Transform& t, std::string_view name) {
    for (int i = 0; i < t.childCount(); ++i) {
        engine::Transform* c = t.GetChild(i);
        if (c->gameObject()->name() == name) return c->gameObject();
        if (engine::GameObject* deeper = FindDescendant(*c, name)) return deeper;
    }
    return nullptr;
}

engine::GameObject* FindChild(engine::Transform& t, std::string_view name) {
    for (int i = 0; i < t.childCount(); ++i)
        if (t.GetChild(i)->gameObject()->name() == name) return t.GetChild(i)->gameObject();
    return nullptr;
}

}  // namespace

// --- the grid --------------------------------------------------------------------------------

void SpellScreenViews::SetGrid(engine::RectTransform* container, engine::GameObject* cardTemplate) {
    gridContainer_ = container;
    cardTemplate_ = cardTemplate;
}

engine::RectTransform* SpellScreenViews::GridContainer() const { return gridContainer_.get(); }
engine::GameObject* SpellScreenViews::CardTemplate() const { return cardTemplate_.get(); }
void SpellScreenViews::AddCard(SpellButton* card) { cards_.emplace_back(card); }

// --- the choice --------------------------------------------------------------------------------

bool SpellScreenViews::IsChosen(const Spell* spell) const {
    // A null spell is not the chosen one, even while nothing is chosen, so an empty card does not
    // light up after the choice is cleared.
    return spell && chosen_ && SpellInventory::SpellsMatch(chosen_.get(), spell);
}

bool SpellScreenViews::Choose(const SpellRef& spell) {
    // Two empty choices count as the same, so clearing a choice that is already clear returns
    // false. On a match the earlier reference is kept. ChoiceChanged is not raised here; the
    // caller acts on the result.
    const bool same = (!spell && !chosen_) || (spell && chosen_ && SpellInventory::SpellsMatch(spell.get(), chosen_.get()));
    if (!same) chosen_ = spell;
    return !same;
}

void SpellScreenViews::MarkChosenCards() const {
    for (const auto& b : cards_)
        if (b) b->SetSelected(IsChosen(b->spell.get()));
}

// --- upgrade-all and the detail panel ----------------------------------------------------------

void SpellScreenViews::SetUpgradeButton(engine::Button* button) { upgradeButton_ = button; }
engine::Button* SpellScreenViews::UpgradeButton() const { return upgradeButton_.get(); }

// The found signal is cached, but a miss is not, so each call searches again until the child
// exists. The longer name is tried at every depth before the shorter one, so a deep
// "UpgradeSignalSpellButton" beats a direct "UpgradeSignal". SetUpgradeButton leaves the cached
// signal alone; ForgetUpgradeSignal has to run before another button's signal is looked up.
engine::GameObject* SpellScreenViews::UpgradeSignal() {
    if (!upgradeSignal_)
        if (engine::Button* button = upgradeButton_.get()) {
            engine::Transform& t = button->transform();
            engine::GameObject* found = FindChild(t, "UpgradeSignalSpellButton");
            if (!found) found = FindDescendant(t, "UpgradeSignalSpellButton");
            if (!found) found = FindChild(t, "UpgradeSignal");
            if (!found) found = FindDescendant(t, "UpgradeSignal");
            if (found) upgradeSignal_ = found;
        }
    return upgradeSignal_.get();
}

void SpellScreenViews::ForgetUpgradeSignal() { upgradeSignal_.reset(); }
void SpellScreenViews::SetArmory(SpellArmoryManager* armory) { armory_ = armory; }
SpellArmoryManager* SpellScreenViews::Armory() const { return armory_.get(); }

// --- the slot views ----------------------------------------------------------------------------

void SpellScreenViews::SetSlotViews(const std::vector<SpellUIManager*>& views) {
    slotViews_.clear();
    for (SpellUIManager* v : views) slotViews_.emplace_back(v);
}

int SpellScreenViews::RequiredWorld(int slot) const {
    // int max keeps a slot outside the range shut under any "world reached" comparison.
    if (slot < 0 || slot >= SlotCount) return std::numeric_limits<int>::max();
    // The table is built by the first call with a slot in range and then kept. SetSlotViews does
    // not empty it, so the views and their world numbers must be in place before that call.
    if (requiredWorlds_.empty()) {
        requiredWorlds_.assign(DefaultRequiredWorlds.begin(), DefaultRequiredWorlds.end());
        for (const auto& view : slotViews_) {
            const SpellUIManager* v = view.get();
            if (!v || v->spellSlotIndex < 0 || v->spellSlotIndex >= SlotCount) continue;
            // A view overrides the default of the slot it names: a view for slot 2 with world 30
            // replaces 21, while a slot without a view keeps its default. Zero or negative worlds
            // become 1, and of two views for one slot the later wins.
            requiredWorlds_[static_cast<size_t>(v->spellSlotIndex)] = std::max(1, v->requiredWorldNumber);
        }
    }
    return requiredWorlds_[static_cast<size_t>(slot)];
}
