// The milestone track in the game scene: the intro and loop lists from data/milestones.json,
// the panel over the bar's upgrade screen, the guide pointer template, and the hooks the
// bar, the quest book, the draw collections, the spells and the event portals leave for it.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/CharacterDialoguePanel.h"
#include "app/ui/GuidePointer.h"
#include "armory/ArmorManager.h"
#include "armory/BowManager.h"
#include "armory/DrawItemButton.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManager.h"
#include "economy/CurrencyManager.h"
#include "rewards/EventManager.h"
#include "rewards/MilestoneManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "pets/PetManager.h"
#include "pets/PetDetailPanel.h"
#include "pets/PetListItemView.h"
#include "pets/PetListView.h"
#include "pets/PetScreen.h"
#include "pets/PetScreenController.h"
#include "spells/DrawSpellButton.h"
#include "spells/SpellManager.h"
#include "state/RunView.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using MyGame::DataFile;
using Dir = GuidePointer::PointDirection;

constexpr Color kPanel{0.1f, 0.08f, 0.15f, 0.95f};
constexpr Color kText{0.95f, 0.93f, 0.86f, 1};
constexpr Color kShard{0.78f, 0.6f, 1.0f, 1};
// Becomes the claim button's normal state colour through the tuning; the button's image itself is
// created white.
constexpr Color kClaim{0.36f, 0.22f, 0.62f, 1};

// The position in this array is cast straight to MilestoneType, so the order must match the enum:
// "SpawnBow" is at index 3 and yields the enum value 3. A new type needs its name at the same
// position as its enumerator.
constexpr const char* kTypeNames[] = {"ReachAttackLevel", "ReachHealthLevel", "ReachHealthRegenLevel", "SpawnBow",
                                      "SpawnArmor",       "SpawnSpell",       "SpawnPet",              "CompleteEventPortal",
                                      "ReleaseSouls",     "KillEnemies",      "KillBoss",              "EquipSoulCard",
                                      "ReachWorld"};

// The match is exact and case-sensitive, so "up" gives the fallback just as a missing key does,
// and no warning is raised here.
Dir DirectionOf(const std::string& name, Dir fallback) {
    if (name == "Up") return Dir::Up;
    if (name == "Down") return Dir::Down;
    if (name == "Left") return Dir::Left;
    if (name == "Right") return Dir::Right;
    return fallback;
}

// Turns each record under the key into a definition that starts from the struct's own defaults, so
// a record need only name what differs. No record is dropped, even one with an unknown type, so
// the result keeps the file's count and order.
std::vector<MilestoneDefinition> ReadList(const DataFile& data, const std::string& key) {
    std::vector<MilestoneDefinition> out;
    for (const DataFile& entry : data.Records(key)) {
        MilestoneDefinition d;
        const std::string type = entry.Get<std::string>("type", std::string());
        bool known = false;
        // The names are distinct, so at most one can match and the loop needs no early exit.
        for (int i = 0; i < static_cast<int>(std::size(kTypeNames)); ++i)
            if (type == kTypeNames[i]) {
                d.type = static_cast<MilestoneType>(i);
                known = true;
            }
        // A record without a type also lands here. Nothing is assigned: the type stays what
        // MilestoneDefinition starts with, so the wording has to be kept in step with that
        // default.
        if (!known) entry.Warn("type", "unknown milestone type \"" + type + "\"; ReachAttackLevel used");
        using Table = MyGame::TuningTable<MilestoneDefinition>;
        // Static, so it is built on the first record and reused for both lists and for later
        // scenes. It holds member pointers and limits, not values of any one milestone. Only
        // targetIncreasePerRepeat may go below zero, which lets a target shrink from one repeat to
        // the next.
        static const Table table{
            Table::Field("targetValue", &MilestoneDefinition::targetValue, 0, 1'000'000'000),
            Table::Field("targetIncreasePerRepeat", &MilestoneDefinition::targetIncreasePerRepeat, -1'000'000, 1'000'000'000),
            Table::Field("rewardSoulShards", &MilestoneDefinition::rewardSoulShards, 0, 1'000'000),
            Table::Field("repeatInLoops", &MilestoneDefinition::repeatInLoops),
            Table::Field("reachWorldLoopInterval", &MilestoneDefinition::reachWorldLoopInterval, 0, 10'000),
            Table::Field("titleOverride", &MilestoneDefinition::titleOverride, std::string()),
            Table::Field("enableGuidePointer", &MilestoneDefinition::enableGuidePointer),
            Table::Field("pointerAnchor", &MilestoneDefinition::pointerAnchorName, std::string()),
        };
        MyGame::ApplyTuning(entry, table, d);
        // Needs exactly two numbers. A list of one or three leaves the definition's default offset
        // in place instead of applying half of it.
        if (auto v = entry.Numbers<float>("pointerOffset", -5000.0f, 5000.0f); v.size() == 2) d.pointerOffset = {v[0], v[1]};
        // The definition's current direction is passed as the fallback, so an absent or unknown
        // name changes nothing.
        d.pointerDirection = DirectionOf(entry.Get<std::string>("pointerDirection", std::string()), d.pointerDirection);
        out.push_back(std::move(d));
    }
    data.ReplacesDefault(key, out.size());  // no code default; this only warns
    return out;
}

// "@DrawBow", "@DrawArmor" and "@DrawSpell" are the first draw button of that kind; any other
// name is a widget of the scene (inactive ones included).
engine::RectTransform* ResolveAnchor(const std::string& name) {
    // Leaves before the name search, which could otherwise match a widget that has no name.
    if (name.empty()) return nullptr;
    GameObject* found = nullptr;
    if (name == "@DrawBow") {
        // Bow and armor buttons are separate instances of one template, so a search by type cannot
        // return one kind for the other.
        if (auto* b = engine::FindObjectOfType<DrawItemButton<BowTraits>>(true)) found = b->gameObject();
    } else if (name == "@DrawArmor") {
        if (auto* b = engine::FindObjectOfType<DrawItemButton<ArmorTraits>>(true)) found = b->gameObject();
    } else if (name == "@DrawSpell") {
        if (auto* b = engine::FindObjectOfType<DrawSpellButton>(true)) found = b->gameObject();
    } else {
        // The first widget with the name wins and the rest are not looked at, so an anchor name
        // should be unique in the scene.
        for (engine::RectTransform* rt : engine::FindObjectsOfType<engine::RectTransform>(true))
            if (rt->gameObject()->name() == name) {
                found = rt->gameObject();
                break;
            }
    }
    // A name that matches nothing ends as null, without a warning from here.
    return found ? engine::RectTransform::Of(found) : nullptr;
}

// Setting both anchors to one point makes sizeDelta the widget's real size, and pos the distance
// from that point of the parent to the widget's pivot. BuildPanel's layout and the claim pointer's
// height calculation both rely on this.
engine::RectTransform* Node(const std::string& name, Transform* parent, engine::Vector2 anchor, engine::Vector2 pos,
                            engine::Vector2 size, engine::Vector2 pivot = {0.5f, 0.5f}) {
    engine::RectTransform* rt = engine::UiFactory::CreateNode(name, parent);
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// Uses Node's centred pivot, so pos is the middle of the text box: the title at x 300 with width
// 560 runs from 20 to 580 in the panel.
engine::Label* Text(const std::string& name, Transform* parent, engine::Vector2 anchor, engine::Vector2 pos,
                    engine::Vector2 size, float font, engine::TextAnchor align, Color color = kText) {
    auto* label = Node(name, parent, anchor, pos, size)->gameObject()->AddComponent<engine::Label>();
    label->fontSize = font;
    label->alignment = align;
    label->color = color;
    // Keeps a label from taking the tap meant for the button under it, as with the claim caption.
    label->raycastTarget = false;
    return label;
}

// A strip along the top edge of the upgrade screen: title and progress at the left, the
// reward and the claim button at the right.
void BuildPanel(MilestoneManagerBody& m, Transform* parent) {
    // Anchored to the parent's top edge but pivoted at its own bottom, so the strip stands above
    // that edge: it begins 6 units over it and, being 118 high, ends at 124.
    engine::RectTransform* root = Node("MilestonePanel", parent, {0.5f, 1}, {0, 6}, {1040, 118}, {0.5f, 0});
    auto* back = root->gameObject()->AddComponent<engine::Image>();
    back->color = kPanel;
    back->spriteName = "rounded_box";
    // Collects the widget pointers while the panel is built; the panel receives them all at once
    // in Bind.
    MilestonePanel::Views v;
    v.panelRoot = root;
    Transform* r = &root->transform();
    v.milestoneTitleText = Text("Title", r, {0, 1}, {300, -30}, {560, 48}, 36, engine::TextAnchor::MiddleLeft);
    v.milestoneTitleText->bold = true;
    v.milestoneProgressText = Text("Progress", r, {0, 0}, {300, 30}, {560, 36}, 28, engine::TextAnchor::MiddleLeft);
    engine::Slider* bar = engine::UiFactory::CreateSlider("ProgressBar", r);
    auto* barRect = engine::RectTransform::Of(bar->gameObject());
    barRect->anchorMin = barRect->anchorMax = {0, 0};
    // With the pivot at its left end the bar starts at x 600, 20 past the progress text's box, and
    // runs to 770.
    barRect->pivot = {0, 0.5f};
    barRect->anchoredPosition = {600, 30};
    barRect->sizeDelta = {170, 18};
    // The slider only displays progress, so the player must not be able to drag it.
    bar->interactable = false;
    v.milestoneProgressSlider = bar;

    engine::RectTransform* reward = Node("Reward", r, {1, 0.5f}, {-300, 0}, {120, 60});
    auto* icon = Node("Shard", &reward->transform(), {0, 0.5f}, {20, 0}, {40, 40})->gameObject()->AddComponent<engine::Image>();
    icon->spriteName = "SoulShardCurrency";
    icon->raycastTarget = false;
    v.rewardValueText = Text("Amount", &reward->transform(), {0, 0.5f}, {80, 0}, {80, 50}, 34, engine::TextAnchor::MiddleLeft,
                             kShard);

    // Centred 120 in from the right edge and 200 wide, which leaves a margin of 20; the reward box
    // beside it ends 20 before the button starts.
    engine::RectTransform* claim = Node("ClaimButton", r, {1, 0.5f}, {-120, 0}, {200, 84});
    auto* claimImage = claim->gameObject()->AddComponent<engine::Image>();
    claimImage->color = Color::White();
    claimImage->spriteName = "rounded_box";
    auto* button = claim->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(claimImage);
    v.claimButton = button;
    // The same image is the button's graphic and the one that shows the claim state, for which the
    // tuning carries a normal and a ready colour.
    v.claimStateImage = claimImage;
    v.claimButtonCanvasGroup = claim->gameObject()->AddComponent<engine::PanelGroup>();
    Text("Label", &claim->transform(), {0.5f, 0.5f}, {0, 0}, {200, 84}, 36, engine::TextAnchor::MiddleCenter)->SetText("CLAIM");

    // Rises from over the reward, left of the HUD's button column down the right edge.
    v.rewardPopupText = Text("RewardPopup", r, {1, 1}, {-300, 30}, {200, 56}, 44, engine::TextAnchor::MiddleCenter, kShard);
    v.rewardPopupText->bold = true;
    // Has to come after the last view is set, since the views are moved away here. The scene part
    // reads the claim button back through Bound() to place its pointer.
    m.panel.Bind(std::move(v));
}

// Takes corner 0 as the minimum and corner 2 as the maximum, which holds for rectangles that are
// not rotated. The comparisons are strict, so shared edges do not count: spans 0 to 100 and 100 to
// 200 fail on 100 < 100.
bool Overlaps(const engine::RectTransform* a, const engine::RectTransform* b) {
    engine::Vector3 ca[4], cb[4];
    a->GetWorldCorners(ca);
    b->GetWorldCorners(cb);
    return ca[0].x < cb[2].x && cb[0].x < ca[2].x && ca[0].y < cb[2].y && cb[0].y < ca[2].y;
}

// The soul armory screen as the soul-card intro reads it.
class SoulCardScreen final : public MilestoneSoulCardScreenView {
public:
    // One stateless object serves every scene: it stores no manager, and each query looks the
    // current one up through M(). The pointer handed to the track therefore stays valid across
    // scene loads.
    static SoulCardScreen& Get() {
        static SoulCardScreen view;
        return view;
    }
    // With no manager, this and the other queries answer false, null or -1, so the track can ask
    // at any time.
    bool IsScreenPresent() const override { return M() != nullptr; }
    bool HasSelectedCard() const override { return M() && M()->SelectedCard(); }
    int SelectedCardEquippedSlot() const override {
        SoulArmoryManager* m = M();
        const SoulArmoryManager::ItemRef card = m ? m->SelectedCard() : nullptr;
        // A card can only be non-null if m was, so m needs no second check. No screen and no
        // selected card both give -1.
        return card ? m->GetCurrentEquippedSlotIndex(card) : -1;
    }
    bool IsCardViewVisible() const override { return M() && M()->IsCardViewVisible(); }
    bool IsInUpgradeMode() const override { return M() && M()->IsInUpgradeMode(); }
    engine::Button* UpgradeButton() const override { return M() ? M()->UpgradeButton() : nullptr; }
    engine::Button* LvlUpButton() const override { return M() ? M()->LvlUpButton() : nullptr; }
    engine::Button* EquipButton() const override { return M() ? M()->EquipButton() : nullptr; }
    // Returns the first filled, active cell that shows at least partly in the scroll viewport, in
    // the manager's cell order, so that the pointer does not aim at a card scrolled out of view.
    engine::RectTransform* FirstInventoryCardInViewport() const override {
        SoulArmoryManager* m = M();
        if (!m || !m->InventoryContent()) return nullptr;
        const engine::RectTransform* viewport = nullptr;
        // Climbs from the content through its parents to the nearest scroll view that has a
        // viewport. If none is found, viewport stays null and the visibility test below is waived.
        for (engine::Transform* t = &m->InventoryContent()->transform(); t && !viewport; t = t->parent())
            if (auto* scroll = t->gameObject()->GetComponent<engine::ScrollView>()) viewport = scroll->viewport();
        for (InventoryCardUI* cell : m->InventoryCells()) {
            // Cells can exist without an item or be switched off, and neither is something to
            // point at.
            if (!cell || !cell->itemData || !cell->gameObject()->activeInHierarchy()) continue;
            engine::RectTransform* rt = engine::RectTransform::Of(cell->gameObject());
            if (rt && (!viewport || Overlaps(rt, viewport))) return rt;
        }
        return nullptr;
    }
    int FirstOccupiedEquippedSlot() const override {
        // The three slots are numbered 0 to 2. The equipped count in FillStaticHooks uses the same
        // limit, so both must change together.
        for (int i = 0; i < 3; ++i)
            if (IsEquippedSlotOccupied(i)) return i;
        return -1;
    }
    bool IsEquippedSlotOccupied(int slot) const override {
        SoulArmoryManager* m = M();
        return m && m->HasEquippedSlotView(slot);
    }
    engine::RectTransform* EquippedSlotRect(int slot) const override {
        SoulArmoryManager* m = M();
        return m ? m->GetEquippedSlotRectTransform(slot) : nullptr;
    }

private:
    // Read afresh on each call and not cached, as the manager belongs to a scene and this view
    // does not.
    static SoulArmoryManager* M() { return SoulArmoryManager::Instance; }
};

// The pet screen: its pets sit in the MY PETS screen, so while that is closed its button is
// the way to the first pet.
class PetScreenView final : public MilestonePetScreenView {
public:
    // Set anew by the scene part on each load, because the view itself is a static that outlives
    // the scene.
    engine::Ref<PetScreen> screen;
    PetScreenController* Controller() const { return screen ? screen->controller.get() : nullptr; }
    // Either the pet screen or its MY PETS panel being open is enough, so the answer stays true
    // when the panel is up while the screen object is inactive.
    bool IsScreenActive() const override {
        PetScreenController* c = Controller();
        return (screen && screen->gameObject()->activeInHierarchy()) || (c && c->IsPanelActive());
    }
    bool IsDetailVisible() const override {
        PetScreenController* c = Controller();
        return c && c->IsPanelActive() && c->DetailPanel() && c->DetailPanel()->IsVisible();
    }
    // Returns the button even while the detail panel is hidden; IsDetailVisible is the separate
    // test for whether it can be seen.
    engine::Button* EquipButton() const override {
        PetScreenController* c = Controller();
        return c && c->DetailPanel() ? c->DetailPanel()->EquipButton() : nullptr;
    }
    engine::RectTransform* FirstOwnedPetCard() const override {
        PetScreenController* c = Controller();
        // A missing controller is treated like a closed panel. The result is null only if the
        // screen, its collection button or that button's rect is absent.
        if (!c || !c->IsPanelActive())
            return screen && screen->collectionButton ? engine::RectTransform::Of(screen->collectionButton->gameObject())
                                                      : nullptr;
        // Once the panel is open there is no falling back to the collection button: a list with no
        // visible item gives null.
        PetListItemView* card = c->ListView() ? c->ListView()->GetFirstVisibleItem() : nullptr;
        return card ? engine::RectTransform::Of(card->gameObject()) : nullptr;
    }
};

// These two hooks sit on the bar object and not in statics, so they are filled for the bar of this
// scene; without a bar nothing is set. The lambdas look the track up when called, so they follow
// whichever one is current.
void FillHooks() {
    if (ButtonHighlightManager* bar = ButtonHighlightManager::Instance)
        bar->hooks.isMainPanelToggleUnlocked = [](int i) {
            // Without a track every screen counts as unlocked, so a missing track cannot lock the
            // player out of the bar.
            return !MilestoneManager::Instance || MilestoneManager::Instance->IsMainPanelToggleUnlocked(i);
        };
    if (ButtonHighlightManager* bar = ButtonHighlightManager::Instance)
        bar->hooks.mainPanelToggleUnlockRequirement = [](int i, std::string& text) {
            // Without a track there is no requirement to report, and text is left as the caller
            // passed it.
            return MilestoneManager::Instance && MilestoneManager::Instance->TryGetMainPanelToggleUnlockRequirement(i, text);
        };
}

// The statics other rooms ask (the start-up reset clears some of them, so every scene fills them).
void FillStaticHooks() {
    // None of the lambdas in this function captures the manager; each checks Instance when it
    // runs. They can therefore be set before the manager exists and remain callable after it is
    // gone. As on the bar, no track means the quest panel is open.
    CurrencyManager::QuestPanelUnlocked = [] {
        return !MilestoneManager::Instance || MilestoneManager::Instance->IsQuestPanelButtonUnlocked();
    };
    // Kills, and the spawn counts below, are simply dropped while there is no track.
    CurrencyManager::MilestoneEnemyKilled = [](int n) {
        if (MilestoneManager::Instance) MilestoneManager::Instance->NotifyEnemyKilled(n);
    };
    BowManager::hooks.notifySpawned = [](int n) {
        if (MilestoneManager::Instance) MilestoneManager::Instance->NotifyBowSpawned(n);
    };
    // The answer defaults to false, so without a track a draw is never free. Each kind passes its
    // own milestone type along with the transform, which lets the track tell a bow draw from an
    // armor or spell draw.
    BowManager::hooks.isIntroGuidedDrawFree = [](engine::Transform* t) {
        return MilestoneManager::Instance && MilestoneManager::Instance->IsIntroGuidedSummonFree(t, MilestoneType::SpawnBow);
    };
    ArmorManager::hooks.notifySpawned = [](int n) {
        if (MilestoneManager::Instance) MilestoneManager::Instance->NotifyArmorSpawned(n);
    };
    ArmorManager::hooks.isIntroGuidedDrawFree = [](engine::Transform* t) {
        return MilestoneManager::Instance && MilestoneManager::Instance->IsIntroGuidedSummonFree(t, MilestoneType::SpawnArmor);
    };
    SpellManager::SetHook(&SpellManager::Hooks::notifySpellSpawned, [](int n) {
        if (MilestoneManager::Instance) MilestoneManager::Instance->NotifySpellSpawned(n);
    });
    SpellManager::SetHook(&SpellManager::Hooks::isIntroGuidedSummonFree, [](const engine::Transform* t) {
        return MilestoneManager::Instance && MilestoneManager::Instance->IsIntroGuidedSummonFree(t, MilestoneType::SpawnSpell);
    });
    // Same rule as the free draws: no track, no free entry.
    EventManager::isFreeEntryMilestoneCurrent = [] {
        return MilestoneManager::Instance && MilestoneManager::Instance->IsFirstCompleteEventPortalMilestoneActiveForFreeEntry();
    };
    // From here the direction turns round: the hooks above let other systems reach the track,
    // while these let the track ask about pets, soul cards, events and dialogue.
    MilestoneManager::SetHook(&MilestoneManager::Hooks::isPetEquipped, [] { return PetManager::Instance && PetManager::Instance->HasAnyEquippedPet(); });
    MilestoneManager::SetHook(&MilestoneManager::Hooks::soulCardScreen, []() -> MilestoneSoulCardScreenView* { return &SoulCardScreen::Get(); });
    // Counts occupied slots through the same view the track uses, so the result is 0 to 3, and 0
    // when there is no soul armory.
    MilestoneManager::SetHook(&MilestoneManager::Hooks::equippedSoulCardCount, [] {
        int n = 0;
        for (int i = 0; i < 3; ++i) n += SoulCardScreen::Get().IsEquippedSlotOccupied(i) ? 1 : 0;
        return n;
    });
    // No current run counts as no active event.
    MilestoneManager::SetHook(&MilestoneManager::Hooks::isManualEventActive, [] { return RunView::Current() && RunView::Current()->IsEventActive(); });
    MilestoneManager::SetHook(&MilestoneManager::Hooks::isDialogueOpen, [] { return CharacterDialoguePanel::IsOpen(); });
    // Hands on the panel's own return value, and moves the callback because it is not needed here
    // afterwards.
    MilestoneManager::SetHook(&MilestoneManager::Hooks::showArcherLine, [](const std::string& line, std::function<void()> onDismiss) {
        return CharacterDialoguePanel::ShowArcherLine(line, std::move(onDismiss));
    });
}

// After the event portals (205), so the portal entries can be pointer anchors.
MyGame::ScenePart milestones("TD", 210, "Milestones", [](engine::Scene&) {
    FillStaticHooks();
    const DataFile data("milestones.json");
    auto* go = GameObject::Create("MilestoneManager");
    // Must be off before the component is added, so that the track does not wake on default tuning
    // with no panel or pointer bound. It is switched on again as the very last step.
    go->SetActive(false);
    auto* m = go->AddComponent<MilestoneManagerBody>();
    MilestoneTuning tuning;
    using Table = MyGame::TuningTable<MilestoneTuning>;
    // Only these four plain fields come from the file; the two lists are read separately, and
    // everything else is a code default or is set from the scene below.
    static const Table table{
        Table::Field("enableCustomIntro", &MilestoneTuning::enableCustomIntro),
        Table::Field("minimumInterveningMilestonesForCrossLoopRepeat", &MilestoneTuning::minimumInterveningMilestonesForCrossLoopRepeat, 0, 1000),
        Table::Field("fallbackPetSummoningUnlockWorldNumber", &MilestoneTuning::fallbackPetSummoningUnlockWorldNumber, 1, 10'000'000),
        Table::Field("showFirstEquipGuide", &MilestoneTuning::showFirstEquipGuide),
    };
    MyGame::ApplyTuning(data, table, tuning);
    tuning.introMilestones = ReadList(data, "introMilestones");
    tuning.milestones = ReadList(data, "milestones");
    // Goes through the lists by pointer and reference so the anchors land in tuning itself. It has
    // to precede SetTuning, and a milestone whose name is not found keeps a null anchor.
    for (auto* list : {&tuning.introMilestones, &tuning.milestones})
        for (MilestoneDefinition& d : *list) d.pointerAnchor = ResolveAnchor(d.pointerAnchorName);
    tuning.claimStateColorNormal = kClaim;

    // Finds the bar even while it is inactive. All uses below allow for null, so a scene without
    // one still gets a track, but without a panel.
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    // The shell's one pointer template.
    m->pointer.Bind(bar, bar ? bar->upgradePointerPrefab.get() : m->pointer.GuideTemplate());
    if (bar) {
        // Hands on bar toggles stand where the shell puts its own: over the toggle, pointing
        // down, clear of its title.
        tuning.summonPanelTogglePointerOffset = tuning.claimReadyMainPanelTogglePointerOffset = bar->upgradePointerOffset;
        tuning.summonPanelTogglePointerDirection = tuning.claimReadyMainPanelTogglePointerDirection =
            bar->upgradePointerDirection;
    }
    // The panel hangs on screen 0, the same index as the tuning's claimReadyMainPanelToggleIndex.
    // If it is not built, no claim button is bound and the pointer step below is skipped.
    if (engine::RectTransform* frame = bar ? bar->MainPanelContent(0) : nullptr) BuildPanel(*m, &frame->transform());
    // The claim-ready hand stands under the claim button pointing up, its tip on the
    // button's bottom edge.
    if (m->panel.Bound().claimButton && m->pointer.GuideTemplate())
        if (auto* guide = m->pointer.GuideTemplate()->GetComponent<GuidePointer>()) {
            // sizeDelta.y is the true height here because Node gave the button a single anchor
            // point.
            const float button = engine::RectTransform::Of(m->panel.Bound().claimButton->gameObject())->sizeDelta.y;
            // Half the button plus half the hand, downward. With the button at 84 and a hand 100
            // high this is -(42 + 50) = -92: the hand's middle is 92 below the button's middle and
            // its top is at 42 below, which is the button's edge.
            tuning.claimReadyPanelPointerOffset = {0, -(button * 0.5f + guide->fixedSize.y * 0.5f)};
            tuning.claimReadyPanelPointerDirection = GuidePointer::PointDirection::Up;
        }
    // Comes after the last change to tuning and while the object is still inactive, so the track
    // wakes with the finished record.
    m->SetTuning(tuning);
    FillHooks();
    // The soul cards call the track themselves (same floor).
    static PetScreenView petView;
    // petView is static because the hook below is a plain lambda that refers to it without a
    // capture. The search must run on each load, or the view would still refer to the previous
    // scene's screen.
    petView.screen = engine::FindObjectOfType<PetScreen>(true);
    // Gives null when the scene has no pet screen, so the track sees no view at all instead of one
    // that answers false.
    MilestoneManager::SetHook(&MilestoneManager::Hooks::petScreen, []() -> MilestonePetScreenView* { return petView.screen ? &petView : nullptr; });
    // Wakes the track, now that tuning, panel, pointer and hooks are all in place.
    go->SetActive(true);
});

}  // namespace
