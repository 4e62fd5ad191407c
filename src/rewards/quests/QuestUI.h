#pragma once
// The quest panel: the quest book on two tabs (repeatable and daily), one line per quest,
// sliding in from the side when its button is pressed. The button shows only once the
// quest panel is unlocked; hiding it closes the panel at once.
#include <string_view>
#include <vector>

#include "economy/CurrencyManager.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Button;
class GameObject;
class Image;
class PanelGroup;
class RectTransform;
class ScrollView;
class Toggle;
}  // namespace engine
class PanelLayer;
class QuestLineUI;

class QuestUI : public engine::Behaviour<QuestUI> {
public:
    enum class QuestTab { Repeatable = 0, Daily = 1 };

    engine::Ref<engine::RectTransform> questsPanelRectTransform;
    engine::Ref<engine::PanelGroup> questsPanelCanvasGroup;  // on the panel's layer, with its shade
    engine::Ref<PanelLayer> panelLayer;  // brought to the front on opening
    engine::Ref<engine::Button> toggleQuestsPanelButton;
    engine::Ref<engine::Button> closeButton;  // closes an open panel
    float animationDuration = 0.5f;
    engine::Vector3 slideOffset{800, 0, 0};
    engine::Vector3 closedPosition{}, openPosition{};
    bool isPanelVisible = false;
    bool isAnimating = false;
    bool questButtonVisibilityInitialized = false;
    bool questButtonVisibleByMilestones = true;
    engine::Ref<engine::GameObject> questLinePrefab;
    engine::Ref<engine::GameObject> repeatableQuestListContainer, dailyQuestListContainer;
    engine::Ref<engine::ScrollView> repeatableQuestScrollRect, dailyQuestScrollRect;
    engine::Ref<engine::PanelGroup> repeatableQuestsCanvasGroup, dailyQuestsCanvasGroup;
    engine::Ref<engine::Toggle> repeatableQuestToggle, dailyQuestToggle;
    engine::Ref<engine::Image> repeatableToggleBackground, dailyToggleBackground;
    engine::Color activeToggleColor = engine::Color::White();
    engine::Color inactiveToggleColor{0.5f, 0.5f, 0.5f, 1};
    std::vector<engine::Ref<QuestLineUI>> repeatableQuestLineUIs, dailyQuestLineUIs;

    void ToggleQuestsPanel();
    void SetActiveTab(QuestTab tab);
    QuestTab activeTab() const { return activeTab_; }
    void HandleQuestProgressChanged();
    void UpdateAllQuestListsUI();
    bool HasClaimableDailyQuests() const;
    bool HasClaimableRepeatableQuests() const;
    bool ShouldShowQuestPanelButton() const;
    void RefreshQuestPanelButtonVisibility(bool force);
    void InitializeQuestLists();
    void InitializeSpecificQuestList(const std::vector<CurrencyManager::Quest*>& quests, engine::GameObject* container,
                                     std::vector<engine::Ref<QuestLineUI>>& lines);
    void UpdateSpecificQuestListUI(std::vector<engine::Ref<QuestLineUI>>& lines);
    void LoadAndSetInitialToggleStates();
    void ToggleRepeatableQuestsVisibility(bool visible);
    void ToggleDailyQuestsVisibility(bool visible);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SlideEnded();
    void ApplyPanelInteraction(bool open);
    void SubscribeToBook();
    QuestTab activeTab_ = QuestTab::Daily;
    int builtBookVersion_ = -1;
    bool listsDirty_ = false;
    engine::Subscription buttonSub_, closeSub_, repeatableToggleSub_, dailyToggleSub_, progressSub_;
    engine::Ref<CurrencyManager> subscribedBook_;
};
