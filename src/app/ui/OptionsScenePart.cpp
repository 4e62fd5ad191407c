// The options: a button in the HUD place the shell keeps for it, and a panel
// with the four switches, the quality button and its meter, the two volume
// sliders with their mute icons and the version. OptionsManager sits on an
// always-active object, so the saved options apply before the panel first opens.
#include "app/audio/DualVolumeControl.h"
#include "app/boot/BootUi.h"
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/OptionsManager.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"

namespace {

using engine::Color;
using engine::Vector2;

const Color kButton{0.24f, 0.2f, 0.16f, 1};
// Opaque: the screens and the HUD under the panel would ghost through its rows.
const Color kPanel{0.14f, 0.12f, 0.1f, 1.0f};
const Color kGold{0.98f, 0.78f, 0.3f, 1};
const Color kText{0.95f, 0.93f, 0.86f, 1};
const Color kMuted{0.7f, 0.66f, 0.58f, 1};
const Color kBox{0.3f, 0.26f, 0.2f, 1};
const Color kMeter{0.45f, 0.85f, 0.45f, 1};

engine::Label* Text(engine::Transform* parent, const char* name, const std::string& text, float size, Vector2 at,
                    Vector2 box, Color color, engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    auto* label = engine::UiFactory::CreateLabel(name, parent, text, size);
    label->rectTransform()->anchoredPosition = at;
    label->rectTransform()->sizeDelta = box;
    label->alignment = align;
    label->bold = true;
    label->color = color;
    label->raycastTarget = false;
    return label;
}

// A check box with its label inside the toggle (copies carry their label along).
engine::Toggle* Switch(engine::Transform* parent, const char* name, const char* text) {
    engine::Toggle* toggle = engine::UiFactory::CreateToggle(name, parent);
    auto* rect = toggle->GetComponent<engine::RectTransform>();
    rect->sizeDelta = {72, 72};
    if (auto* bg = dynamic_cast<engine::Image*>(toggle->targetGraphic())) bg->color = kBox;
    if (engine::Graphic* check = toggle->graphic()) check->color = kGold;
    Text(&toggle->transform(), "Label", text, 40, {346, 0}, {560, 72}, kText, engine::TextAnchor::MiddleLeft);
    return toggle;
}

engine::Slider* Volume(engine::Transform* parent, const char* name, const char* caption, float y,
                       const char* iconSprite) {
    Text(parent, "Caption", caption, 36, {-230, y + 50}, {300, 50}, kMuted, engine::TextAnchor::MiddleLeft);
    engine::Slider* slider = engine::UiFactory::CreateSlider(name, parent);
    auto* rect = slider->GetComponent<engine::RectTransform>();
    rect->sizeDelta = {520, 40};
    rect->anchoredPosition = {40, y};
    // The sound hub finds the tappable icon as the slider's child "SoundBox".
    auto* icon = engine::UiFactory::CreateImage("SoundBox", &slider->transform(), kText);
    icon->spriteName = iconSprite;
    icon->rectTransform()->sizeDelta = {72, 72};
    icon->rectTransform()->anchoredPosition = {-320, 0};
    return slider;
}

// After the shell (12) made the HUD places, before anything reads the options.
MyGame::ScenePart options("TD", 15, "Options", [](engine::Scene&) {
    engine::GameObject* place = engine::GameObject::Find("HudPlace_Options");
    if (!place) return;
    MyGame::DataFile data{"options.json"};

    auto* buttonImage = engine::UiFactory::CreateImage("OptionsButton", &place->transform(), kButton);
    buttonImage->rectTransform()->StretchToParent();
    auto* open = buttonImage->gameObject()->AddComponent<engine::Button>();
    open->SetTargetGraphic(buttonImage);
    Text(&buttonImage->transform(), "Label", "Options", 20, {}, {88, 88}, kText)->rectTransform()->StretchToParent();

    // The panel: its own layer above the HUD and the bottom bar, under the dialogs.
    engine::Canvas* layer = MyGame::BootUi::CreateOverlayCanvas("OptionsLayer", 31000, false);
    auto* panel = engine::UiFactory::CreateNode("OptionPanel", &layer->transform());
    panel->StretchToParent();
    auto* dim = engine::UiFactory::CreateImage("Dimmer", &panel->transform(), Color{0, 0, 0, 0.55f});
    dim->rectTransform()->StretchToParent();  // the game behind cannot be tapped
    auto* box = engine::UiFactory::CreateImage("Box", &panel->transform(), kPanel);
    box->rectTransform()->sizeDelta = {860, 1240};
    engine::Transform* t = &box->transform();
    Text(t, "Title", "Options", 64, {0, 550}, {600, 90}, kGold);
    auto* close = engine::UiFactory::CreateButton("OptionsCloseButton", t, "X");
    close->GetComponent<engine::RectTransform>()->anchoredPosition = {360, 550};
    close->GetComponent<engine::RectTransform>()->sizeDelta = {90, 90};

    // Two switches built here; post-processing and the boss display are copied from the
    // first when the panel wakes, and the list lays all four out in order.
    auto* list = engine::UiFactory::CreateNode("ToggleList", t);
    list->sizeDelta = {720, 400};
    list->anchoredPosition = {0, 260};
    auto* column = list->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 24;
    column->childAlignment = engine::TextAnchor::UpperLeft;
    column->childControlWidth = column->childControlHeight = false;
    column->childForceExpandWidth = column->childForceExpandHeight = false;
    engine::Toggle* damage = Switch(&list->transform(), "DamageTextToggle", "Damage Numbers");
    engine::Toggle* notify = Switch(&list->transform(), "OfflineNotificationToggle", "Offline Notifications");

    auto* quality = engine::UiFactory::CreateButton("QualityButton", t, "Quality: High");
    auto* qualityRect = quality->GetComponent<engine::RectTransform>();
    qualityRect->sizeDelta = {720, 100};
    // Low enough that the account row between it and the switches keeps a gap to both.
    qualityRect->anchoredPosition = {0, -70};
    if (auto* image = quality->GetComponent<engine::Image>()) image->color = kButton;
    auto* qualityText = quality->GetComponentInChildren<engine::Label>(true);
    qualityText->color = kText;
    qualityText->bold = true;
    qualityText->fontSize = 40;
    qualityText->alignment = engine::TextAnchor::MiddleLeft;
    qualityText->rectTransform()->StretchToParent({30, 0}, {-220, 0});
    auto* meter = engine::UiFactory::CreateNode("QualityMeterContainer", &quality->transform());
    meter->anchorMin = meter->anchorMax = {1, 0.5f};
    meter->sizeDelta = {180, 40};
    meter->anchoredPosition = {-110, 0};
    for (int i = 0; i < 4; ++i) {
        auto* block = engine::UiFactory::CreateImage("Block" + std::to_string(i + 1), &meter->transform(), kMeter);
        block->rectTransform()->sizeDelta = {36, 14 + 8.0f * i};
        block->rectTransform()->anchoredPosition = {-66 + 44.0f * i, -13 + 4.0f * i};
        block->raycastTarget = false;
        block->gameObject()->AddComponent<engine::PanelGroup>();
    }

    engine::Slider* effects = Volume(t, "ShotVolumeSlider", "Effects", -220, "circle");
    engine::Slider* music = Volume(t, "MusicVolumeSlider", "Music", -380, "diamond");
    engine::Label* version = Text(t, "Version", "v.", 30, {0, -560}, {600, 50}, kMuted);

    // The manager on an object that is never switched off.
    auto* go = engine::GameObject::Create("OptionsManager");
    go->SetActive(false);
    auto* manager = go->AddComponent<OptionsManager>();
    manager->damageTextToggle = damage;
    manager->offlineNotificationToggle = notify;
    manager->qualityButton = quality;
    manager->qualityButtonText = qualityText;
    manager->versionText = version;
    using Table = MyGame::TuningTable<OptionsManager>;
    static const Table table{
        Table::Field("autoCreateMissingToggles", &OptionsManager::autoCreateMissingToggles),
        Table::Field("labels.postProcessing", &OptionsManager::postProcessingToggleLabel),
        Table::Field("labels.bossHud", &OptionsManager::bossHudToggleLabel),
    };
    MyGame::ApplyTuning(data, table, *manager);
    if (engine::Camera* camera = engine::Camera::main()) {
        manager->postProcessingCameraTargets.emplace_back(camera);
        // The field's vignette.
        auto* volume = camera->gameObject()->AddComponent<engine::PostProcessVolume>();
        using VolumeTable = MyGame::TuningTable<engine::PostProcessVolume>;
        static const VolumeTable volumeTable{
            VolumeTable::Field("postProcessing.vignette", &engine::PostProcessVolume::vignetteIntensity, 0.0f, 1.0f),
        };
        MyGame::ApplyTuning(data, volumeTable, *volume);
        manager->postProcessingVolumeTargets.emplace_back(volume);
    }
    go->SetActive(true);  // applies every saved option now

    auto* button = go->AddComponent<OptionsButton>();
    button->optionsPanel = panel->gameObject();
    button->optionPanel = panel->gameObject();
    engine::Ref<OptionsButton> opener = button;
    manager->sceneBindings += open->onClick.Subscribe([opener] {
        if (opener) opener->ToggleOptionPanel();
    });
    manager->sceneBindings += close->onClick.Subscribe([opener] {
        if (opener) opener->CloseOptionPanel();
    });

    if (DualVolumeControl* sound = DualVolumeControl::Instance) {
        sound->shotVolumeSlider = effects;
        sound->volumeSlider2 = music;
        sound->shotSoundBoxImage = nullptr;
        sound->musicSoundBoxImage = nullptr;
        sound->WireControls();
        // The effects slider lets the player hear the new volume.
        engine::Ref<DualVolumeControl> hub = sound;
        manager->sceneBindings += effects->onValueChanged.Subscribe([hub](float) {
            if (hub) hub->PlayOptionClickSound();
        });
    }
    panel->gameObject()->SetActive(false);
});

}  // namespace
