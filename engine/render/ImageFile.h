#pragma once
// PNG files (libpng): art once it exists, screenshots, and tests reading them back.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// nullptr, with the reason in *error, when the file cannot be read.
std::shared_ptr<Texture> LoadPngTexture(const std::string& path, std::string* error = nullptr);

// Writes RGBA pixels, rows top-down `pitch` bytes apart, as a PNG file; false, with
// the reason in *error, when it cannot be written.
bool SavePngRgba(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
                 std::string* error = nullptr);

}  // namespace engine
