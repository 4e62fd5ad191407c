#pragma once
// Keeps the spell loadouts and the card loadouts on the same index: switching either one
// switches the other, and the boss mark follows on both sides. Always linked; nothing is
// mirrored in the eternal slot.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"

namespace engine {
class Image;
class Toggle;
}  // namespace engine

class LoadoutLinker : public engine::Behaviour<LoadoutLinker> {
public:
    enum class LinkMaster { Spells = 0, Cards = 1 };
    static constexpr bool AlwaysLinked = true;
    static constexpr const char* PrefKey = "LoadoutLinkEnabled";

    bool linkEnabled = true;
    LinkMaster masterWhenEnabled = LinkMaster::Spells;
    std::vector<engine::Ref<engine::Toggle>> linkToggles;
    std::vector<engine::Ref<engine::Image>> linkToggleIcons;
    std::string activeSprite, inactiveSprite;
    engine::Color activeColor = engine::Color::White();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

    void SyncOnce();
    void SetLinkEnabled(bool enabled, bool syncNow);
    void OnAnyLinkToggleChanged(engine::Toggle* source, bool isOn);
    void ShowLinkStateTooltip(engine::Toggle* source, bool isOn);
    void ApplyVisualsToAllToggles();
    void HideLinkToggles();
    static bool ShouldSkipLinkSync();

    void SyncFromSpells();
    void SyncFromCards();
    void SyncBossFromSpells();
    void SyncBossFromCards();
    void SyncBossIndexFromSpells();
    void SyncBossIndexFromCards();

private:
    static void HoldPreferenceAtOne();
    bool suppress_ = false;
    bool changingUI_ = false;
    engine::SubscriptionSet events_;
    engine::SubscriptionSet toggleSubs_;
};
