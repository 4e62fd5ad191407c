/*
 * Plays drawn-spell reveals against a fake host and checks the cards, sounds and count-ups that
 * come out. The test spells are made by a helper that also files an owned copy with the host, and
 * the reveal code asks the host for that copy when it fills a card. Cards land in the list of the
 * host's show, which also carries the skip flag that cuts a reveal short. Reveals are routines, so
 * a test either runs frames until one ends or skips first and expects it to end at once.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellButton.h"
#include "spells/SpellDrawReveals.h"
#include "spells/SpellDrawShow.h"
#include "spells/SpellTuning.h"
#include "support/EngineFixture.h"

namespace {

// Stands in for the reveal code's owner. It hands out real tuning and a real show, but merely
// counts or records bindings, sounds and count-ups, so a test can tell which path a reveal took.
class FakeHost : public SpellDrawReveals::Host {
public:
    SpellTuning tuning;
    SpellDrawShow show;
    std::map<const Spell*, SpellInstanceRef> copies;
    int bound = 0, countUps = 0;
    std::vector<std::array<bool, 3>> sounds;
    const SpellTuning& RevealTuning() const override { return tuning; }
    SpellDrawShow& Show() override { return show; }
    // Looks up by the spell's address, not its name, so two spells made with the same name stay
    // apart. A spell with no entry counts as not owned and gives null.
    SpellInstanceRef CopyOf(const Spell* spell) const override {
        auto at = copies.find(spell);
        return at == copies.end() ? nullptr : at->second;
    }
    void BindCard(SpellButton&) override { ++bound; }
    void PlayOneSoundFor(bool legendary, bool upgradable, bool isNew) override {
        sounds.push_back({legendary, upgradable, isNew});
    }
    // The routine returned here ends without waiting. The count shows that the reveal chose the
    // count-up, and the card's own animation is left out.
    engine::Routine CountUpReveal(engine::Ref<SpellButton>, SpellRef, SpellDrawReveals::Decision,
                                  SpellDrawReveals::Profile) override {
        ++countUps;
        return Nothing();
    }
    // The co_return is what makes this body a coroutine; without it the function would have no
    // routine to return.
    static engine::Routine Nothing() { co_return; }
};

class SpellDrawRevealsTest : public vtest::EngineTest {
protected:
    FakeHost host;
    engine::Component* runner = nullptr;
    engine::GameObject* card = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        runner = engine::GameObject::Create("Runner")->AddComponent<engine::RectTransform>();
        auto* list = engine::GameObject::Create("List")->AddComponent<engine::RectTransform>();
        card = engine::GameObject::CreateTemplate("DrawCard");
        card->AddComponent<engine::RectTransform>();
        auto* view = card->AddComponent<SpellButton>();
        view->upgradeFx = engine::GameObject::Create("UpgradeFx");
        // The effect hangs under the template, so each card copied from it gets an effect of its
        // own that can be on for one card and off for the next.
        view->upgradeFx->transform().SetParent(&card->transform(), false);
        host.show.SetObjects({nullptr, list, nullptr, card});
    }
    // Files an owned copy only when a level or some progress is given; with both at zero the spell
    // is unowned and isNew has no effect. The helper's name hides the type inside this class,
    // hence the leading :: below.
    SpellRef Spell(const char* name, SpellRarity rarity, int level = 0, int progress = 0, bool isNew = false) {
        auto s = std::make_shared<::Spell>();
        s->spellName = name;
        s->rarity = rarity;
        if (level > 0 || progress > 0) {
            // Progress comes before level in this constructor, the reverse of the helper's own
            // parameters. The 4 is the progress needed for an upgrade.
            auto copy = std::make_shared<SpellInstance>(s, progress, level, 4);
            copy->isNewlyAcquired = isNew;
            host.copies[s.get()] = copy;
        }
        return s;
    }
    // The limit of 600 frames turns a reveal that never finishes into a failed test instead of a
    // hang.
    void RunToEnd(engine::RoutineHandle handle) {
        for (int i = 0; i < 600 && handle.Running(); ++i) Frame();
        ASSERT_FALSE(handle.Running());
    }
};

TEST_F(SpellDrawRevealsTest, CardsShowTheCopyTheyDrewAndAnObjectWithoutACardViewIsReleased) {
    // Progress 4 of 4 makes this copy ready to upgrade, so its card shows the upgrade effect. The
    // Meteor after it has no copy and falls back to level 0 with the effect off.
    SpellDrawReveals::DisplaySpellInstantly(host, Spell("Grenade", SpellRarity::Common, 1, 4));  // upgradable
    SpellDrawReveals::DisplaySpellInstantly(host, Spell("Meteor", SpellRarity::Legendary));      // not owned
    std::vector<SpellButton*> cards = host.show.Cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(host.bound, 2);
    EXPECT_TRUE(cards[0]->isDrawCard);
    EXPECT_TRUE(cards[0]->upgradeFx->activeSelf());
    EXPECT_EQ(cards[0]->spellLevel, 1);
    EXPECT_FALSE(cards[1]->upgradeFx->activeSelf());
    EXPECT_EQ(cards[1]->spellLevel, 0);

    engine::GameObject* bare = engine::GameObject::Create("Bare");
    EXPECT_EQ(SpellDrawReveals::FillCard(host, bare, cards[0]->spell, std::nullopt), nullptr);
    EXPECT_FALSE(bare->activeSelf()) << "released at once";
}

TEST_F(SpellDrawRevealsTest, AnOrdinaryCardEntersWithItsSoundAndAMythicOneCountsUp) {
    RunToEnd(runner->StartRoutine(
        SpellDrawReveals::DisplayDrawnSpell(host, {Spell("Grenade", SpellRarity::Common, 1, 1, true), std::nullopt, false})));
    ASSERT_EQ(host.sounds.size(), 1u);
    EXPECT_EQ(host.sounds[0], (std::array<bool, 3>{false, false, true})) << "a new copy's sound";
    // Progress is just 1 of 4 here, so the upgrade sound comes from the last field, which marks
    // the card as an upgrade reward, and not from the copy.
    RunToEnd(runner->StartRoutine(
        SpellDrawReveals::DisplayDrawnSpell(host, {Spell("Fireball", SpellRarity::Rare, 1, 1), std::nullopt, true})));
    EXPECT_EQ(host.sounds.back(), (std::array<bool, 3>{false, true, false})) << "an upgrade reward's sound";

    RunToEnd(runner->StartRoutine(
        SpellDrawReveals::DisplayDrawnSpell(host, {Spell("Black Hole", SpellRarity::Mythic, 1, 1), std::nullopt, false})));
    EXPECT_EQ(host.countUps, 1);
    EXPECT_EQ(host.sounds.size(), 2u) << "the count-up plays its own sounds";
    EXPECT_EQ(host.show.Cards().size(), 3u);
}

TEST_F(SpellDrawRevealsTest, OnlyASkipCompletesARevealAndSkippedRewardsShowTheRestAtOnce) {
    SpellRef mythic = Spell("Black Hole", SpellRarity::Mythic, 1, 1);
    SpellDrawReveals::DisplaySpellInstantly(host, mythic);
    SpellButton* shown = host.show.Cards().front();
    // The same card and spell are tried before and after the skip, so the skip alone explains the
    // change. A null card is refused even when skipped.
    EXPECT_FALSE(SpellDrawReveals::TryForceComplete(host, shown, mythic.get()));
    host.show.Skip();
    EXPECT_FALSE(SpellDrawReveals::TryForceComplete(host, nullptr, mythic.get()));
    EXPECT_TRUE(SpellDrawReveals::TryForceComplete(host, shown, mythic.get()));
    EXPECT_EQ(shown->shownRarity, SpellRarity::Mythic) << "at its final look";

    // The skip from above is still set, and no frame runs before the checks, so the whole reveal
    // has to finish without waiting. The null reward in the middle is passed over, and the mythic
    // card shown earlier must be gone: two cards, not three.
    host.show.Begin(runner->StartRoutine(SpellDrawReveals::DisplayUpgradeAllRewards(
        host, {Spell("Grenade", SpellRarity::Common, 2, 0), nullptr, Spell("Meteor", SpellRarity::Legendary, 2, 0)})));
    EXPECT_EQ(host.show.Cards().size(), 2u) << "the list cleared, then both rewards at once";
    EXPECT_FALSE(host.show.Running());
    EXPECT_FALSE(host.show.Skipped()) << "the next draw starts unskipped";
    EXPECT_EQ(host.countUps, 0);
}

}  // namespace
