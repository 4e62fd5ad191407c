/*
 * Runs the quest panel: it slides in and out, switches between the daily and repeatable tabs, and
 * keeps one QuestLineUI per quest, sorted so that waiting rewards come first. Start places the
 * panel and builds the lines, and Update watches for the unlock state and for a replaced
 * CurrencyManager. Progress events redraw the lines while the panel is open or moving; when it is
 * closed they wait for the next opening. The book's version number tells when the lines must be
 * rebuilt, because they point directly at its quests.
 */
#include "rewards/quests/QuestUI.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "app/ui/PanelLayer.h"
#include "economy/CurrencyQuests.h"
#include "economy/EconomySaveKeys.h"
#include "rewards/quests/QuestLineUI.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"

using Quest = CurrencyManager::Quest;

namespace {

void ShowGroup(engine::PanelGroup* group, bool visible) {
    if (!group) return;
    group->alpha = visible ? 1.0f : 0.0f;
    group->interactable = visible;
    group->blocksRaycasts = visible;
}

// 0 a reward waits, 1 in progress, 2 finished (claimed, or a daily done without reward).
int Rank(const Quest& q) {
    // This rank is the sort key for the lines, lowest first. A quest that is not daily and is
    // completed without a reward falls through to 1.
    if (q.hasReward && !q.isClaimed) return 0;
    if (q.isClaimed || (q.hasReward && q.isClaimed) || (q.isDaily && q.isCompleted && !q.hasReward)) return 2;
    return 1;
}

}  // namespace

void QuestUI::Start() {
    // Without the panel or its group the component switches itself off before it subscribes to
    // anything.
    if (!questsPanelRectTransform || !questsPanelCanvasGroup) {
        SetEnabled(false);
        return;
    }
    // The position laid out in the scene is the open one, so it must be read before the panel is
    // moved to its closed place.
    engine::Vector2 open = questsPanelRectTransform->anchoredPosition;
    openPosition = {open.x, open.y, 0};
    closedPosition = openPosition + slideOffset;
    questsPanelRectTransform->anchoredPosition = {closedPosition.x, closedPosition.y};
    ShowGroup(questsPanelCanvasGroup.get(), false);

    if (toggleQuestsPanelButton) buttonSub_ = toggleQuestsPanelButton->onClick.Subscribe([this] { ToggleQuestsPanel(); });
    if (closeButton)
        closeSub_ = closeButton->onClick.Subscribe([this] {
            // The close button shares the toggle, so the check keeps it from opening a closed
            // panel.
            if (isPanelVisible) ToggleQuestsPanel();
        });
    if (repeatableQuestToggle)
        repeatableToggleSub_ = repeatableQuestToggle->onValueChanged.Subscribe([this](bool on) {
            // Switching one toggle off is ignored; the one that goes on picks the tab.
            if (on) SetActiveTab(QuestTab::Repeatable);
        });
    if (dailyQuestToggle)
        dailyToggleSub_ = dailyQuestToggle->onValueChanged.Subscribe([this](bool on) {
            if (on) SetActiveTab(QuestTab::Daily);
        });
    LoadAndSetInitialToggleStates();
    InitializeQuestLists();
    UpdateAllQuestListsUI();
    // Forced, so the button's state is applied even if it matches the field's starting value.
    RefreshQuestPanelButtonVisibility(true);
    SubscribeToBook();
}

// Called every frame, and returns at once while the manager is the same. When another instance
// takes over, the old subscription is dropped and the new one hooked up; the lines themselves
// follow at the next event or opening.
void QuestUI::SubscribeToBook() {
    CurrencyManager* book = CurrencyManager::Instance;
    if (book == subscribedBook_.get()) return;
    progressSub_.Reset();
    subscribedBook_ = book;
    if (book) progressSub_ = book->OnQuestProgressChanged.Subscribe([this] { HandleQuestProgressChanged(); });
}

void QuestUI::Update() {
    RefreshQuestPanelButtonVisibility(false);
    SubscribeToBook();
}

void QuestUI::OnDestroy() {
    progressSub_.Reset();
    buttonSub_.Reset();
    closeSub_.Reset();
    repeatableToggleSub_.Reset();
    dailyToggleSub_.Reset();
}

void QuestUI::LoadAndSetInitialToggleStates() {
    SetActiveTab(EconomySaveKeys::QuestUIShowDaily.Get() == 1 ? QuestTab::Daily : QuestTab::Repeatable);
}

// Both toggles are set without notification, because their listeners call this method again. The
// choice is saved on every call, including when ToggleQuestsPanel picks the tab: an opening that
// jumps to Daily for a reward makes Daily the tab of the next opening with no rewards.
void QuestUI::SetActiveTab(QuestTab tab) {
    activeTab_ = tab;
    const bool daily = tab == QuestTab::Daily;
    if (dailyQuestToggle) dailyQuestToggle->SetIsOnWithoutNotify(daily);
    if (repeatableQuestToggle) repeatableQuestToggle->SetIsOnWithoutNotify(!daily);
    ToggleDailyQuestsVisibility(daily);
    ToggleRepeatableQuestsVisibility(!daily);
    if (dailyToggleBackground) dailyToggleBackground->color = daily ? activeToggleColor : inactiveToggleColor;
    if (repeatableToggleBackground) repeatableToggleBackground->color = daily ? inactiveToggleColor : activeToggleColor;
    EconomySaveKeys::QuestUIShowDaily.Set(daily ? 1 : 0);
}

void QuestUI::ToggleRepeatableQuestsVisibility(bool visible) { ShowGroup(repeatableQuestsCanvasGroup.get(), visible); }
void QuestUI::ToggleDailyQuestsVisibility(bool visible) { ShowGroup(dailyQuestsCanvasGroup.get(), visible); }

bool QuestUI::ShouldShowQuestPanelButton() const {
    // With no unlock hook set, the button counts as unlocked.
    return !CurrencyManager::QuestPanelUnlocked || CurrencyManager::QuestPanelUnlocked();
}

bool QuestUI::HasClaimableDailyQuests() const {
    CurrencyManager* book = CurrencyManager::Instance;
    if (!book) return false;
    return std::any_of(book->dailyQuests.begin(), book->dailyQuests.end(),
                       [](const Quest* q) { return q && q->hasReward && !q->isClaimed; });
}

bool QuestUI::HasClaimableRepeatableQuests() const {
    CurrencyManager* book = CurrencyManager::Instance;
    if (!book) return false;
    return std::any_of(book->repeatableQuests.begin(), book->repeatableQuests.end(),
                       [](const Quest* q) { return q && q->hasReward; });
}

void QuestUI::RefreshQuestPanelButtonVisibility(bool force) {
    bool show = ShouldShowQuestPanelButton();
    // Runs every frame, so it acts just when the unlock state changes or the caller forces it.
    if (!force && questButtonVisibilityInitialized && show == questButtonVisibleByMilestones) return;
    questButtonVisibilityInitialized = true;
    questButtonVisibleByMilestones = show;
    if (toggleQuestsPanelButton) toggleQuestsPanelButton->gameObject()->SetActive(show);
    if (show || !questsPanelRectTransform) return;
    // Hidden: the panel closes at once.
    engine::Tween::Kill(questsPanelRectTransform.get());
    if (questsPanelCanvasGroup) engine::Tween::Kill(questsPanelCanvasGroup.get());
    isPanelVisible = false;
    // Must be cleared along with the killed slide: ToggleQuestsPanel refuses every press while it
    // is set.
    isAnimating = false;
    questsPanelRectTransform->anchoredPosition = {closedPosition.x, closedPosition.y};
    ShowGroup(questsPanelCanvasGroup.get(), false);
}

void QuestUI::ToggleQuestsPanel() {
    // Presses during a slide are dropped, so one slide ends before the next begins.
    if (!questButtonVisibleByMilestones || isAnimating || !questsPanelRectTransform || !questsPanelCanvasGroup) return;
    isAnimating = true;
    // Flipped before the slide starts, so while isAnimating is set this tells where the panel is
    // heading, not where it is.
    isPanelVisible = !isPanelVisible;
    if (isPanelVisible) {
        if (panelLayer) panelLayer->BringToFront();
        UpdateAllQuestListsUI();
        // A waiting daily reward wins over a repeatable one; with neither, the saved tab returns.
        if (HasClaimableDailyQuests()) SetActiveTab(QuestTab::Daily);
        else if (HasClaimableRepeatableQuests()) SetActiveTab(QuestTab::Repeatable);
        else LoadAndSetInitialToggleStates();
    }
    engine::Vector3 to = isPanelVisible ? openPosition : closedPosition;
    // This changes alpha alone. Interaction follows in SlideEnded, so an opening panel takes no
    // presses until it has arrived.
    engine::Tweens::Fade(*questsPanelCanvasGroup, isPanelVisible ? 1.0f : 0.0f, animationDuration);
    // The slide can outlast this component, so the callback checks a reference instead of using
    // this.
    engine::Ref<QuestUI> self(this);
    engine::Tweens::AnchorPos(*questsPanelRectTransform, {to.x, to.y}, animationDuration)
        .SetEase(engine::Ease::InOutQuad)
        .OnComplete([self] {
            if (self) self->SlideEnded();
        });
}

void QuestUI::SlideEnded() {
    isAnimating = false;
    ApplyPanelInteraction(isPanelVisible);
    if (!isPanelVisible) return;
    // Both lists go back to the top, where the sort has put waiting rewards.
    if (repeatableQuestScrollRect) repeatableQuestScrollRect->SetVerticalNormalizedPosition(1);
    if (dailyQuestScrollRect) dailyQuestScrollRect->SetVerticalNormalizedPosition(1);
}

void QuestUI::ApplyPanelInteraction(bool open) {
    if (!questsPanelCanvasGroup) return;
    questsPanelCanvasGroup->interactable = open;
    questsPanelCanvasGroup->blocksRaycasts = open;
}

void QuestUI::InitializeQuestLists() {
    CurrencyManager* book = CurrencyManager::Instance;
    // With no book, the empty vector lets the same calls clear both lists.
    static const std::vector<Quest*> none;
    InitializeSpecificQuestList(book ? book->repeatableQuests : none, repeatableQuestListContainer.get(),
                                repeatableQuestLineUIs);
    InitializeSpecificQuestList(book ? book->dailyQuests : none, dailyQuestListContainer.get(), dailyQuestLineUIs);
    builtBookVersion_ = book ? book->questBookVersion : -1;
}

void QuestUI::InitializeSpecificQuestList(const std::vector<Quest*>& quests, engine::GameObject* container,
                                          std::vector<engine::Ref<QuestLineUI>>& lines) {
    lines.clear();
    if (!container) return;
    engine::Transform& parent = container->transform();
    // Every child of the container goes, not just quest lines, so nothing else should be parented
    // there. Counting down keeps the remaining indices valid if a child leaves during the loop.
    for (int i = parent.childCount() - 1; i >= 0; --i) {
        engine::GameObject* child = parent.GetChild(i)->gameObject();
        child->SetActive(false);  // gone from layout and sorting at once
        engine::Destroy(child);
    }
    if (!questLinePrefab) return;
    for (Quest* quest : quests) {
        if (!quest) continue;
        engine::GameObject* copy = engine::Instantiate(questLinePrefab.get(), &parent, false);
        auto* line = copy ? copy->GetComponent<QuestLineUI>() : nullptr;
        // A prefab copy without a QuestLineUI is destroyed again, so it leaves no empty row.
        if (!line) {
            if (copy) engine::Destroy(copy);
            continue;
        }
        line->Setup(quest);
        lines.emplace_back(line);
    }
}

// Redraws the lines, then orders them by rank. The sort is stable and starts from the book's order
// each time, so equal ranks keep that order: ranks 1, 0, 2, 0 put the second and fourth quests
// first, then the first, then the third. The lines vector itself is not reordered.
void QuestUI::UpdateSpecificQuestListUI(std::vector<engine::Ref<QuestLineUI>>& lines) {
    std::vector<QuestLineUI*> live;
    live.reserve(lines.size());
    for (auto& line : lines)
        if (line) {
            line->UpdateUI();
            if (line->CurrentQuest()) live.push_back(line.get());
        }
    std::stable_sort(live.begin(), live.end(),
                     [](QuestLineUI* a, QuestLineUI* b) { return Rank(*a->CurrentQuest()) < Rank(*b->CurrentQuest()); });
    for (size_t i = 0; i < live.size(); ++i) live[i]->transform().SetSiblingIndex(static_cast<int>(i));
}

// The version check comes before any redraw, since the old lines still point at the former book's
// quests.
void QuestUI::UpdateAllQuestListsUI() {
    CurrencyManager* book = CurrencyManager::Instance;
    // A rebuilt book (slot change, prestige reset) holds new quests: the lines follow it.
    if (book && book->questBookVersion != builtBookVersion_) InitializeQuestLists();
    UpdateSpecificQuestListUI(repeatableQuestLineUIs);
    UpdateSpecificQuestListUI(dailyQuestLineUIs);
    listsDirty_ = false;
}

void QuestUI::HandleQuestProgressChanged() {
    CurrencyManager* book = CurrencyManager::Instance;
    // A rebuilt book is followed even while the panel is closed, so the lines do not keep pointers
    // to replaced quests.
    bool rebuilt = book && book->questBookVersion != builtBookVersion_;
    // Closed, nobody reads the lines: they catch up when the panel opens.
    if (!rebuilt && !isPanelVisible && !isAnimating) {
        listsDirty_ = true;
        return;
    }
    UpdateAllQuestListsUI();
}
