#pragma once
// Drawn pieces of the save-conflict screens: a save card for this device or the cloud,
// the overwrite arrow between two cards, the busy spinner and the texts of the choice.
// The account panel's dialogs, the boot's cloud-save gate and the reconnect overlay
// (spinner only) build from them.
//
//   CloudSaveVisualCard device = CloudSaveConflictVisuals::CreateCard(&cards->transform(), "DeviceSaveCard",
//                                                                     CloudSaveVisualKind::Device);
//   CloudSaveConflictVisuals::SetRect(engine::RectTransform::Of(device.Root.get()), {0, 0}, {0.49f, 1}, {0, 0}, {0, 0});
//   CloudSaveConflictVisuals::ConfigureCard(&device, "This Device", p.LocalHasData, p.LocalKeyCount,
//                                           p.LocalUpdatedText, p.LocalDetails, p.LocalNewer, !p.LocalHasData);
//
// Every picture is drawn pixel by pixel into a 96 x 96 texture the first time it is
// asked for (painted when first drawn, so a headless run pays nothing) and then shared
// by every later card, arrow and spinner for the life of the process. Card texts that
// come from save data are shown as typed, never read as markup.
#include <memory>
#include <optional>
#include <string>

#include "app/save/CloudSaveAccountRecords.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class RectTransform;
class Image;
class Label;
class Sprite;
class Texture;
}  // namespace engine

enum class CloudSaveVisualKind { Device = 0, Cloud = 1 };

// The parts of one built card; the caller keeps it as long as the card lives.
struct CloudSaveVisualCard {
    engine::Ref<engine::GameObject> Root;
    engine::Ref<engine::Image> Background;
    engine::Ref<engine::Image> Icon;
    engine::Ref<engine::Label> Title;
    engine::Ref<engine::Label> Details;
    engine::Ref<engine::Label> Meta;
    engine::Ref<engine::Label> Badge;
    engine::Ref<engine::Image> BadgeBackground;
    engine::Ref<engine::GameObject> OverwriteOverlay;
    engine::Ref<engine::Label> OverwriteMark;
};

class CloudSaveConflictVisuals {
public:
    static constexpr float BusySpinnerDegreesPerSecond = -260.0f;
    static constexpr int PictureSize = 96;
    static constexpr const char* DeviceSpriteName = "cloudsave_device";
    static constexpr const char* CloudSpriteName = "cloudsave_cloud";
    static constexpr const char* OverwriteArrowSpriteName = "cloudsave_overwrite_arrow";
    static constexpr const char* BusySpinnerSpriteName = "cloudsave_busy_spinner";
    static constexpr engine::Color SpinnerTint{0.98f, 0.74f, 0.25f, 0.98f};
    static constexpr engine::Color ArrowTint{0.98f, 0.73f, 0.22f, 0.96f};

    // --- cards -------------------------------------------------------------------------
    // A card under parent; its rectangle is left to the caller.
    static CloudSaveVisualCard CreateCard(engine::Transform* parent, const std::string& name, CloudSaveVisualKind kind);
    // Shows the card with its title, texts, badge and colours, its overwrite mark hidden.
    // keyCount is not shown. Blank texts read "Progress markers unknown" / "updated unknown".
    static void ConfigureCard(CloudSaveVisualCard* card, const std::string& title, bool hasData, int keyCount,
                              const std::optional<std::string>& updatedText, const std::optional<std::string>& details,
                              bool newer, bool dimmed);
    // Shows (in front of everything on the card) or hides the dark cover with its "X".
    static void SetOverwriteOverlay(CloudSaveVisualCard* card, bool visible);

    // --- arrow -------------------------------------------------------------------------
    // Hidden; the picture points right, callers mirror it (scale x = -1) to point left.
    static engine::GameObject* CreateOverwriteArrow(engine::Transform* parent, const std::string& name);
    // A 116 x 60 box at the centre of its parent.
    static void PositionOverwriteArrow(engine::GameObject* arrow);

    // --- spinner -----------------------------------------------------------------------
    // A hidden square spinner of the given edge; the caller shows it.
    static engine::GameObject* CreateBusySpinner(engine::Transform* parent, const std::string& name, float size);
    // Centres anchors and pivot, places the spinner at (x, y), size x size.
    static void PositionBusySpinner(engine::GameObject* spinner, float x, float y, float size);
    // Turns an active spinner clockwise by 260 degrees a second; callers pass unscaled
    // frame time. A missing or inactive one is left alone.
    static void RotateBusySpinner(engine::RectTransform* spinnerRect, float deltaTime);

    // --- texts of the choice -------------------------------------------------------------
    static std::string BuildChoiceIntro(const CloudSaveAccountPreview* preview);
    // Whether keeping this side destroys data on the other; false without a preview.
    static bool WouldOverwrite(const CloudSaveAccountPreview* preview, CloudSaveConflictChoice choice);
    static std::string BuildOverwriteConfirmText(CloudSaveConflictChoice choice);

    // Anchors, then offsets; a missing rectangle does nothing.
    static void SetRect(engine::RectTransform* rect, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                        engine::Vector2 offsetMin, engine::Vector2 offsetMax);

    // --- pictures (x right, y up, (0, 0) bottom-left) -------------------------------------
    // Each from the cache, drawn on first request; registered under its name so images
    // can show it.
    static std::shared_ptr<engine::Sprite> DeviceSprite();
    static std::shared_ptr<engine::Sprite> CloudSprite();
    static std::shared_ptr<engine::Sprite> OverwriteArrowSprite();
    static std::shared_ptr<engine::Sprite> BusySpinnerSprite();
    // Inside unless the three edge signs disagree: a point on an edge is inside.
    static bool PointInTriangle(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b, engine::Vector2 c);
};
