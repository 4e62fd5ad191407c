#include "engine/render/SdlDraw.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

bool Exists(const char* path) {
    SDL_RWops* f = SDL_RWFromFile(path, "rb");
    if (!f) return false;
    SDL_RWclose(f);
    return true;
}

const char* FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (Exists(p)) return p;
    return *paths.begin();
}

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_BlendMode ToSdl(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

}  // namespace

const char* RegularFontPath() {
    return FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/TTF/DejaVuSans.ttf"});
}

const char* BoldFontPath() {
    return FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"});
}

struct SdlDraw::Impl {
    SDL_Renderer* renderer = nullptr;
    uint64_t frame = 0;

    struct TextureEntry {
        std::weak_ptr<Texture> source;
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
    };
    std::unordered_map<const Texture*, TextureEntry> textures;

    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    std::map<std::string, TextEntry, std::less<>> texts;
    std::map<std::tuple<bool, bool, int>, TTF_Font*> fonts;
    bool ttfReady = false;
    bool fontWarned = false;
    std::vector<SDL_Vertex> scratch;
    std::string keyScratch;
    std::vector<uint8_t> upload;

    ~Impl() {
        for (auto& [k, e] : textures)
            if (e.texture) SDL_DestroyTexture(e.texture);
        for (auto& [k, e] : texts)
            if (e.texture) SDL_DestroyTexture(e.texture);
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
    }

    int Height() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return h;
    }

    SDL_Texture* TextureFor(const std::shared_ptr<Texture>& tex) {
        if (!tex) return nullptr;
        auto& e = textures[tex.get()];
        if (e.texture && (e.source.expired() || e.source.lock() != tex)) {
            SDL_DestroyTexture(e.texture);
            e = TextureEntry{};
        }
        if (e.texture && e.version == tex->version()) return e.texture;
        if (!e.texture) {
            e.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex->width(),
                                          tex->height());
            if (!e.texture) {
                Log::Warning(std::string("Render: cannot create a texture: ") + SDL_GetError());
                textures.erase(tex.get());
                return nullptr;
            }
            e.source = tex;
        }
        // Our rows run bottom-up, SDL's top-down.
        const int w = tex->width(), h = tex->height();
        const size_t row = static_cast<size_t>(w) * 4;
        upload.resize(row * static_cast<size_t>(h));
        const auto& src = tex->data();
        for (int y = 0; y < h; ++y)
            std::copy_n(src.begin() + static_cast<long>(row * static_cast<size_t>(h - 1 - y)), row,
                        upload.begin() + static_cast<long>(row * static_cast<size_t>(y)));
        SDL_UpdateTexture(e.texture, nullptr, upload.data(), static_cast<int>(row));
        SDL_SetTextureScaleMode(e.texture,
                                tex->filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        e.version = tex->version();
        return e.texture;
    }

    template <class Map>
    void Draw(const DrawList& list, Map&& toPixels) {
        for (const auto& b : list.batches) {
            if (b.vertices.empty()) continue;
            SDL_Texture* t = TextureFor(b.texture);
            if (b.texture && !t) continue;
            scratch.clear();
            scratch.reserve(b.vertices.size());
            for (const auto& v : b.vertices) {
                SDL_Vertex s;
                Vector2 p = toPixels(v.position);
                s.position = {p.x, p.y};
                s.color = {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)};
                s.tex_coord = {v.uv.x, 1.0f - v.uv.y};
                scratch.push_back(s);
            }
            SDL_BlendMode mode = ToSdl(b.blend);
            if (t) SDL_SetTextureBlendMode(t, mode);
            SDL_SetRenderDrawBlendMode(renderer, mode);
            SDL_RenderGeometry(renderer, t, scratch.data(), static_cast<int>(scratch.size()), nullptr, 0);
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }

    TTF_Font* Font(bool bold, int px, bool italic = false) {
        if (!ttfReady) return nullptr;
        px = std::clamp(px, 4, 256);
        auto key = std::make_tuple(bold, italic, px);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(bold ? BoldFontPath() : RegularFontPath(), px);
        if (!f && !fontWarned) {
            fontWarned = true;
            Log::Warning(std::string("Render: cannot open the DejaVu font: ") + TTF_GetError());
        }
        if (f && italic) TTF_SetFontStyle(f, TTF_STYLE_ITALIC);
        fonts[key] = f;
        return f;
    }

    TextEntry* Text(std::string_view utf8, const TextStyle& style) {
        if (utf8.empty()) return nullptr;
        int px = static_cast<int>(std::lround(style.pixelSize));
        // The key's buffer is kept: every text run of every frame looks itself up here.
        std::string& key = keyScratch;
        key.clear();
        key.append(style.bold ? "b" : "r").append(style.italic ? "i" : "n");
        char digits[16];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, px);
        key.append(digits, ec == std::errc() ? end : digits).append("|").append(utf8);
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        TTF_Font* font = Font(style.bold, px, style.italic);
        if (!font) return nullptr;
        std::string text(utf8);
        SDL_Surface* surf = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surf) return nullptr;
        TextEntry e;
        e.texture = SDL_CreateTextureFromSurface(renderer, surf);
        e.w = surf->w;
        e.h = surf->h;
        e.lastUsed = frame;
        SDL_FreeSurface(surf);
        if (!e.texture) return nullptr;
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        return &texts.emplace(key, e).first->second;
    }
};

SdlDraw::SdlDraw(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>()) {
    impl_->renderer = renderer;
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        Log::Warning(std::string("Render: text is off, SDL_ttf failed: ") + TTF_GetError());
    impl_->ttfReady = TTF_WasInit() > 0;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

SdlDraw::~SdlDraw() = default;

SDL_Renderer* SdlDraw::renderer() const { return impl_->renderer; }

int SdlDraw::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return w;
}

int SdlDraw::height() const { return impl_->Height(); }

bool SdlDraw::fontsLoaded() const { return impl_->ttfReady && impl_->Font(false, 16) != nullptr; }

void SdlDraw::BeginFrame(Color c) {
    SDL_RenderSetClipRect(impl_->renderer, nullptr);
    SDL_SetRenderDrawColor(impl_->renderer, Byte(c.r), Byte(c.g), Byte(c.b), 255);
    SDL_RenderClear(impl_->renderer);
}

void SdlDraw::DrawWorld(const DrawList& list, const Camera& camera) {
    const float W = static_cast<float>(width()), H = static_cast<float>(height());
    Vector3 c = camera.gameObject() ? camera.transform().position() : Vector3{};
    float size = camera.orthographicSize > 1e-6f ? camera.orthographicSize : 1e-6f;
    float ppu = H / (2 * size);
    impl_->Draw(list, [&](Vector2 w) { return Vector2{(w.x - c.x) * ppu + W / 2, H / 2 - (w.y - c.y) * ppu}; });
}

void SdlDraw::DrawScreen(const DrawList& list) {
    const float H = static_cast<float>(height());
    impl_->Draw(list, [&](Vector2 p) { return Vector2{p.x, H - p.y}; });
}

void SdlDraw::DrawText(std::string_view utf8, const TextStyle& style, Vector2 topLeft, float degrees, float width) {
    if (style.color.a <= 0) return;
    auto* e = impl_->Text(utf8, style);
    if (!e) return;
    SDL_SetTextureColorMod(e->texture, Byte(style.color.r), Byte(style.color.g), Byte(style.color.b));
    SDL_SetTextureAlphaMod(e->texture, Byte(style.color.a));
    SDL_FRect dst{topLeft.x, static_cast<float>(height()) - topLeft.y, width > 0 ? width : static_cast<float>(e->w),
                  static_cast<float>(e->h)};
    if (std::fabs(degrees) < 0.01f) {
        SDL_RenderCopyF(impl_->renderer, e->texture, nullptr, &dst);
    } else {
        SDL_FPoint corner{0, 0};
        SDL_RenderCopyExF(impl_->renderer, e->texture, nullptr, &dst, -degrees, &corner, SDL_FLIP_NONE);
    }
}

Vector2 SdlDraw::MeasureText(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return {};
    TTF_Font* f = impl_->Font(style.bold, static_cast<int>(std::lround(style.pixelSize)));
    if (!f) return {utf8.size() * style.pixelSize * 0.55f, style.pixelSize * 1.2f};
    int w = 0, h = 0;
    std::string text(utf8);
    TTF_SizeUTF8(f, text.c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlDraw::SetClip(Rect r) {
    if (r.width <= 0 || r.height <= 0) {
        ClearClip();
        return;
    }
    int H = height();
    SDL_Rect c{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(H - r.yMax())),
               static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
    SDL_RenderSetClipRect(impl_->renderer, &c);
}

void SdlDraw::ClearClip() { SDL_RenderSetClipRect(impl_->renderer, nullptr); }

void SdlDraw::EndFrame() {
    ++impl_->frame;
    for (auto it = impl_->textures.begin(); it != impl_->textures.end();) {
        if (it->second.source.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = impl_->textures.erase(it);
        } else {
            ++it;
        }
    }
    if (impl_->frame % 60 != 0) return;
    for (auto it = impl_->texts.begin(); it != impl_->texts.end();) {
        if (impl_->frame - it->second.lastUsed > 300) {
            SDL_DestroyTexture(it->second.texture);
            it = impl_->texts.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
