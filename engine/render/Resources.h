#pragma once
// Assets by path. The game's data fills the table ("Sprites/Icons/coin" ->
// a sprite); Load falls back to the sprite or clip registries, first by the
// whole path, then by its last part ("coin"), so placeholder art answers
// until real art is registered. An unknown path gives nullptr and one warning.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/audio/AudioClip.h"
#include "engine/render/Sprite.h"

namespace engine {

class Resources {
public:
    static void Register(std::string path, std::shared_ptr<Sprite> sprite);
    static void Register(std::string path, std::shared_ptr<AudioClip> clip);
    // The path answers with whatever the registries hold under that name.
    static void Alias(std::string path, std::string registryName);

    static std::shared_ptr<Sprite> LoadSprite(std::string_view path);
    static std::shared_ptr<AudioClip> LoadClip(std::string_view path);

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        if constexpr (std::is_same_v<T, Sprite>)
            return LoadSprite(path);
        else
            return LoadClip(path);
    }

    static void Reset();
};

}  // namespace engine
