/*
 * Loads the saved options when the component wakes, applies them, then listens to the toggles and
 * the quality button so that changes are applied and stored. Quality runs in one of two modes
 * chosen in SetUpQuality: PerformanceRuntime computes a profile from a selection, or three plain
 * levels are cycled here. Both modes pass through ApplyDependentOptions, which drives
 * post-processing, and RefreshQualityUi, which updates label and meter. Offline notifications go
 * through a permission routine, while Update holds their toggle to the stored value. OptionsButton
 * shows and hides the panel and saves the sound settings on closing.
 */
#include "app/ui/OptionsManager.h"

#include <algorithm>
#include <cctype>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "engine/core/Application.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Startup.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"

namespace {

// The quality keys are not listed here, as they belong to PerformanceRuntime.
const MyGame::SaveTable<> saves("Options", {OptionsManager::DamageTextKey, OptionsManager::PostProcessingKey,
                                            OptionsManager::BossHudKey, OptionsManager::OfflineNotificationsKey,
                                            OptionsManager::SkilltreeQuickSkillKey});

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "OptionsManager.Reset",
                              [] { OptionsManager::ResetStatics(); });

using MyGame::text::IsBlank;

// Hides a block through its group and leaves the object active; an unlit block also stops taking
// input.
void Light(engine::PanelGroup* block, bool lit) {
    if (!block) return;
    block->alpha = lit ? 1.0f : 0.0f;
    block->interactable = lit;
    block->blocksRaycasts = lit;
}

}  // namespace

// Empties the notification hooks as well, so they have to be installed after this phase has run.
void OptionsManager::ResetStatics() {
    showDamageText = true;
    isBossHudEnabled = false;
    notifications = {};
}

// --- conversions -------------------------------------------------------------------

QualitySelectionMode OptionsManager::ClampSelectionMode(int value) {
    // Brings a stored number into range before the cast: 7 becomes 3 and -1 becomes 0.
    return static_cast<QualitySelectionMode>(std::clamp(value, 0, 3));
}

QualityLevel OptionsManager::ClampQualityLevel(int value) { return static_cast<QualityLevel>(std::clamp(value, 0, 2)); }

QualityLevel OptionsManager::MapTierToLegacyQuality(PerformanceQualityTier tier) {
    switch (tier) {
        case PerformanceQualityTier::Low: return QualityLevel::Low;
        case PerformanceQualityTier::Medium: return QualityLevel::Medium;
        case PerformanceQualityTier::High: break;
    }
    return QualityLevel::High;
}

void OptionsManager::ApplyRuntimeFrameRate(int targetFrameRate) {
    // The window renders every frame without vertical sync and paces itself to this.
    engine::Application::SetTargetFrameRate(targetFrameRate);
}

std::string_view OptionsManager::NameOf(QualitySelectionMode mode) {
    switch (mode) {
        case QualitySelectionMode::Auto: return "Auto";
        case QualitySelectionMode::Low: return "Low";
        case QualitySelectionMode::Medium: return "Medium";
        case QualitySelectionMode::High: break;
    }
    return "High";
}

std::string_view OptionsManager::NameOf(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low: return "Low";
        case QualityLevel::Medium: return "Medium";
        case QualityLevel::High: break;
    }
    return "High";
}

// --- waking --------------------------------------------------------------------------

engine::Toggle* OptionsManager::EnsureToggle(engine::Ref<engine::Toggle>& toggle, const char* childName,
                                             const std::string& label) {
    // The damage toggle serves as the template and its parent as the place to search; without
    // either, the toggle is returned as assigned, possibly null.
    engine::Toggle* source = damageTextToggle.get();
    engine::Transform* parent = source ? source->transform().parent() : nullptr;
    if (!source || !parent) return toggle.get();
    // An assigned toggle comes first, then a child of that name, and a copy is made last, so an
    // existing control is not doubled.
    if (!toggle) {
        if (engine::Transform* child = parent->Find(childName)) toggle = child->gameObject()->GetComponent<engine::Toggle>();
    }
    if (!toggle && autoCreateMissingToggles) {
        // A copy carries no bindings: subscriptions are not copied.
        engine::GameObject* copy = engine::Instantiate(source->gameObject(), parent);
        copy->SetName(childName);
        copy->transform().SetAsLastSibling();
        toggle = copy->GetComponent<engine::Toggle>();
    }
    // A blank label leaves the text from the scene or the copied toggle in place.
    if (engine::Toggle* t = toggle.get(); t && !IsBlank(label))
        if (auto* text = t->GetComponentInChildren<engine::Label>(true)) text->SetText(label);
    return toggle.get();
}

void OptionsManager::Bind(engine::Toggle* toggle, void (OptionsManager::*handler)(bool), engine::Subscription& slot) {
    // Dropping the old subscription first keeps the handler from running twice per change. The
    // toggle must not be null; the callers check that.
    slot.Reset();
    slot = toggle->onValueChanged.Subscribe([this, handler](bool value) { (this->*handler)(value); });
}

void OptionsManager::Awake() {
    // The desktop window never dims the screen and is already a portrait window.
    EnsureToggle(postProcessingToggle, "PostProcessingToggle", postProcessingToggleLabel);
    EnsureToggle(bossHudToggle, "SkilltreeQuickSkillToggle", bossHudToggleLabel);

    if (engine::Toggle* t = damageTextToggle.get()) {
        // Set without notifying and bound last, so loading a stored value does not run the handler
        // and write it back.
        t->SetIsOnWithoutNotify(DamageTextKey.Get());
        ApplyDamageTextSetting(t->isOn());
        Bind(t, &OptionsManager::OnDamageToggleChanged, damageChanged_);
    }
    if (engine::Toggle* t = postProcessingToggle.get()) {
        t->SetIsOnWithoutNotify(PostProcessingKey.Get());
        ApplyPostProcessingSetting(t->isOn());
        Bind(t, &OptionsManager::OnPostProcessingToggleChanged, postChanged_);
    }
    if (engine::Toggle* t = bossHudToggle.get()) {
        isBossHudEnabled = BossHudKey.Get();
        t->SetIsOnWithoutNotify(isBossHudEnabled);
        Bind(t, &OptionsManager::OnBossHudToggleChanged, bossChanged_);
    }
    // Has to follow the binding of the post-processing toggle: the quality level may flip that
    // toggle and relies on its handler to apply and save. The level therefore overrides the choice
    // just loaded.
    SetUpQuality();
    if (engine::Toggle* t = offlineNotificationToggle.get()) {
        t->SetIsOnWithoutNotify(OfflineNotificationsKey.Get());
        Bind(t, &OptionsManager::OnNotificationToggleChanged, notificationChanged_);
    }
    if (engine::Label* v = versionText.get()) v->SetText("v." + engine::Application::version());
}

void OptionsManager::Update() {
    engine::Toggle* t = offlineNotificationToggle.get();
    // During a permission request the toggle is already on while the key still holds the old
    // value; syncing then would switch it off under the player.
    if (!t || notificationRequestRunning_) return;
    const bool stored = OfflineNotificationsKey.Get();
    // Silent, because the stored value is already the truth and the handler would start a request
    // or cancel notifications.
    if (t->isOn() != stored) t->SetIsOnWithoutNotify(stored);
}

void OptionsManager::OnDestroy() {
    // The handlers capture this, so they must not outlive the component even if the controls do.
    damageChanged_.Reset();
    postChanged_.Reset();
    bossChanged_.Reset();
    notificationChanged_.Reset();
    qualityClicked_.Reset();
}

// --- quality -----------------------------------------------------------------------

void OptionsManager::SetUpQuality() {
    usePerfV2QualityMode = PerformanceRuntime::IsCoreEnabled() && PerformanceRuntime::IsQualityAutoEnabled();
    WireMeterBlocks();
    if (usePerfV2QualityMode) {
        // A saved selection wins, then a legacy level converted to a manual selection; with
        // neither key the choice is High.
        QualitySelectionMode selection = QualitySelectionMode::High;
        if (PerformanceRuntime::SelectionKey.Has())
            selection = ClampSelectionMode(PerformanceRuntime::SelectionKey.Get());
        else if (PerformanceRuntime::LegacyQualityKey.Has())
            selection = PerformanceRuntime::LegacyQualityToManualSelection(PerformanceRuntime::LegacyQualityKey.Get());
        currentQualitySelectionMode = selection;
        PerformanceRuntime::SelectionKey.Set(static_cast<int>(selection));
        // The runtime may already be initialized when another options component wakes; then it is
        // just given the selection.
        if (!PerformanceRuntime::IsInitialized())
            PerformanceRuntime::Initialize(selection, false);
        else
            PerformanceRuntime::SetSelectionMode(selection, false);
        // Reads the active profile, so the selection must have reached the runtime before this.
        ApplyProfileWithDependents();
        SaveQualityKeys(true);
    } else {
        currentQualityLevel = ClampQualityLevel(PerformanceRuntime::LegacyQualityKey.Get());
        // Levels 0 to 2 become selections 1 to 3, which leaves out 0, the Auto selection that
        // plain levels lack.
        if (PerformanceRuntime::IsCoreEnabled())
            PerformanceRuntime::SetSelectionMode(static_cast<QualitySelectionMode>(static_cast<int>(currentQualityLevel) + 1),
                                                 false);
        ApplyLevelWithDependents();
    }
    if (engine::Button* b = qualityButton.get()) {
        qualityClicked_.Reset();
        qualityClicked_ = b->onClick.Subscribe([this] { OnQualityButtonClicked(); });
    }
    RefreshQualityUi();
}

void OptionsManager::WireMeterBlocks() {
    // Four or more assigned blocks are taken as a complete meter and no search is made.
    if (qualityMeterBlocks.size() >= 4) return;
    engine::Transform* container = nullptr;
    // One assigned block is enough to lead to the container that holds its siblings.
    for (const auto& block : qualityMeterBlocks)
        if (block) {
            container = block->transform().parent();
            break;
        }
    if (!container) {
        // Climbs from the label, or from this object, looking under the start node and up to five
        // ancestors; the search by name through the scene is the last resort.
        engine::Transform* from = qualityButtonText ? &qualityButtonText->transform() : &transform();
        for (int up = 0; from && up <= 5 && !container; ++up, from = from->parent())
            container = from->Find("QualityMeterContainer");
    }
    if (!container)
        if (engine::GameObject* g = engine::GameObject::Find("QualityMeterContainer")) container = &g->transform();
    if (!container) return;
    std::vector<engine::Ref<engine::PanelGroup>> found;
    // The order of the children becomes the order in which the blocks light up.
    for (int i = 0; i < container->childCount(); ++i)
        if (auto* group = container->GetChild(i)->gameObject()->GetComponent<engine::PanelGroup>()) found.emplace_back(group);
    // An empty result does not wipe out the blocks that were assigned.
    if (!found.empty()) qualityMeterBlocks = std::move(found);
}

void OptionsManager::ApplyProfileWithDependents() {
    const EffectivePerformanceProfile& profile = PerformanceRuntime::ActiveProfile();
    // Derived from the effective tier, so under Auto the level and its label show what is really
    // in use.
    currentQualityLevel = MapTierToLegacyQuality(profile.effectiveQualityTier);
    ApplyRuntimeFrameRate(profile.targetFrameRate);
    // The damage-number cap follows every recomputed profile (PerformanceRuntime::profileApplied).
    ApplyDependentOptions(profile.allowPostProcessing);
}

void OptionsManager::ApplyLevelWithDependents() {
    static constexpr int kFrameRates[] = {30, 45, 60};
    // Indexed by level, which must be 0 to 2: level 1 gives 45 frames per second.
    // ClampQualityLevel and the modulo in the click handler keep it so.
    ApplyRuntimeFrameRate(kFrameRates[static_cast<int>(currentQualityLevel)]);
    ApplyDependentOptions(currentQualityLevel == QualityLevel::High);
}

void OptionsManager::ApplyDependentOptions(bool wantPostProcessing) {
    if (engine::Toggle* t = postProcessingToggle.get()) {
        // An equal state needs no work, since Awake or an earlier change has applied it. A
        // difference goes through the handler, hence the return below, which avoids applying
        // twice.
        if (t->isOn() != wantPostProcessing) t->SetIsOn(wantPostProcessing);  // applies and saves
        return;
    }
    // With no toggle there is no handler, so the setting takes effect without being written to its
    // key.
    ApplyPostProcessingSetting(wantPostProcessing);
}

void OptionsManager::SaveQualityKeys(bool selectionToo) {
    // Plain-level mode passes false and leaves the stored selection alone.
    if (selectionToo) PerformanceRuntime::SelectionKey.Set(static_cast<int>(currentQualitySelectionMode));
    PerformanceRuntime::LegacyQualityKey.Set(static_cast<int>(currentQualityLevel));
    MyGame::PPAdapter::Save();
}

std::string OptionsManager::QualityLabelText() const {
    if (!usePerfV2QualityMode) return "Quality: " + std::string(NameOf(currentQualityLevel));
    // Auto shows the level it resolved to as well, such as "Quality: Auto (Medium)".
    if (currentQualitySelectionMode == QualitySelectionMode::Auto)
        return "Quality: Auto (" + std::string(NameOf(currentQualityLevel)) + ")";
    return "Quality: " + std::string(NameOf(currentQualitySelectionMode));
}

int OptionsManager::LitMeterBlocks() const {
    const int n = static_cast<int>(qualityMeterBlocks.size());
    // Must precede the clamp below, whose range 1 to n would be invalid for n = 0.
    if (n == 0) return 0;
    // At least one block stays lit and no more than exist: a profile asking for 6 of 4 blocks
    // lights 4.
    if (usePerfV2QualityMode) return std::clamp(PerformanceRuntime::ActiveProfile().qualityMeterBlocks, 1, n);
    switch (currentQualityLevel) {
        case QualityLevel::Low: return 1;
        case QualityLevel::Medium: return std::min(2, n);
        case QualityLevel::High: break;
    }
    return n;
}

void OptionsManager::RefreshQualityUi() {
    if (engine::Label* label = qualityButtonText.get()) label->SetText(QualityLabelText());
    const int lit = LitMeterBlocks();
    // Fills from the front: with two lit of four, blocks 0 and 1 show and 2 and 3 are hidden.
    for (size_t i = 0; i < qualityMeterBlocks.size(); ++i) Light(qualityMeterBlocks[i].get(), static_cast<int>(i) < lit);
}

void OptionsManager::OnQualityButtonClicked() {
    if (usePerfV2QualityMode) {
        // Steps through four selections and wraps from 3 to 0.
        SetSelectionMode(static_cast<QualitySelectionMode>((static_cast<int>(currentQualitySelectionMode) + 1) % 4));
        return;
    }
    // Three levels here, so 2 wraps to 0.
    currentQualityLevel = static_cast<QualityLevel>((static_cast<int>(currentQualityLevel) + 1) % 3);
    if (PerformanceRuntime::IsCoreEnabled())
        PerformanceRuntime::SetSelectionMode(static_cast<QualitySelectionMode>(static_cast<int>(currentQualityLevel) + 1),
                                             false);
    ApplyLevelWithDependents();
    RefreshQualityUi();
    SaveQualityKeys(false);
}

void OptionsManager::SetSelectionMode(QualitySelectionMode mode) {
    currentQualitySelectionMode = ClampSelectionMode(static_cast<int>(mode));
    if (usePerfV2QualityMode) {
        PerformanceRuntime::SetSelectionMode(currentQualitySelectionMode, true);
        // The runtime has recomputed for the new selection by now; saving and the label follow
        // because both use the level derived here.
        ApplyProfileWithDependents();
        SaveQualityKeys(true);
        RefreshQualityUi();
        return;
    }
    switch (currentQualitySelectionMode) {
        case QualitySelectionMode::Low: currentQualityLevel = QualityLevel::Low; break;
        case QualitySelectionMode::Medium: currentQualityLevel = QualityLevel::Medium; break;
        // Plain levels have no Auto, so it counts as High, as High itself does.
        default: currentQualityLevel = QualityLevel::High; break;
    }
    if (PerformanceRuntime::IsCoreEnabled()) PerformanceRuntime::SetSelectionMode(currentQualitySelectionMode, false);
    ApplyLevelWithDependents();
    RefreshQualityUi();
    SaveQualityKeys(false);
}

// --- post-processing -----------------------------------------------------------------

void OptionsManager::ApplyPostProcessingSetting(bool isEnabled) {
    // Resolved a single time, on the first call, before anything is changed. Reading the volumes
    // again after switching off would record weight 0 and disabled as their originals. Cameras and
    // volumes that appear later are not picked up.
    if (!targetsResolved_) {
        targetsResolved_ = true;
        cameras_ = postProcessingCameraTargets;
        // Assigned targets take precedence; an empty list means all registered cameras, and the
        // volumes below follow the same rule.
        if (cameras_.empty())
            for (engine::Camera* c : engine::Registry<engine::Camera>::Items()) cameras_.emplace_back(c);
        std::vector<engine::Ref<engine::PostProcessVolume>> volumes = postProcessingVolumeTargets;
        if (volumes.empty())
            for (engine::PostProcessVolume* v : engine::PostProcessVolume::Enabled()) volumes.emplace_back(v);
        for (const auto& v : volumes) {
            if (!v) continue;
            // A volume listed twice is recorded once.
            const bool seen = std::any_of(volumes_.begin(), volumes_.end(),
                                          [&](const VolumeState& s) { return s.volume.get() == v.get(); });
            if (!seen) volumes_.push_back({v, v->weight, v->enabled()});
        }
    }
    for (const auto& c : cameras_)
        if (engine::Camera* camera = c.get()) camera->renderPostProcessing = isEnabled;
    for (const VolumeState& s : volumes_) {
        engine::PostProcessVolume* v = s.volume.get();
        if (!v) continue;
        // A volume that was disabled at the start stays disabled when the option is on. One with
        // weight 0.6 goes to 0 when off and back to 0.6 when on.
        v->SetEnabled(isEnabled && s.wasEnabled);
        v->weight = isEnabled ? s.weight : 0.0f;
    }
}

// --- switches ----------------------------------------------------------------------

void OptionsManager::OnDamageToggleChanged(bool value) {
    ApplyDamageTextSetting(value);
    DamageTextKey.Set(value);
    MyGame::PPAdapter::Save();
}

void OptionsManager::OnPostProcessingToggleChanged(bool isEnabled) {
    ApplyPostProcessingSetting(isEnabled);
    PostProcessingKey.Set(isEnabled);
    MyGame::PPAdapter::Save();
}

void OptionsManager::OnBossHudToggleChanged(bool isEnabled) {
    isBossHudEnabled = isEnabled;
    BossHudKey.Set(isEnabled);
    MyGame::PPAdapter::Save();
}

void OptionsManager::SetNotificationToggleState(bool isEnabled) {
    // Notifies on a change, so switching off runs OnNotificationToggleChanged(false), which saves
    // the key and cancels what is scheduled.
    if (engine::Toggle* t = offlineNotificationToggle.get()) t->SetIsOn(isEnabled);
}

void OptionsManager::OnNotificationToggleChanged(bool isEnabled) {
    if (!isEnabled) {
        OfflineNotificationsKey.Set(false);
        MyGame::PPAdapter::Save();
        // The hooks are optional functions, and calling an empty std::function throws, so each is
        // tested before its call.
        if (notifications.hasManager && notifications.hasManager() && notifications.cancelAll) notifications.cancelAll();
        return;
    }
    // Without a manager or a way to ask, the toggle flips back; that re-enters this handler with
    // false, which stores the setting as off.
    if (!notifications.hasManager || !notifications.hasManager() || !notifications.requestPermissionAndSchedule) {
        SetNotificationToggleState(false);
        return;
    }
    // The key is not set to true here but when permission has been granted.
    StartRoutine(RequestNotifications());
}

engine::Routine OptionsManager::RequestNotifications() {
    // Starts as refused, so a request that ends without reporting counts as a refusal.
    notificationGranted_ = false;
    // Keeps Update from resetting the toggle until the answer is in.
    notificationRequestRunning_ = true;
    std::function<void(bool)> report = [this](bool granted) { notificationGranted_ = granted; };
    engine::Routine request = notifications.requestPermissionAndSchedule(std::move(report));
    co_await std::move(request);
    // From here to the save the routine does not suspend, so Update cannot run between clearing
    // the flag and storing the result.
    notificationRequestRunning_ = false;
    if (notificationGranted_)
        OfflineNotificationsKey.Set(true);
    else
        SetNotificationToggleState(false);  // saves 0
    MyGame::PPAdapter::Save();
}

// --- OptionsButton -------------------------------------------------------------------

void OptionsButton::ToggleOptionPanel() {
    if (engine::GameObject* panel = optionsPanel.get()) panel->SetActive(!panel->activeSelf());
}

void OptionsButton::OpenOptionPanel() {
    if (engine::GameObject* panel = optionPanel.get()) panel->SetActive(true);
}

void OptionsButton::CloseOptionPanel() {
    engine::GameObject* panel = optionPanel.get();
    // Leaves before the sound settings are saved as well, since there was nothing to close.
    if (!panel) return;
    panel->SetActive(false);
    // An assigned control takes precedence over the shared instance, and either may be missing.
    DualVolumeControl* sound = dualVolumeControl ? dualVolumeControl.get() : DualVolumeControl::Instance;
    if (sound) sound->SaveSettings();
}
