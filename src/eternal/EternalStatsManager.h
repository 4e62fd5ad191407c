#pragma once
// The eternal stats bought with eternal souls, as the normal run reads them.
//
// Every value the game reads is also a row of the stat ledger (SourceKind::EternalStats,
// one row per stat), which the ledger silences while the eternal slot is current; the
// field reads the rows, never this manager. The manager's living marks the kind up: a
// few rules (an enemy's dodge) act only with the eternal stats in the game.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class EternalStatsManager : public SingletonBehaviour<EternalStatsManager> {
public:
    // Looks ids up without building a text.
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
    };
    using ValueMap = std::unordered_map<std::string, float, IdHash, std::equal_to<>>;

    // Value of a stat at its bought level; 0 in the eternal slot and for unknown ids.
    float GetStatValue(std::string_view statId) const;
    // A stat's value at its bought level (the stat purchases); its ledger row follows.
    void SetStatValue(std::string_view statId, float value);
    void ClearStatValues();
    const ValueMap& StatValues() const { return statValues_; }

    engine::Event<std::string> OnStatLeveledUp;

    void Awake() override;
    void OnDestroy() override;

private:
    void StateRow(std::string_view statId, float value) const;

    ValueMap statValues_;
};
