#pragma once
// The eternal stats bought with eternal souls, as the normal run reads them.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class EternalStatsManager : public SingletonBehaviour<EternalStatsManager> {
public:
    // Looks ids up without building a text: shots and kills ask on every hit.
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
    };

    // Value of a stat at its bought level; 0 in the eternal slot and for unknown ids.
    float GetStatValue(std::string_view statId) const;

    // Values at the bought levels, keyed by stat id (filled by the stat purchases).
    std::unordered_map<std::string, float, IdHash, std::equal_to<>> statValues;
    engine::Event<std::string> OnStatLeveledUp;

    void Awake() override;
    void OnDestroy() override;
};
