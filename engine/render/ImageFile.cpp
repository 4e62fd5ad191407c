#include "engine/render/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace engine {

std::shared_ptr<Texture> LoadPngTexture(const std::string& path, std::string* error) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto tex = Texture::Create(rgba->w, rgba->h);
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    SDL_LockSurface(rgba);
    const auto* px = static_cast<const uint8_t*>(rgba->pixels);
    // Files run top-down, textures bottom-up.
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(px + static_cast<size_t>(y) * rgba->pitch, row,
                    tex->data().begin() + static_cast<long>(row * static_cast<size_t>(rgba->h - 1 - y)));
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    tex->name = path;
    tex->Apply();
    return tex;
}

}  // namespace engine
