// The first-loop walk-throughs in the game scene: a drawn bow is upgraded, selected and
// equipped before its milestone pays; the spell draw leads to equipping "Boomerang"; the
// soul-card intro (through a stand-in screen) leads to one free level-up; the pet step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/boot/LoadingScreen.h"
#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/CharacterDialoguePanel.h"
#include "app/ui/GuidePointer.h"
#include "app/ui/GuidePointerPriorityGate.h"
#include "armory/ArmoryManager.h"
#include "armory/BowManager.h"
#include "armory/ItemButton.h"
#include "armory/PlayerStats.h"
#include "rewards/MilestoneManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTestDriver.h"
#include "engine/render/WindowHost.h"
#include "run/EnemySpawnerBody.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellButton.h"
#include "spells/SpellManagerBody.h"
#include "src/combat/QuietGameScene.h"
#include "src/rewards/FakeSoulScreen.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using T = MilestoneType;

// Runs the real game scene with onboarding still ahead of the player. Tests bring the manager to a
// milestone with JumpTo, open panels with Open, and read what the hand points at from
// PointerParent, since the hand is parented to its target.
class MilestoneOnboardingScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        engine::PrefStore::SetDefault(nullptr);
        // Fixed before the scene is built, because the layout, the title overlap test and the
        // screenshot names all depend on this size.
        engine::Screen::SetSize(720, 1280);
        // Must be set before the base SetUp builds the scene, or the scene would not start as a
        // new player's.
        pastOnboarding = false;
        QuietGameScene::SetUp();
        // The loading screen would otherwise lie over the panels these tests open and click.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        Frames(5);
        m = MilestoneManagerBody::Running();
        bar = ButtonHighlightManager::Instance;
        ASSERT_TRUE(m && bar);
        // The scene's own hooks stay in force here; a test replaces single ones, and TearDown puts
        // the whole set back.
        saved_ = MilestoneManager::GetHooks();
    }
    void TearDown() override {
        MilestoneManagerBody::ReplaceHooks(saved_);
        QuietGameScene::TearDown();
    }
    // Claims the intro up to the first milestone of this type and makes it current.
    int JumpTo(T type) {
        // Stays at -1 when the intro has no milestone of this type; the search ends at the first
        // match.
        int index = -1;
        for (int i = 0; i < m->track.IntroCount() && index < 0; ++i)
            if (m->track.Milestones()[static_cast<size_t>(i)].type == type) index = i;
        // The flags are written directly, so no reward is paid and no equip lock gets in the way.
        // Nothing is ever unmarked, so a second jump within a test has to go forward.
        for (int i = 0; i < index; ++i) {
            m->track.StateForTests(i).isClaimed = true;
            m->track.StateForTests(i).timesClaimed = 1;
        }
        // The current milestone is worked out from the claimed flags, so it has to be refreshed
        // after they change.
        m->RefreshCurrentMilestone(false);
        EXPECT_EQ(m->track.CurrentIndex(), index);
        return index;
    }
    void Open(int toggle) {
        bar->OnMainToggleClicked(toggle);
        // Gives the panel time to finish opening before it is checked.
        Frames(40);
        ASSERT_TRUE(bar->IsMainPanelOpen(toggle)) << toggle;
    }
    engine::Transform* PointerParent() {
        // Updates the hand at once instead of waiting for a frame, so the answer fits the state
        // just arranged. This also has effects: an update can mark a walk-through step as done.
        // The result is null when no hand is shown.
        m->UpdateGuidePointer(false);
        GameObject* p = m->pointer.Shown();
        return p ? p->transform().parent() : nullptr;
    }
    // Null in gives null out, so a screen part that is absent can be compared without being
    // dereferenced.
    static engine::Transform* Of(const engine::Component* c) { return c ? &c->gameObject()->transform() : nullptr; }

    MilestoneManagerBody* m = nullptr;
    ButtonHighlightManager* bar = nullptr;
    MilestoneManagerBody::Hooks saved_;
};

TEST_F(MilestoneOnboardingScene, ADrawnBowIsUpgradedSelectedAndEquippedBeforeItsClaimPays) {
    const int index = JumpTo(T::SpawnBow);
    BowManager* bows = BowManager::Instance;
    ArmoryManager* armory = ArmoryManager::Instance;
    ASSERT_TRUE(bows && armory && PlayerStats::Instance);
    // The draw: one better bow than the standard one.
    std::shared_ptr<const Bow> drawn;
    for (const auto& b : bows->allItems)
        if (b && b->bowName != MilestoneOnboarding::StandardBowName) drawn = b;
    ASSERT_TRUE(drawn);
    // Enough copies to level it once: upgrade-all has work to do.
    for (int i = 0; i < bows->baseMaxProgress; ++i) bows->AddBowToInventory(drawn);
    // The list is rebuilt after the copies are added, so that it has a tile for the drawn bow when
    // the hand needs one.
    bows->PopulateBowList();
    m->NotifyBowSpawned(1);
    ASSERT_TRUE(m->track.StateForTests(index).isCompleted);
    // The first of two identical presses. This one is refused because the bow is not equipped; the
    // one at the end of the test is paid.
    m->OnClaimButtonPressed();
    EXPECT_FALSE(m->track.StateForTests(index).isClaimed) << "held until the bow is equipped";

    EXPECT_EQ(PointerParent(), &bar->GetMainToggleRectTransform(2)->transform()) << "the armory toggle";
    Open(2);
    // The armor list is opened on purpose, so that the hand first has to lead to the button for
    // the bow list.
    armory->ShowArmorsUI();
    Frames(30);
    EXPECT_EQ(PointerParent(), Of(armory->showBowsButton.get())) << "the bow list is not the one shown";
    armory->ShowBowsUI();
    Frames(30);

    // The upgrade-all step: pointed at while it can level something, done by one press.
    engine::Button* upgradeAll = armory->bowUpgradeAllButton.get();
    ASSERT_TRUE(upgradeAll);
    // A precondition for the step: the copies added above make the button live, and a grey one
    // would be skipped without a hand.
    ASSERT_TRUE(upgradeAll->IsInteractable());
    EXPECT_EQ(PointerParent(), Of(upgradeAll));
    // Raises the click event directly, so this covers what the press does and not whether the
    // button can be reached on screen.
    upgradeAll->onClick.Raise();
    Frames(2);
    EXPECT_TRUE(m->onboarding.UpgradeAllStepDone(T::SpawnBow));

    ItemButton<BowTraits>* tile = nullptr;
    // Matched by the shared item itself and not by name, the same identity that PendingBow is
    // compared with below.
    for (const auto& b : bows->Buttons())
        if (b && b->item == drawn) tile = b.get();
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tile->IsPingVisible()) << "the new bow beats the standard one ";
    EXPECT_EQ(PointerParent(), Of(tile));
    EXPECT_EQ(m->onboarding.PendingBow(), drawn);
    // Selecting the tile fills the bow card, so the next place for the hand is that card's equip
    // button. TryEquipSelectedBow relies on this selection too.
    tile->SelectAndPreview(false);
    Frames(2);
    EXPECT_EQ(PointerParent(), Of(armory->bowCard.equipButton.get()));
    ASSERT_TRUE(armory->TryEquipSelectedBow());
    // The equip is noticed by a check that runs each frame, so the flag can be read only after a
    // frame has passed.
    Frames(2);
    EXPECT_TRUE(m->onboarding.FirstEquipDone(T::SpawnBow));
    // The flag is also in the save; with a default of 0, a key that was never written fails here.
    EXPECT_EQ(MyGame::PPAdapter::GetInt("MilestoneManager_v3_FirstEquipBowDone", 0), 1);
    m->OnClaimButtonPressed();
    EXPECT_TRUE(m->track.StateForTests(index).isClaimed);
}

TEST_F(MilestoneOnboardingScene, AGreyUpgradeAllIsSkippedAndABowEquippedEarlyEndsTheStepAtOnce) {
    const int index = JumpTo(T::SpawnBow);
    BowManager* bows = BowManager::Instance;
    ArmoryManager* armory = ArmoryManager::Instance;
    std::shared_ptr<const Bow> drawn;
    for (const auto& b : bows->allItems)
        if (b && b->bowName != MilestoneOnboarding::StandardBowName) drawn = b;
    ASSERT_TRUE(drawn);
    bows->AddBowToInventory(drawn);
    bows->PopulateBowList();
    m->NotifyBowSpawned(1);
    Open(2);
    armory->ShowBowsUI();
    Frames(30);
    // Greyed by hand, so the result does not depend on whether the single copy could be upgraded.
    armory->bowUpgradeAllButton->interactable = false;
    // This call has to come before the next check: updating the hand is what finds the button grey
    // and marks the step as done.
    engine::Transform* at = PointerParent();
    EXPECT_TRUE(m->onboarding.UpgradeAllStepDone(T::SpawnBow));
    EXPECT_NE(at, Of(armory->bowUpgradeAllButton.get()));

    // Equipped another way (a double tap): the per-frame check ends the step, no equip hand.
    PlayerStats::Instance->EquipBow(drawn);
    Frames(2);
    EXPECT_TRUE(m->onboarding.FirstEquipDone(T::SpawnBow));
    // The bow that was waiting to be equipped is dropped along with the step, so no later update
    // can lead to it.
    EXPECT_FALSE(m->onboarding.PendingBow());
    // The claim lock follows the first-equip flag, so ending the step early also frees the claim.
    EXPECT_TRUE(m->IsClaimAllowedByFirstEquipLock(index));
}

TEST_F(MilestoneOnboardingScene, TheSpellStepEndsWhenBoomerangIsEquipped) {
    const int index = JumpTo(T::SpawnSpell);
    SpellManagerBody* spells = SpellManagerBody::Running();
    ASSERT_TRUE(spells);
    const SpellRef boomerang = spells->GetSpellByName(MilestoneOnboarding::FirstEquipSpellName);
    ASSERT_TRUE(boomerang);
    m->NotifySpellSpawned(1);
    ASSERT_TRUE(m->track.StateForTests(index).isCompleted);
    // Completing the milestone does not open the claim; the lock stays shut until Boomerang is
    // equipped.
    EXPECT_FALSE(m->IsClaimAllowedByFirstEquipLock(index));
    EXPECT_EQ(PointerParent(), &bar->GetMainToggleRectTransform(1)->transform()) << "the spell toggle";
    // The notification above only counted a draw; the spell itself has to be put in the inventory
    // before there is an entry to point at.
    spells->AddSpellToInventory(boomerang);
    Open(1);
    if (engine::Button* upgrade = spells->UpgradeButton()) upgrade->interactable = false;
    SpellButton* entry = nullptr;
    // Inactive entries are passed over, because the hand is expected on the one the player can
    // see.
    for (const auto& b : spells->InventoryButtons())
        if (b && b->spell == boomerang && b->gameObject()->activeInHierarchy()) entry = b.get();
    ASSERT_TRUE(entry);
    // Comes before the check of the skipped step, since this update is what records the skip.
    EXPECT_EQ(PointerParent(), Of(entry));
    EXPECT_TRUE(m->onboarding.UpgradeAllStepDone(T::SpawnSpell)) << "a grey upgrade button is skipped";
    ASSERT_TRUE(spells->TryEquipSpellToFirstAvailableSlot(boomerang.get()));
    Frames(2);
    EXPECT_TRUE(m->onboarding.FirstEquipDone(T::SpawnSpell));
    EXPECT_TRUE(m->IsClaimAllowedByFirstEquipLock(index));
}

using milestonetest::FakeSoulScreen;

TEST_F(MilestoneOnboardingScene, TheSoulCardIntroWalksFromTheFirstCardToOneLevelUp) {
    // Looked up before anything is claimed, and used further down to finish this milestone by
    // hand.
    const int three = m->track.GetIntroSpawnThreeCardsIndex();
    ASSERT_GE(three, 0);
    JumpTo(T::ReleaseSouls);
    // The three-card dialogue opened with its milestone; the player reads it and draws.
    Frames(20);
    ASSERT_TRUE(CharacterDialoguePanel::IsOpen());
    // Stands for the player's tap that closes the dialogue; the frames on either side let it open
    // and then close.
    CharacterDialoguePanel::EnsureInstance()->HandleDismissPressed();
    Frames(20);
    ASSERT_FALSE(CharacterDialoguePanel::IsOpen());
    // The claim is written straight into the state. The refresh after it makes the manager see
    // that the three-card milestone is behind and start the soul-card intro.
    m->track.StateForTests(three).isClaimed = true;
    m->track.StateForTests(three).timesClaimed = 1;
    m->RefreshCurrentMilestone(false);
    ASSERT_TRUE(m->IsSoulEquipUpgradeIntroActive());
    Open(3);
    FakeSoulScreen screen(&bar->MainPanelContent(3)->transform());
    MilestoneManager::SetHook(&MilestoneManager::Hooks::soulCardScreen, [&]() -> MilestoneSoulCardScreenView* { return &screen; });

    EXPECT_EQ(PointerParent(), &screen.card->transform()) << "no card equipped: the first card";
    screen.selected = screen.viewOpen = true;
    EXPECT_EQ(PointerParent(), Of(screen.equip)) << "its view open: equip";
    screen.viewOpen = screen.selected = false;
    screen.occupied[1] = true;
    // The guide remembers which slot was filled, here 1, and saves it. The default of -9 below is
    // no slot, so a key that was not written cannot pass.
    m->NotifySoulCardEquippedSlot(1);
    EXPECT_EQ(m->onboarding.SoulGuideSlot(), 1);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("MilestoneManager_v3_SoulGuideLastEquippedSlot", -9), 1);
    EXPECT_EQ(PointerParent(), &screen.slots[1]->transform()) << "equipped: the slot";
    screen.selected = screen.viewOpen = true;
    // The same slot as the one remembered, which is what turns the open card view from equipping
    // to upgrading.
    screen.selectedSlot = 1;
    EXPECT_EQ(PointerParent(), Of(screen.upgrade)) << "the equipped card's view: upgrade";
    screen.upgradeMode = true;
    EXPECT_EQ(PointerParent(), Of(screen.lvlUp)) << "upgrade mode: Lvl Up";
    // One applied upgrade ends the guide for good: the done flag is set and the intro stops being
    // active.
    m->NotifySoulCardUpgradeApplied();
    EXPECT_TRUE(m->onboarding.SoulUpgradeGuideDone());
    EXPECT_FALSE(m->IsSoulEquipUpgradeIntroActive()) << "the free level-up is spent";
    m->UpdateGuidePointer(false);
    GameObject* p = m->pointer.Shown();
    // Where the hand goes next depends on the following milestone, so the test asks only that it
    // has left the level-up button.
    EXPECT_TRUE(!p || p->transform().parent() != Of(screen.lvlUp));
}

// The pet screen's stand-in: the detail view opens over the list.
class FakePetScreen final : public MilestonePetScreenView {
public:
    // The parts are real scene nodes under the given parent, so the hand can be parented to them;
    // the plain pointers here do not own them.
    explicit FakePetScreen(engine::Transform* parent) {
        equip = engine::UiFactory::CreateNode("PetEquip", parent)->gameObject()->AddComponent<engine::Button>();
        card = engine::UiFactory::CreateNode("PetCard", parent);
    }
    bool IsScreenActive() const override { return true; }
    // The one state that changes: false leads the hand to the pet's card, true to the equip
    // button.
    bool IsDetailVisible() const override { return detail; }
    engine::Button* EquipButton() const override { return equip; }
    RectTransform* FirstOwnedPetCard() const override { return card; }
    engine::Button* equip;
    RectTransform* card;
    bool detail = false;
};

TEST_F(MilestoneOnboardingScene, ThePetStepLeadsToTheSummonScreenThePetAndItsEquipButton) {
    // A pet milestone current in the first loop (pet summoning open).
    MilestoneDefinition pet;
    pet.type = T::SpawnPet;
    pet.targetValue = 1;
    m->track.AddForTests(pet);
    // The added milestone sits at the end of the list, so its index is the size less one.
    m->track.MakeCurrent(static_cast<int>(m->track.Milestones().size()) - 1);
    // A loop milestone: its hand shows only with the first-loop-only switch off.
    MilestoneTuning tuning = m->Tuning();
    tuning.guidePointersOnlyFirstLoop = false;
    m->SetTuning(tuning);
    bool equipped = false;
    // The hook reads the variable by reference, so setting it to true later is enough to play the
    // equip.
    MilestoneManager::SetHook(&MilestoneManager::Hooks::isPetEquipped, [&] { return equipped; });
    EXPECT_EQ(PointerParent(), &bar->GetMainToggleRectTransform(5)->transform()) << "no completion needed";
    Open(5);
    FakePetScreen screen(&bar->MainPanelContent(5)->transform());
    MilestoneManager::SetHook(&MilestoneManager::Hooks::petScreen, [&]() -> MilestonePetScreenView* { return &screen; });
    EXPECT_EQ(PointerParent(), &screen.card->transform());
    screen.detail = true;
    EXPECT_EQ(PointerParent(), Of(screen.equip));
    equipped = true;
    // Nobody tells the manager about the pet; its check each frame asks the hook and ends the
    // step.
    Frames(2);
    EXPECT_TRUE(m->onboarding.FirstEquipDone(T::SpawnPet));
}

// The hand points at its button from beside it: the title the player reads stays clear.
TEST_F(MilestoneOnboardingScene, TheHandLeavesTheTitleOfWhatItPointsAtReadable) {
    // `readable`: whose labels stay readable, what the hand points at unless told.
    auto handClearOfTitle = [&](const char* step, engine::Transform* readable = nullptr) {
        // The call also updates the hand, so it must come before the hand's rectangle is read.
        engine::Transform* parent = PointerParent();
        ASSERT_NE(parent, nullptr) << step;
        // Swapped only after the hand is known to stand somewhere. This serves a button whose
        // title lies outside it, elsewhere on the same panel.
        if (readable) parent = readable;
        // Layout is run by hand so that both rectangles are measured in their final places.
        engine::UiLayout::Run();
        const engine::Rect hand = RectTransform::Of(m->pointer.Shown())->ScreenRect();
        int texts = 0;
        for (engine::Label* title : parent->gameObject()->GetComponentsInChildren<engine::Label>()) {
            // The hand is a child of its target, so any label of its own would be found here as
            // well and must not count as a title.
            if (title->text().empty() || title->gameObject()->GetComponentInParent<GuidePointer>()) continue;
            ++texts;
            const engine::Rect text = title->rectTransform()->ScreenRect();
            // The shared width, negative when the two are apart: a hand from 100 to 160 and a text
            // from 150 to 300 give 160 - 150 = 10.
            const float overlapX = std::min(hand.xMax(), text.xMax()) - std::max(hand.xMin(), text.xMin());
            const float overlapY = std::min(hand.yMax(), text.yMax()) - std::max(hand.yMin(), text.yMin());
            // They overlap only if both directions do; the allowance of 1 lets edges touch or
            // round without failing.
            EXPECT_FALSE(overlapX > 1 && overlapY > 1)
                << step << ": the hand covers \"" << title->text() << "\" by " << overlapX << " x " << overlapY;
        }
        // Without this, a target with no labels would pass with nothing compared.
        EXPECT_GT(texts, 0) << step << ": nothing to read";
    };
    // A fresh start: the hand on the Upgrades toggle.
    EXPECT_EQ(PointerParent(), Of(bar->mainToggles[0].get()));
    handClearOfTitle("fresh start");

    // The first boss waits for the player with the Upgrades screen open: the hand on FIGHT BOSS.
    JumpTo(T::KillBoss);
    Open(0);
    EnemySpawnerBody* run = EnemySpawnerBody::Running();
    ASSERT_NE(run, nullptr);
    run->runPosition.SetWave(4);
    run->flow.SetBattleBoss(true);
    // The guide is put back to neither active nor done, so that the hold can be entered from the
    // start.
    run->firstBossGuide.SetActive(false);
    run->firstBossGuide.SetDone(false);
    run->TryEnterFirstBossTutorialHold();
    Frames(2);
    EXPECT_EQ(PointerParent(), Of(run->SceneRefs().spawnBossButton.get()));
    handClearOfTitle("first boss");

    // A milestone done in the first loop: the hand on the Upgrades toggle, then on the panel
    // that claims it.
    JumpTo(T::KillEnemies);
    // Far more kills than needed, so the milestone completes whatever target the scene gives it.
    m->NotifyEnemyKilled(1000);
    ASSERT_TRUE(m->track.StateForTests(m->track.CurrentIndex()).isCompleted);
    Open(0);
    EXPECT_EQ(PointerParent(), Of(m->panel.Bound().claimButton.get()));
    // The hand stands on the claim button, but the text to keep clear belongs to the whole panel,
    // so the panel root is passed.
    handClearOfTitle("claim ready", Of(m->panel.Bound().panelRoot.get()));
}

// A new player at the first boss with the Upgrades screen open, the hand on FIGHT BOSS: a tap
// on the button (where the hand points) starts the fight. With VELLISK_SHOT_DIR set, a
// picture before and after the tap.
TEST_F(MilestoneOnboardingScene, ANewPlayerStartsTheFirstBossFightWithTheUpgradesScreenOpen) {
    // Does nothing unless the folder is set, so an ordinary run writes no files; when it is set, a
    // failed picture fails the test.
    auto shot = [](const char* name) {
        const char* dir = std::getenv("VELLISK_SHOT_DIR");
        if (!dir) return;
        std::string err;
        EXPECT_TRUE(engine::SaveScreenshotHeadless(std::string(dir) + "/" + name + ".png", engine::Screen::width(),
                                                   engine::Screen::height(), &err))
            << err;
    };
    JumpTo(T::KillBoss);
    // Opens the screen with a driven click, unlike Open, which calls the toggle's handler.
    ASSERT_TRUE(engine::UiTestDriver::Click(bar->mainToggles[0]->gameObject()));
    Frames(40);
    ASSERT_TRUE(bar->IsMainPanelOpen(0));
    EnemySpawnerBody* run = EnemySpawnerBody::Running();
    ASSERT_NE(run, nullptr);
    // The position counts waves from 0: 4 here is the fifth wave, which WaveInWorld reports as 5
    // at the end.
    run->runPosition.SetWave(4);
    run->flow.SetBattleBoss(true);
    run->firstBossGuide.SetActive(false);
    run->firstBossGuide.SetDone(false);
    run->TryEnterFirstBossTutorialHold();
    // Leaves time for the boss button to come into view, which the next check requires before the
    // tap.
    Frames(30);
    ASSERT_TRUE(run->IsBossButtonVisible());
    EXPECT_EQ(PointerParent(), Of(run->SceneRefs().spawnBossButton.get()));
    shot("new-player-first-boss-upgrades-720x1280");
    // Taps a point on the screen and not the button object, so a hand or panel that caught the tap
    // there would make the next check fail.
    engine::UiTestDriver::ClickAt(engine::UiTestDriver::ScreenCenterOf(run->SceneRefs().spawnBossButton->gameObject()));
    // Checked with no frame in between: the tap itself has to start the fight.
    EXPECT_TRUE(run->bossFight.Running()) << "the tap did not start the fight";
    Frames(30);
    EXPECT_EQ(run->WaveInWorld(), 5);
    // Starting the fight also completes the first-boss guide, so the hold does not have to be
    // ended separately.
    EXPECT_TRUE(run->firstBossGuide.Done());
    shot("new-player-boss-fight-started-720x1280");
}

}  // namespace
