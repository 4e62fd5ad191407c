#pragma once
// PNG files as textures (SDL2_image): art once it exists, and screenshots in tests.
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// nullptr, with the reason in *error, when the file cannot be read.
std::shared_ptr<Texture> LoadPngTexture(const std::string& path, std::string* error = nullptr);

}  // namespace engine
