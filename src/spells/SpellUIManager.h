#pragma once
// One spell slot button. The combat row under the field casts on a tap; the spell
// screen's row equips, focuses and replaces. Every frame it reads its slot from the
// spell manager and redraws: icon, tint, charges, whether it can be pressed, the
// cooldown fill, the selection frame and, on the spell screen, the ping on empty slots.
// A tap on a locked slot says why in the tooltip.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class Transform;
}  // namespace engine
class SpellManagerBody;
struct SpellInstance;

class SpellUIManager : public engine::Behaviour<SpellUIManager>, public engine::IPointerClickHandler {
public:
    enum class SlotInteractionMode : int32_t { CombatCast = 0, ArmoryEquip = 1 };

    engine::Ref<engine::Button> spellButton;
    engine::Ref<SpellManagerBody> spellManager;
    int spellSlotIndex = 0;
    SlotInteractionMode slotInteractionMode = SlotInteractionMode::CombatCast;
    engine::Ref<engine::Image> cooldownFillImage;
    engine::Color emptySlotColor{1, 1, 1, 0.5f};
    engine::Color equippedSlotColor{1, 1, 1, 1};
    engine::Color armoryReplaceSelectionColor{1, 235 / 255.0f, 4 / 255.0f, 1};
    engine::Color armoryEquippedSelectionColor{1, 0.7f, 0.35f, 1};
    engine::Color pendingCastColor{1, 235 / 255.0f, 4 / 255.0f, 1};
    engine::Color innerCooldownColor{1, 0.82f, 0.3f, 1};
    engine::Ref<engine::Image> selectionFeedbackImage;
    engine::Ref<engine::GameObject> armorySlotPingSignal;
    // Without a marker of its own the slot copies the spell detail panel's ping, placed at
    // its right edge by these (x, y anchored position and local depth; size; local scale).
    bool createArmorySlotPingFromArmoryTemplate = true;
    engine::Vector3 armorySlotPingPosition{-8, 11, 0};
    engine::Vector2 armorySlotPingSize{56, 56};
    engine::Vector3 armorySlotPingScale{1, 0.18905659f, 1};
    int requiredWorldNumber = 1;
    std::string lockedSlotSprite;  // sprite name
    engine::Color lockedSlotColor{1, 1, 1, 0.25f};
    // The frame of a slot a pet holds, under that pet's icon.
    engine::Color petHeldSlotColor{0.25f, 0.75f, 0.7f, 1};
    // The image that shows the icon and the label that shows the charges.
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Label> chargesLabel;
    // The slot's frame, tinted by the spell's rarity.
    engine::Ref<engine::Image> frame;

    SlotInteractionMode InteractionMode() const { return slotInteractionMode; }
    void SetInteractionMode(SlotInteractionMode mode);
    bool IsSlotUnlocked() const;
    bool IsSlotLockedByProgression() const;
    // What IsSlotUnlocked does besides answering: brings the spell manager's pet-held
    // slot locks up to date, as the question would at this point of the frame.
    void KeepSlotLocksCurrent() const;
    void RefreshUI() { UpdateSpellButton(); }
    void OnWorldChanged(int) { UpdateSpellButton(); }
    void OnSpellButtonClicked();
    void HandleCombatSlotClick();
    void HandleArmorySlotClick();
    void UpdateSpellButton();
    void UpdateCooldownFill();
    void CacheCooldownFillColor();
    void RestoreCooldownFillBaseColor();
    void HideCooldownFill();
    void SetSelectionFeedbackVisual(bool visible, engine::Color color);
    void RefreshArmorySlotPing(bool hasSpell);
    void SetArmorySlotPingVisible(bool visible);
    void EnsureArmorySlotPingSignal();
    engine::GameObject* ResolveArmorySlotPingTemplate() const;
    void ConfigureArmorySlotPingRect(engine::GameObject* marker) const;
    static void ConfigureArmorySlotPingImages(engine::GameObject* marker);
    // The named descendant's image, when it has one, stops (or starts) being clipped by masks.
    static void SetChildImageMaskable(engine::GameObject* root, std::string_view childName, bool maskable);
    // The text a tap on this locked slot shows; empty when it is open.
    std::string LockedSlotTooltipText() const;
    static engine::GameObject* FindChildByName(engine::Transform* root, std::string_view childName);

    void OnPointerClick(engine::PointerEventData& e) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void UpdateArmorySlotButton(engine::Image* image, engine::Label* label, const SpellInstance* entry);
    void SetPressable(bool pressable);
    void SetIcon(engine::Image* image, const std::string& sprite, engine::Color tint);
    void SetLabel(engine::Label* label, int charges, int maxCharges);
    void SubscribeToSpellManagerEvents();
    void UnsubscribeFromSpellManagerEvents();

    engine::Color cachedCooldownFillColor_ = engine::Color::White();
    bool hasCachedCooldownFillColor_ = false;
    bool armorySlotPingChildSearchDone_ = false;
    engine::Ref<SpellManagerBody> subscribedSpellManager_;
    engine::Subscription worldSub_, loadoutSub_, resetSub_, clickSub_, modeSub_;
    // What the charges label shows, so it is written only when it changes.
    int shownCharges_ = -1, shownMaxCharges_ = -1;
};
