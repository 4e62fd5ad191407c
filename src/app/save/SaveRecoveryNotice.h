#pragma once
// Tells the player, once, that their save could not be read: the store set the
// file aside as a numbered backup and started empty (the log has the reason).
// A panel over the game with the message and an "OK" button; pressing it
// clears the store's recovery note, so no later scene shows it again.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/PrefStore.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

class SaveRecoveryNotice : public engine::Behaviour<SaveRecoveryNotice> {
public:
    static inline SaveRecoveryNotice* Instance = nullptr;

    // Builds the notice when the default store recovered from an unreadable
    // file and nobody has dismissed it yet; nullptr otherwise.
    static SaveRecoveryNotice* ShowIfNeeded();
    static std::string Message(const engine::PrefStore::Recovery& recovery);

    engine::Ref<engine::Button> okButton;
    engine::Ref<engine::Label> messageLabel;

    void Dismiss();
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscription okSub_;
};
