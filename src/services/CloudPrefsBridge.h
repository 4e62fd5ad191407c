#pragma once
// The cloud-save synchroniser of the save store, as the other rooms see it. Paused by a
// build switch (the default), the bridge never connects, loads or uploads, its two
// start-up signals complete at once, the opt-in always reads false and the game runs on
// the local store. With the switch off it connects at start-up, applies the cloud save
// under the boot freeze, uploads changes every 10 s in guarded batches (manifest last),
// deletes what the device deleted, keeps write conflicts for the player to resolve, and
// links player accounts.
//
// Nothing it does loses the device save: a load that is partial, garbled or does not
// match its manifest applies nothing; a failed upload keeps the change mark, the pending
// deletes and the queued slot captures for the next try.
//
// The component is CloudPrefsBridgeBody (services/CloudPrefsBridgeBody.h); the shell reaches
// it through CloudSaveGateHooks and SaveHooks. Add a call here only when another room needs it.
#include <optional>
#include <string>
#include <string_view>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "services/CloudPrefsBridgeTuning.h"

class CloudPrefsBridge : public engine::Component,
                         public SingletonSlot<CloudPrefsBridge> {
public:
    // The build switch: on (paused) unless the settings file's "cloud_save" is "on". Read at
    // its first use and fixed for the run; tests override it, and an engine reset clears that.
    static bool CloudSavePausedForRelease();
    static void SetCloudSavePausedForTests(std::optional<bool> paused);
    static constexpr std::string_view CloudSaveSettingKey = "cloud_save";

    // The live bridge, made on an object of its own when there is none.
    static CloudPrefsBridge* EnsureInstance();
    // Fills the save layer's SaveHooks and the shell's CloudSaveGateHooks with calls into
    // the bridge; the services' "Boot" scene part does (CloudPrefsBridgeScenePart.cpp).
    static void FillShellHooks();

    // --- the player's opt-in (always false while paused) and the answered question ---
    static bool IsCloudSaveOptedIn();
    static void SetCloudSaveOptIn(bool enabled);
    static bool IsCloudSavePromptDismissed();
    static void SetCloudSavePromptDismissed(bool dismissed);

    // Completed once start-up finished (at once while paused); a completed task without a bridge.
    static engine::Task<bool> WhenReady();
    // Completed when the cloud save was applied or there was none to apply: the rooms that
    // load the save wait for it.
    static engine::Task<bool> WhenSnapshotApplied();

    engine::Event<>& StateChanged() { return stateChanged_; }
    // The save store took a cloud snapshot: the rooms that read it reload.
    engine::Event<>& CloudSnapshotApplied() { return cloudSnapshotApplied_; }

    // Not paused, opted in, signed in and the player account linked: every cloud read and
    // write waits for it.
    virtual bool IsCloudSaveReady() const = 0;
    virtual bool IsSignedIn() const = 0;
    // The signed-in player, or empty.
    virtual std::string PlayerId() const = 0;
    // Uploads what changed; the skill tree calls it after each save, without waiting.
    // Paused: false at once.
    virtual engine::Task<bool> ManualCloudSave() = 0;

    // --- the settings as a whole ---
    const CloudPrefsBridgeTuning& Tuning() const { return tuning_; }
    void SetTuning(const CloudPrefsBridgeTuning& tuning) { tuning_ = tuning; }

protected:
    CloudPrefsBridge() = default;
    // A copy carries the settings; its events start empty.
    CloudPrefsBridge(const CloudPrefsBridge& other) : engine::Component(other), tuning_(other.tuning_) {}

private:
    CloudPrefsBridgeTuning tuning_;
    engine::Event<> stateChanged_, cloudSnapshotApplied_;
};
