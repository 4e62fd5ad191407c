/*
 * Drives the spell detail panel, the spell cards and the card reveal, then checks the resulting
 * texts, colours and slots. The fixture builds five spells, a manager over them and a panel with
 * hand-made labels, and gives that panel to the manager's screen. Cards are cloned from one
 * template and point at the same manager and panel, so a tap shows its effect in either. Own makes
 * a spell owned for the manager, while a card's locked look follows the numbers passed to Card.
 * The reveal tests advance time through Tween::Update, which lets them sample a chosen moment.
 */
#include <gtest/gtest.h>

#include "state/SpellStats.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/CardReveal.h"
#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellButton.h"
#include "spells/SpellScreen.h"
#include "src/spells/SpellsTestSupport.h"

namespace {

using engine::Color;

// Compares alpha as well as the three colour channels. The default tolerance of 0.001 is smaller
// than one byte step (1/255, about 0.0039), so a colour one step off still fails.
bool Near(Color a, Color b, float eps = 1e-3f) {
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps &&
           std::abs(a.a - b.a) < eps;
}

engine::Label* MakeLabel(const char* name, engine::Transform* parent) {
    auto* go = engine::GameObject::Create(name, parent);
    go->AddComponent<engine::RectTransform>();
    return go->AddComponent<engine::Label>();
}

class SpellDetail : public spelltest::SpellsTest {
protected:
    void SetUp() override {
        SpellsTest::SetUp();
        catalogue = MakeCatalogue({{"Boomerang", SpellRarity::Common},
                                   {"Grenade", SpellRarity::Common},
                                   {"Thorns", SpellRarity::Common},
                                   {"Song of Sirens", SpellRarity::Epic},
                                   {"Black Hole", SpellRarity::Mythic}});
        // Index 2 is Thorns, so this depends on the order of the list above. Being no damage spell
        // is what makes the panel show "UTILITY" for it later.
        catalogue[2]->isDamageSpell = false;
        // One known colour for all five spells, which lets the progress bar test recognise the
        // rarity colour. The reveal test replaces it where it needs another.
        for (auto& s : catalogue) s->rarityColor = Color{0.2f, 0.7f, 0.3f, 1};
        m = MakeManager();
        auto* root = engine::GameObject::Create("Armory");
        root->AddComponent<engine::RectTransform>();
        panel = root->AddComponent<SpellArmoryManager>();
        auto* view = engine::GameObject::Create("SpellViewPanel", &root->transform());
        view->AddComponent<engine::RectTransform>();
        panel->armoryPanel = view;
        panel->spellNameText = MakeLabel("Name", &view->transform());
        panel->spellLevelText = MakeLabel("Level", &view->transform());
        panel->spellDamageText = MakeLabel("Damage", &view->transform());
        panel->spellDescriptionText = MakeLabel("Description", &view->transform());
        panel->spellUpgradeInfoText = MakeLabel("UpgradeInfo", &view->transform());
        panel->cooldownText = MakeLabel("Cooldown", &view->transform());
        panel->rarityText = MakeLabel("Rarity", &view->transform());
        engine::Button* equip = engine::GameObject::Create("Equip", &view->transform())->AddComponent<engine::Button>();
        // The button's caption is a child label, and EquipLabel reads it back through the panel's
        // GetButtonLabel.
        MakeLabel("Label", &equip->transform());
        panel->equipButton = equip;
        m->screen.SetArmory(panel);
        // The frame runs only after the labels, the button and the screen are wired, so anything
        // the panel does in it finds them set.
        Frame();
    }
    // Sets the level on the manager's copy of the spell. Tests about unowned spells must not call
    // this for the spell they look at.
    SpellInstanceRef Own(const char* name, int level = 1) {
        SpellInstanceRef s = Of(m, name);
        s->level = level;
        return s;
    }
    std::string EquipLabel() const { return panel->GetButtonLabel()->text(); }
    bool PanelOpen() const { return panel->armoryPanel->activeSelf(); }
    // A card made from the game's own template.
    SpellButton* Card(const char* name, int progress, int level, int maxProgress) {
        // Built on first use and kept for further cards of the same test. Each test gets a new
        // fixture object, so the pointer starts out null again.
        if (!cardTemplate) cardTemplate = SpellScreen::BuildCardTemplate("SpellCard", 158, 210);
        auto* parent = engine::GameObject::Create("Grid");
        parent->AddComponent<engine::RectTransform>();
        engine::GameObject* go = engine::Instantiate(cardTemplate, &parent->transform(), false);
        auto* card = go->GetComponent<SpellButton>();
        // Both links are set before Initialize and are needed by the tap tests, where
        // OnButtonClick has to reach this manager and this panel.
        card->spellManager = m;
        card->spellArmoryManager = panel;
        card->Initialize(m->GetSpellByName(name), progress, level, maxProgress, false);
        return card;
    }

    SpellManagerBody* m = nullptr;
    SpellArmoryManager* panel = nullptr;
    engine::GameObject* cardTemplate = nullptr;
};

// --- texts ---------------------------------------------------------------------------------

TEST_F(SpellDetail, UpgradeStepsAboveTheLevelAreGreyAndNumbersGreen) {
    // At level 7 the step for 5 is reached and stays plain, while 12 is still ahead and turns
    // grey. "\r\n" counts as one break and comes out as "\n", and the marker matches in either
    // case.
    EXPECT_EQ(panel->FormatUpgradeInfo("+1 @ Lvl 5\r\n+2 @ lvl 12", 7), "+1 @ Lvl 5\n<color=#8C8C8C>+2 @ lvl 12</color>");
    // "\r" and "\n" break too; empty lines are kept; an unreadable level stays plain.
    EXPECT_EQ(panel->FormatUpgradeInfo("a @Lvl9\r\rno marker\n+3 @ Lvl 99999999999", 1),
              "<color=#8C8C8C>a @Lvl9</color>\n\nno marker\n+3 @ Lvl 99999999999");
    // The tag is made from the field at call time, as upper-case hex without alpha, so a changed
    // colour shows in the next text.
    panel->lockedUpgradeInfoColor = Color::FromBytes(0x12, 0xAB, 0xFF);
    EXPECT_EQ(panel->FormatUpgradeInfo("x @ LVL 3", 2), "<color=#12ABFF>x @ LVL 3</color>");

    // The second argument is the number of decimals and the third adds the percent sign: 12.5 with
    // 1 gives "12.5%", 3 with 0 gives "3".
    EXPECT_EQ(SpellArmoryManager::ColorizeNumber(12.5f, 1, true), "<color=#00FF00>12.5%</color>");
    EXPECT_EQ(SpellArmoryManager::ColorizeNumber(3, 0, false), "<color=#00FF00>3</color>");

    const Spell& sirens = *m->GetSpellByName("Song of Sirens");
    // The slow steps up at levels 8 and 20, so both sides of each step are tried: 7 gives 0%, 8
    // and 19 give 20%, 20 gives 50%. The tag stands twice in the text to show that every
    // occurrence is replaced.
    for (auto [level, want] : {std::pair{7, "0%"}, {8, "20%"}, {19, "20%"}, {20, "50%"}}) {
        std::string d = "slow {SLOW}, again {SLOW}";
        SpellArmoryManager::ApplyDynamicTags(d, sirens, level);
        const std::string v = std::string("<color=#00FF00>") + want + "</color>";
        EXPECT_EQ(d, "slow " + v + ", again " + v) << level;
    }
    // Another spell's tag is left alone.
    std::string other = "{SLOW} {BOUNCES}";
    SpellArmoryManager::ApplyDynamicTags(other, *m->GetSpellByName("Grenade"), 5);
    EXPECT_EQ(other, "{SLOW} {BOUNCES}");
}

TEST_F(SpellDetail, AnUpgradeTextOfWhiteSpaceHidesTheLabel) {
    SpellRef boomerang = m->GetSpellByName("Boomerang");
    boomerang->upgradeInfo = "+2 bounces @ Lvl 3";
    panel->UpdateSpellArmoryPanel(boomerang, 0, 1);
    EXPECT_TRUE(panel->spellUpgradeInfoText->gameObject()->activeSelf());
    // The spell object is shared with the manager, so this edit reaches the panel at its next
    // update. White space alone counts as no text, and the whole label object is switched off
    // rather than left blank.
    boomerang->upgradeInfo = " \t\r\n ";
    panel->UpdateSpellArmoryPanel(boomerang, 0, 1);
    EXPECT_FALSE(panel->spellUpgradeInfoText->gameObject()->activeSelf());
    EXPECT_EQ(panel->BuildCombinedUpgradeInfo(boomerang.get(), 1), "");
}

// --- the panel -------------------------------------------------------------------------------

TEST_F(SpellDetail, AnUnownedSpellOpensAtLevelZeroWithAGreyEquipThatCannotBePressed) {
    SpellRef grenade = m->GetSpellByName("Grenade");
    // The last argument is the level. At 0 the panel still opens and shows the base damage; only
    // the button is blocked.
    panel->UpdateSpellArmoryPanel(grenade, 0, 0);
    EXPECT_TRUE(PanelOpen());
    EXPECT_EQ(panel->spellLevelText->text(), "Level 0");
    EXPECT_EQ(panel->spellDamageText->text(), "DMG: <color=#00FF00>90.0%</color>");
    EXPECT_EQ(EquipLabel(), "Equip");
    EXPECT_FALSE(panel->equipButton->interactable);
    EXPECT_TRUE(Near(panel->equipButton->colors.normalColor, Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(panel->spellNameText->text(), "Grenade");
    EXPECT_TRUE(Near(panel->spellNameText->color, Color::FromBytes(192, 192, 192)));
    EXPECT_EQ(panel->cooldownText->text(), "10.0s");

    // A global bonus scales the damage; a level adds its step.
    SpellStats::ApplySpellCardStats(1, 50, 0, 0, "", 0, {});  // a card's global bonus
    Own("Grenade", 3);
    panel->UpdateSpellArmoryPanel(grenade, 0, 3);
    // Level 3 and the bonus of 50 together double the 90.0% that level 0 showed.
    EXPECT_EQ(panel->spellDamageText->text(), "DMG: <color=#00FF00>180.0%</color>");
    EXPECT_TRUE(panel->equipButton->interactable);
    EXPECT_TRUE(Near(panel->equipButton->colors.normalColor, panel->enabledColor));
}

TEST_F(SpellDetail, AUtilitySpellEquipsIntoTheFirstFreeSlotAndClosesThenUnequips) {
    spelltest::FakeRunView run(2);  // slots 0 and 1 open
    // Takes slot 0, which makes slot 1 the first free one for Thorns.
    m->EquipSpell(Own("Boomerang"), 0);
    SpellRef thorns = m->GetSpellByName("Thorns");
    Own("Thorns");
    panel->UpdateSpellArmoryPanel(thorns, 0, 1);
    EXPECT_EQ(panel->spellDamageText->text(), "UTILITY");
    // The same call equips or unequips, depending on whether the selected spell already sits in a
    // slot.
    panel->EquipSelectedSpell();
    EXPECT_EQ(m->GetEquippedSlotIndex(thorns.get()), 1);
    EXPECT_FALSE(PanelOpen());
    EXPECT_EQ(panel->selectedSpell, nullptr);

    // Equipping cleared selectedSpell, so the panel has to be filled again before the next press
    // has a spell to act on.
    panel->UpdateSpellArmoryPanel(thorns, 0, 1);
    EXPECT_EQ(EquipLabel(), "Unequip");
    panel->EquipSelectedSpell();
    EXPECT_EQ(m->GetEquippedSlotIndex(thorns.get()), -1);
    EXPECT_FALSE(PanelOpen());
}

TEST_F(SpellDetail, WithEveryOpenSlotFullTheFirstPressAbortsTheSecond) {
    spelltest::FakeRunView run(1);  // one open slot
    m->EquipSpell(Own("Boomerang"), 0);
    SpellRef grenade = m->GetSpellByName("Grenade");
    Own("Grenade");
    panel->UpdateSpellArmoryPanel(grenade, 0, 1);
    // With no free slot nothing is equipped. The manager starts waiting for a slot to be chosen,
    // the panel stays open, and the button now cancels that wait.
    panel->EquipSelectedSpell();
    EXPECT_EQ(EquipLabel(), "Abort");
    EXPECT_TRUE(PanelOpen());
    EXPECT_TRUE(m->IsSelectingSlot());
    panel->EquipSelectedSpell();
    EXPECT_FALSE(m->IsSelectingSlot());
    EXPECT_FALSE(PanelOpen());
    EXPECT_EQ(EquipLabel(), "Equip");
    EXPECT_EQ(m->GetEquippedSlotIndex(grenade.get()), -1);
}

// --- the card ----------------------------------------------------------------------------------

TEST_F(SpellDetail, AnUnownedCardIsGreyLockedAndNeverGlows) {
    // Black Hole is Mythic and would glow if owned, so a dark card here can only come from the
    // lock.
    SpellButton* card = Card("Black Hole", 0, 0, 4);
    EXPECT_TRUE(Near(card->iconImage->color, card->lockedIconColor));
    EXPECT_EQ(card->levelText->text(), "Lvl 0");
    EXPECT_TRUE(Near(card->selectionBackground->color, card->lockedColor));
    card->SetSelected(true);
    EXPECT_TRUE(Near(card->selectionBackground->color, card->lockedSelectedColor));
    EXPECT_FALSE(card->glowImage->enabled()) << "a Mythic not owned";
    EXPECT_FALSE(card->ShouldShowGlow());

    // The manager's state is the same as for the first card and Own was not called. Only the
    // progress and level differ, which shows that the card unlocks by the numbers given to
    // Initialize.
    SpellButton* owned = Card("Black Hole", 1, 1, 4);
    EXPECT_TRUE(owned->glowImage->enabled());
    EXPECT_TRUE(Near(owned->iconImage->color, owned->unlockedIconColor));
    EXPECT_TRUE(Near(owned->selectionBackground->color, owned->normalColor));
    SpellButton* rare = Card("Song of Sirens", 1, 1, 4);
    EXPECT_FALSE(rare->glowImage->enabled()) << "below the glow rarity";
}

TEST_F(SpellDetail, ProgressAboveTheMaximumFillsTheBarInTheRarityColour) {
    // The text keeps the true 5/4 while the bar stops at full. The fill takes the rarity colour
    // here, and 3/4 below returns it to the default.
    SpellButton* card = Card("Grenade", 5, 2, 4);
    EXPECT_EQ(card->progressText->text(), "5/4");
    EXPECT_FLOAT_EQ(card->progressSlider->normalizedValue(), 1.0f);
    EXPECT_TRUE(Near(card->progressFillImage->color, card->spell->rarityColor));
    // The arguments are progress and level; the maximum of 4 stays as Initialize set it.
    card->UpdateProgress(3, 2);
    EXPECT_EQ(card->progressText->text(), "3/4");
    EXPECT_TRUE(Near(card->progressFillImage->color, card->defaultProgressColor));
    // A maximum below one still gives the bar a range.
    card->UpdateProgressUI(0, 1, 0);
    EXPECT_FLOAT_EQ(card->progressSlider->maxValue, 1.0f);
}

TEST_F(SpellDetail, TheBadgeReadsNewOrACount) {
    SpellButton* card = Card("Grenade", 1, 1, 4);
    struct Case {
        int count;
        bool isNew;
        bool shown;
        const char* text;
    };
    // A single copy that is not new has no badge. When both apply, "NEW" wins over the count, as
    // with 5 copies here.
    for (const Case& c : {Case{1, false, false, ""}, Case{2, false, true, "x2"}, Case{5, true, true, "NEW"}}) {
        card->SetNewOrCount(c.count, c.isNew);
        EXPECT_EQ(card->newIndicatorObject->activeSelf(), c.shown) << c.count;
        if (c.shown) {
            EXPECT_EQ(card->newIndicatorObject->GetComponentInChildren<engine::Label>(true)->text(), c.text);
        }
    }
}

TEST_F(SpellDetail, TapsWhileAnEmptySlotWaitsForASpell) {
    spelltest::FakeRunView run(2);
    m->EquipSpell(Own("Boomerang"), 0);
    Own("Grenade");
    SpellButton* equipped = Card("Boomerang", 1, 1, 4);
    SpellButton* free = Card("Grenade", 1, 1, 4);
    SpellButton* unowned = Card("Thorns", 0, 0, 4);

    // An unowned card opens the panel; the wait goes on.
    m->BeginSpellSelectionForSlot(1);
    // Boomerang fills slot 0, so the wait is for slot 1. Thorns is unowned and cannot fill it, so
    // the tap only shows its details.
    unowned->OnButtonClick();
    EXPECT_TRUE(m->IsSelectingSpellForSlot());
    EXPECT_TRUE(PanelOpen());
    EXPECT_EQ(panel->selectedSpell, unowned->spell);

    // An equipped one ends the wait and moves the focus to its slot.
    equipped->OnButtonClick();
    EXPECT_FALSE(m->IsSelectingSpellForSlot());
    EXPECT_EQ(m->GetFocusedArmorySlotIndex(), 0);
    EXPECT_EQ(panel->selectedSpell, equipped->spell);

    // An owned, unequipped one goes into the waiting slot and the panel closes.
    m->BeginSpellSelectionForSlot(1);
    // The wait is begun a second time above because the tap on the equipped card ended the first
    // one. Without it this tap would have no slot to fill.
    free->OnButtonClick();
    EXPECT_EQ(m->GetEquippedSlotIndex(free->spell.get()), 1);
    EXPECT_FALSE(m->IsSelectingSpellForSlot());
    EXPECT_FALSE(PanelOpen());
}

TEST_F(SpellDetail, ASecondTapOnTheSelectedCardClosesThePanel) {
    Own("Grenade");
    SpellButton* card = Card("Grenade", 1, 1, 4);
    m->screen.AddCard(card);
    card->OnButtonClick();
    EXPECT_TRUE(PanelOpen());
    EXPECT_TRUE(card->IsSelected());
    // Closing by a second tap also clears the card's mark and the manager's selected spell, so the
    // three stay in agreement.
    card->OnButtonClick();
    EXPECT_FALSE(PanelOpen());
    EXPECT_FALSE(card->IsSelected());
    EXPECT_EQ(m->GetSelectedSpell(), nullptr);
}

// --- the reveal ----------------------------------------------------------------------------------

TEST_F(SpellDetail, AStepTakesTheSpellsOwnColourAtItsRarityElseTheTable) {
    SpellButton* card = Card("Black Hole", 1, 1, 4);
    card->spell->rarityColor = Color{0.1f, 0.2f, 0.9f, 1};
    card->Initialize(card->spell, 1, 1, 4, false);
    // The card's spell is Mythic, so that step uses the spell's own colour. Legendary is another
    // rarity and comes from the table, and the value 9 has no entry there and falls back to the
    // base colour.
    EXPECT_TRUE(Near(card->ResolveStepColor(SpellRarity::Mythic), card->spell->rarityColor));
    EXPECT_TRUE(Near(card->ResolveStepColor(SpellRarity::Legendary), Color::FromBytes(255, 162, 64)));
    EXPECT_TRUE(Near(card->ResolveStepColor(static_cast<SpellRarity>(9)), card->reveal->baseRarityColor));

    // Hidden: the frame at 0.34 of the colour's alpha, never below 0.05.
    card->ApplyRarityStepVisual(SpellRarity::Mythic, true);
    EXPECT_FLOAT_EQ(card->rarityColorImage->color.a, 0.34f);
    EXPECT_TRUE(Near(card->iconImage->color, card->reveal->tuning.revealSilhouetteColor));
    EXPECT_NEAR(card->glowImage->transform().localScale().x, card->reveal->baseGlowScale.x * 0.94f, 1e-4f);
    // The new alpha is picked up without another Initialize. Hidden, 0.1 * 0.34 = 0.034 is raised
    // to the floor of 0.05; shown, the alpha stays at 0.1.
    card->spell->rarityColor.a = 0.1f;
    card->ApplyRarityStepVisual(SpellRarity::Mythic, true);
    EXPECT_FLOAT_EQ(card->rarityColorImage->color.a, 0.05f);
    card->ApplyRarityStepVisual(SpellRarity::Mythic, false);
    EXPECT_FLOAT_EQ(card->rarityColorImage->color.a, 0.1f);
}

TEST_F(SpellDetail, ShakesAlternateSidesAndAccentsAndTheFinishKeepTheirLengths) {
    SpellButton* card = Card("Black Hole", 1, 1, 4);
    engine::RectTransform* root = card->reveal->rootRect.get();
    // Stops the test on null, since the next line reads through the pointer.
    ASSERT_NE(root, nullptr);
    const float rest = root->anchoredPosition.x;
    float sides[2];
    for (float& side : sides) {
        const float d = card->PlayStepShake(false);
        EXPECT_FLOAT_EQ(d, 0.12f);
        // Samples the shake 24% of the way through, 0.0288 s of its 0.12 s, when the card is well
        // off to one side.
        engine::Tween::Update(0.24f * d, 0.24f * d);
        side = root->anchoredPosition.x - rest;
        // A full second runs far past the end of the shake, so the next one starts from rest and
        // its offset can be measured against the same `rest`.
        engine::Tween::Update(1, 1);
        EXPECT_NEAR(root->anchoredPosition.x, rest, 1e-3f);
    }
    EXPECT_GT(sides[0], 5);
    EXPECT_LT(sides[1], -5);

    // A strong accent: 0.17 s, the frame whitened by 0.6 a third of the way in.
    const Color c = card->ResolveStepColor(SpellRarity::Legendary);
    card->PlayStepAccent(SpellRarity::Legendary, true);
    engine::Tween::Update(0.32f * 0.17f, 0.32f * 0.17f);
    EXPECT_TRUE(Near(card->rarityColorImage->color, CardReveal::Whiten(c, 0.6f), 2e-3f));
    // Brings the total to 0.169 s, just short of the 0.17 s length, and the 0.002 s after it goes
    // past the end. The second argument is 0, so the accent must advance on the first one alone.
    engine::Tween::Update(0.68f * 0.17f - 0.001f, 0);
    EXPECT_TRUE(engine::Tween::IsTweening(card->rarityColorImage.get()));
    engine::Tween::Update(0.002f, 0);
    EXPECT_FALSE(engine::Tween::IsTweening(card->rarityColorImage.get()));
    EXPECT_TRUE(Near(card->rarityColorImage->color, c));

    // The finish runs at least 0.05 s and ends at the resting look.
    card->FinishReveal(0.01f, 0.14f);
    // A length of 0.01 s would be over by now. Still running at 0.045 s and done at 0.055 s, the
    // finish is pinned to its 0.05 s minimum.
    engine::Tween::Update(0.045f, 0.045f);
    EXPECT_TRUE(engine::Tween::IsTweening(card->rarityColorImage.get()));
    engine::Tween::Update(0.01f, 0.01f);
    EXPECT_FALSE(engine::Tween::IsTweening(card->rarityColorImage.get()));
    EXPECT_FALSE(engine::Tween::IsTweening(root));
    EXPECT_TRUE(Near(card->rarityColorImage->color, card->reveal->baseRarityColor));
    EXPECT_TRUE(Near(card->iconImage->color, card->reveal->baseIconColor));
    EXPECT_NEAR(card->iconImage->transform().localScale().x, card->reveal->baseIconScale.x, 1e-3f);
}

TEST_F(SpellDetail, AHiddenPulseBeatsTheGlowAndTheIconBackToTheSilhouette) {
    SpellButton* card = Card("Black Hole", 1, 1, 4);
    card->BeginHiddenReveal();
    EXPECT_TRUE(card->hiddenSilhouette);
    const engine::Vector3 base = card->reveal->baseGlowScale;
    // The pulse peaks halfway: 1.2 times the base scale at 0.2 s, then back at 0.4 s. It settles
    // on the full base scale, not on the 0.94 that a hidden step visual sets.
    card->PulseHiddenReveal(1.2f, 0.4f);
    engine::Tween::Update(0.2f, 0.2f);
    EXPECT_NEAR(card->glowImage->transform().localScale().x, base.x * 1.2f, 1e-3f);
    engine::Tween::Update(0.2f, 0.2f);
    EXPECT_NEAR(card->glowImage->transform().localScale().x, base.x, 1e-3f);
    // The icon must end as a silhouette again, or the pulse would give the card away before its
    // reveal.
    EXPECT_TRUE(Near(card->iconImage->color, card->reveal->tuning.revealSilhouetteColor, 2e-3f));
    // No pulse at all without a length.
    card->PulseHiddenReveal(1.2f, 0);
    // The earlier pulse has already run its 0.4 s, so a tween found here could only come from the
    // call with zero length.
    EXPECT_FALSE(engine::Tween::IsTweening(card->glowImage->gameObject()));
}

}  // namespace
