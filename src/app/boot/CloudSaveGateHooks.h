#pragma once
// The cloud bridge's calls for the shell's cloud-save screens: the boot's gate and the
// options' account section. The bridge (services/CloudPrefsBridge) sits above the shell:
// CloudPrefsBridge::FillShellHooks fills these from the services' "Boot" scene part
// (src/services/CloudPrefsBridgeScenePart.cpp), before the start-up object. With an
// empty set the boot plays locally and the account section stays hidden.
//
//   if (CloudSaveGateHooks::applyReleasePause && CloudSaveGateHooks::applyReleasePause()) return;
//   engine::Task<bool> connect = CloudSaveGateHooks::connectAndLoad();
//
// Tasks complete on the main thread; a call whose bridge is missing answers as a
// player without a session would see it.
#include <functional>
#include <optional>
#include <string>

#include "app/save/CloudSaveAccountRecords.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"

struct CloudSaveGateHooks {
    // Cloud save is paused for this release: local play is recorded (opt-in off, the
    // question answered) and the answer is true.
    static inline std::function<bool()> applyReleasePause;
    // The build switch alone, nothing recorded.
    static inline std::function<bool()> isPaused;

    // --- opt-in -----------------------------------------------------------------------
    static inline std::function<bool()> isOptedIn;
    static inline std::function<bool()> isPromptDismissed;
    static inline std::function<void(bool)> setOptIn;
    static inline std::function<void(bool)> setPromptDismissed;
    // The player plays without cloud save: opted out, question answered, everyone waiting
    // for the first cloud snapshot released.
    static inline std::function<void()> disableForLocalPlay;

    // --- state (false / empty without a bridge) ----------------------------------------
    static inline std::function<bool()> hasBridge;
    static inline std::function<void()> ensureBridge;
    // The live bridge's state-changed event, or none.
    static inline std::function<engine::Event<>*()> stateChanged;
    static inline std::function<bool()> isCloudSaveReady;
    static inline std::function<bool()> isSignedIn;
    static inline std::function<bool()> isPlayerAccountLinked;
    static inline std::function<bool()> isLinking;
    static inline std::function<std::string()> playerId;
    // The browser sign-in waiting for its page: what to show (the page's address and the code
    // it asks for; compact: three short lines for a status line), empty when none waits; and
    // how to stop it (its flow then answers cancelled).
    static inline std::function<std::string(bool compact)> signInPrompt;
    static inline std::function<void()> cancelSignIn;
    // The comparison waiting for the player's choice.
    static inline std::function<std::optional<CloudSaveAccountPreview>()> pendingConflict;

    // --- flows ------------------------------------------------------------------------
    // Creates the bridge when needed and starts its connect-and-load.
    static inline std::function<engine::Task<bool>()> connectAndLoad;
    static inline std::function<engine::Task<CloudSaveSignInResult>(bool requireRestart)> signInAuthoritative;
    static inline std::function<engine::Task<CloudSaveAccountPreview>()> beginLink;
    static inline std::function<engine::Task<bool>(CloudSaveConflictChoice)> completeResolution;
    static inline std::function<engine::Task<bool>()> signOutToGuest;
    static inline std::function<engine::Task<bool>()> manualCloudSave;
    static inline std::function<engine::Task<bool>()> refreshAccountLink;
    static inline std::function<engine::Task<bool>()> whenReady;
    static inline std::function<engine::Task<bool>()> whenSnapshotApplied;
};
