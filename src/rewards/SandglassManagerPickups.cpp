// The sandglasses on the field: the drop attempt, placing and evicting pickups, their saved
// list ("SandglassData") and its restore, and the collected glass's flight to the inventory.
#include <algorithm>
#include <cmath>

#include "app/pools/PoolUtils.h"
#include "app/save/PPAdapter.h"
#include "app/save/StoredList.h"
#include "rewards/SandglassManager.h"
#include "rewards/SandglassPickup.h"
#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/JsonRecord.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskManager.h"

VELLISK_RECORD(SandglassManager::SandglassData, posX, posY, posZ)
VELLISK_RECORD(SandglassManager::SandglassDataListWrapper, items)

using MyGame::PPAdapter;
using engine::Vector2;
using engine::Vector3;

namespace {

bool NearlyEqual(float a, float b) {
    const float scale = std::max({std::fabs(a), std::fabs(b), 1e-30f});
    return std::fabs(a - b) <= std::max(scale * 1e-6f, 1e-30f);
}

// The canvas point of a screen point, in the canvas's own rectangle.
Vector2 CanvasPointOfScreen(engine::RectTransform* canvas, Vector2 screen) {
    Vector2 local;
    if (canvas && canvas->ScreenPointToLocalPoint(screen, local)) return local;
    return {0, 0};
}

Vector2 CanvasPointOfWorld(engine::RectTransform* canvas, Vector3 world) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return {0, 0};
    const Vector3 screen = camera->WorldToScreenPoint(world);
    return CanvasPointOfScreen(canvas, {screen.x, screen.y});
}

}  // namespace

// --- the drop --------------------------------------------------------------------------------

bool SandglassManager::TrySpawnSandglassDrop(Vector3 position) {
    if (!EnsureActiveSaveSlotLoadedForWrite("TrySpawnSandglassDrop")) return false;
    RefreshDropDayState();
    if (GetGrantableArtifactCardRewardAmountInternal(1) <= 0) return false;  // not counted as an attempt
    const float chance = GetChanceForAttempt(dropAttemptsToday);
    ++dropAttemptsToday;
    if (chance <= 0 || engine::Random::value() > chance) {
        SaveDropState();
        return false;
    }
    ++artifactDropsToday;  // the card counts at the drop; collecting only checks the armory's room
    SaveDropState();
    SpawnSandglass(position);
    return true;
}

void SandglassManager::SpawnSandglass(Vector3 position) {
    if (!EnsureActiveSaveSlotLoadedForWrite("SpawnSandglass") || !sandglassPrefab) return;
    activePickups.erase(std::remove_if(activePickups.begin(), activePickups.end(),
                                       [](const engine::Ref<SandglassPickup>& p) { return !p; }),
                        activePickups.end());
    if (maxActiveSandglasses > 0 && static_cast<int>(activePickups.size()) >= maxActiveSandglasses) {
        engine::Ref<SandglassPickup> oldest = activePickups.front();
        activePickups.erase(activePickups.begin());
        if (SandglassPickup* p = oldest.get()) {
            RemoveSavedDataForPosition(p->transform().position());
            PoolUtils::DespawnOrDestroy(p->gameObject());
        }
    }
    engine::GameObject* object = PoolUtils::Spawn(sandglassPrefab.get(), position, 0.0f, nullptr);
    if (!object) return;
    auto* pickup = object->GetComponent<SandglassPickup>();
    if (!pickup) {
        PoolUtils::DespawnOrDestroy(object);
        return;
    }
    pickup->Initialize(this);
    sandglassDataList.push_back({position.x, position.y, position.z});
    SaveSandglassData();
}

void SandglassManager::RegisterPickup(SandglassPickup* pickup) {
    if (!pickup) return;
    for (const auto& p : activePickups)
        if (p.get() == pickup) return;
    activePickups.emplace_back(pickup);
}

void SandglassManager::UnregisterPickup(SandglassPickup* pickup) {
    activePickups.erase(std::remove_if(activePickups.begin(), activePickups.end(),
                                       [pickup](const engine::Ref<SandglassPickup>& p) { return !p || p.get() == pickup; }),
                        activePickups.end());
}

void SandglassManager::RemoveSavedDataForPosition(Vector3 position) {
    auto it = std::find_if(sandglassDataList.begin(), sandglassDataList.end(), [&](const SandglassData& d) {
        return NearlyEqual(d.posX, position.x) && NearlyEqual(d.posY, position.y) && NearlyEqual(d.posZ, position.z);
    });
    if (it != sandglassDataList.end()) sandglassDataList.erase(it);
}

// --- the saved list --------------------------------------------------------------------------

void SandglassManager::SaveSandglassData() {
    if (!CanWriteActiveSaveSlot("SaveSandglassData")) return;
    engine::json::Json root = engine::json::ToJson(SandglassDataListWrapper{sandglassDataList});
    MyGame::AppendKept(root, "items", keptSandglassEntries);
    PPAdapter::SetString(PREF_SANDGLASS_DATA, MyGame::RecordText(root));
    PPAdapter::Save();
}

void SandglassManager::LoadSandglassData() {
    sandglassDataList.clear();
    keptSandglassEntries.clear();
    if (!PPAdapter::HasKey(PREF_SANDGLASS_DATA)) return;
    const std::string text = PPAdapter::GetString(PREF_SANDGLASS_DATA, "{}");
    // Entry by entry: one that does not read stays stored and costs no other.
    // A new field template reads the same text again: it was told about once.
    const bool warn = text != warnedSandglassText_;
    warnedSandglassText_ = text;
    auto read = MyGame::ReadStoredList<SandglassData>(text.empty() ? "{}" : text, "items", "[SandglassManager]",
                                                      PREF_SANDGLASS_DATA, {}, warn);
    if (!read.readable) {
        // A damaged list loses only the sandglasses; the rest of the save stays.
        engine::Log::Warning("[SandglassManager] saved sandglasses unreadable, starting with none");
        return;
    }
    sandglassDataList = std::move(read.entries);
    keptSandglassEntries = std::move(read.kept);
}

void SandglassManager::SpawnAllSavedSandglasses() {
    if (!sandglassPrefab) return;
    for (const SandglassData& d : sandglassDataList) {
        engine::GameObject* object = PoolUtils::Spawn(sandglassPrefab.get(), {d.posX, d.posY, d.posZ}, 0.0f, nullptr);
        if (!object) continue;
        if (auto* pickup = object->GetComponent<SandglassPickup>()) pickup->Initialize(this);
        else PoolUtils::DespawnOrDestroy(object);
    }
}

void SandglassManager::DespawnActiveSandglasses() {
    std::vector<engine::Ref<SandglassPickup>> live;
    live.swap(activePickups);
    for (const auto& p : live)
        if (p) PoolUtils::DespawnOrDestroy(p->gameObject());
    activePickups.clear();
}

void SandglassManager::SetSandglassTemplate(engine::GameObject* prefab) {
    sandglassPrefab = prefab;
    DespawnActiveSandglasses();  // the last scene's pickups went with it
    LoadSandglassData();
    SpawnAllSavedSandglasses();
}

// --- collecting ------------------------------------------------------------------------------

void SandglassManager::TryConsumePickup(SandglassPickup* pickup) {
    if (!pickup || pickup->IsCollected()) return;
    if (!EnsureActiveSaveSlotLoadedForWrite("TryConsumePickup")) return;
    pickup->MarkCollected();
    UnregisterPickup(pickup);
    RemoveSavedDataForPosition(pickup->transform().position());
    SaveSandglassData();
    StartRoutine(FlyPickupToInventory(engine::Ref<SandglassPickup>(pickup)));
}

engine::Routine SandglassManager::FlyPickupToInventory(engine::Ref<SandglassPickup> pickup) {
    if (!pickup) co_return;
    engine::SpriteRenderer* look = pickup->Sprite();
    const Vector3 from = look ? look->transform().position() : pickup->transform().position();
    const std::string spriteName = look && look->sprite ? look->sprite->name() : std::string();
    pickup->BeginConsumedVisuals();

    if (!cachedMainCanvas) cachedMainCanvas = engine::GameObject::FindWithTag("MainCanvas");
    engine::RectTransform* canvas = cachedMainCanvas ? engine::RectTransform::Of(cachedMainCanvas.get()) : nullptr;
    FlaskManager* flask = FlaskManager::Instance;
    engine::RectTransform* inventory = flask ? flask->InventoryButton() : nullptr;
    if (!canvas && inventory) canvas = inventory->rootCanvas() ? engine::RectTransform::Of(inventory->rootCanvas()->gameObject()) : nullptr;

    engine::Ref<engine::RectTransform> punchTarget;
    if (canvas && !spriteName.empty()) {
        engine::Image* proxy = engine::UiFactory::CreateImage("SandglassDropProxy", &canvas->transform());
        engine::RectTransform* rect = proxy->rectTransform();
        auto* group = proxy->gameObject()->AddComponent<engine::PanelGroup>();
        group->blocksRaycasts = false;
        rect->sizeDelta = uiProxySize;
        proxy->transform().SetLocalScale({1, 1, 1});
        rect->anchoredPosition = CanvasPointOfWorld(canvas, from);
        proxy->spriteName = spriteName;
        proxy->color = engine::Color::White();
        proxy->preserveAspect = true;
        proxy->raycastTarget = false;
        const Vector2 centre = centerScreenAnchor ? CanvasPointOfScreen(canvas, centerScreenAnchor->ScreenCenter()) : Vector2{0, 0};
        Vector2 end{0, 0};
        if (engine::RectTransform* anchor = inventoryAnchorOverride ? inventoryAnchorOverride.get() : inventory) {
            end = CanvasPointOfScreen(canvas, anchor->ScreenCenter());
            punchTarget = anchor;
        }
        engine::Ref<engine::GameObject> proxyObject = proxy->gameObject();
        const float out = 2 * toInventoryDuration;
        const float hold = std::max(0.0f, centerHoldDuration);
        engine::Sequence flight = engine::Sequence::Create();
        flight.Append(engine::Tweens::AnchorPos(*rect, centre, toCenterDuration).SetEase(toCenterEase));
        flight.Join(engine::Tweens::Scale(proxy->transform(), proxyCenterScale, toCenterDuration).SetEase(engine::Ease::OutSine));
        if (hold > 0) flight.AppendInterval(hold);
        flight.Append(engine::Tweens::AnchorPos(*rect, end, out).SetEase(toInventoryEase));
        flight.Join(engine::Tweens::Scale(proxy->transform(), proxyFinalScale, out).SetEase(engine::Ease::InQuad));
        flight.Join(engine::Tweens::Fade(*group, 0, out).SetEase(engine::Ease::InQuad));
        co_await engine::WaitForSeconds(toCenterDuration + hold + out);
        if (engine::GameObject* shown = proxyObject.get()) engine::Destroy(shown);
    }

    GrantArtifactCardToInventory();
    if (engine::RectTransform* target = punchTarget.get(); punchInventoryTarget && target)
        engine::Tweens::PunchScale(target->transform(), punchScale, punchDuration, 1, 0.5f);
    if (SandglassPickup* p = pickup.get()) p->CompleteConsume();
}
