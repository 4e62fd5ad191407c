#pragma once
// The row of small icons for the castle's and archer's running buffs and
// debuffs: held thorns stacks, the attack-speed spell with its draining timer,
// and the boss regeneration debuff. A tap enlarges the icons.
#include <map>
#include <memory>
#include <string>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class GameObject;
class HorizontalLayoutGroup;
class PanelGroup;
class RectTransform;
class Sprite;
class Texture;
}  // namespace engine

class BuffIconUI;
class LifeManager;

enum class BuffId { Thorns = 0, AttackSpeed = 1, LifeRegenDebuff = 2 };

class BuffBarUI : public SingletonBehaviour<BuffBarUI>, public engine::IPointerClickHandler {
public:

    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::GameObject> iconPrefab;  // carries a BuffIconUI
    // Sprite names; an empty debuff picture means the bar draws its own.
    std::string thornsSprite = "diamond", attackSpeedSprite = "arrow", lifeRegenDebuffSprite;
    engine::Ref<LifeManager> lifeManager;
    float expandedIconScaleMultiplier = 3;
    float scaleTweenDuration = 0.16f;
    std::map<BuffId, engine::Ref<BuffIconUI>> active;
    engine::Ref<engine::PanelGroup> panelCanvasGroup;
    engine::Ref<engine::HorizontalLayoutGroup> contentLayout;
    engine::Ref<engine::RectTransform> contentRect;
    float collapsedSpacing = 0;
    bool expanded = false;
    engine::RoutineHandle atkSpeedTimerRoutine;
    // Drawn on first need, registered by name for the icon images, released with the bar.
    std::shared_ptr<engine::Sprite> generatedLifeRegenDebuffSprite;
    std::shared_ptr<engine::Texture> generatedLifeRegenDebuffTexture;

    static constexpr const char* GeneratedLifeRegenDebuffName = "LifeRegenDebuffIcon_Runtime";

    void ShowAttackSpeed(float durationSeconds, float percentAs01);
    void HandleThornsChanged(int cur, int max);
    void HandleLifeRegenDebuffChanged(float debuffAs01);
    void ShowLifeRegenDebuff(float debuffAs01);
    void HideLifeRegenDebuff() { Hide(BuffId::LifeRegenDebuff); }
    void SetExpanded(bool value, bool animate);
    float CurrentIconScaleMultiplier() const;
    BuffIconUI* IconOf(BuffId id) const;
    // The debuff icon's sprite name: the designer's picture, else the drawn one.
    std::string ResolveLifeRegenDebuffSprite();
    // "+N%" with N the percentage rounded half to even.
    static std::string AttackSpeedText(float percentAs01);

    void OnPointerClick(engine::PointerEventData& e) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    BuffIconUI* GetOrCreate(BuffId id, const std::string& sprite);
    void Hide(BuffId id);
    void RefreshVisibility();
    void EnsureLayout();
    float IconWidth() const;
    // Widens the row's gaps by the icons' growth so enlarged icons don't overlap.
    void ApplySpacing();
    void ReleaseGeneratedSprite();
    engine::Routine AttackSpeedTimer(float durationSeconds);
    engine::Subscription thornsSub_, debuffSub_;
    bool collapsedSpacingTaken_ = false;
};
