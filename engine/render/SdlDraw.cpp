/*
 * Draws triangle batches and text through SDL's renderer, holding draws back so that those with
 * the same texture, blend and clip go out together. DrawWorld and DrawScreen turn vertices into
 * pixels counted from the top left, DrawText finds or renders a text, and all three end in Record,
 * which links an Op into a Group. Flush then issues the groups in order. Two atlases let many
 * small sprites or texts share a texture; before one is emptied the waiting draws are flushed, as
 * they refer to places inside it. EndFrame flushes, then frees what is no longer used.
 */
#include "engine/render/SdlDraw.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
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

// The first path that opens wins. If none does, the first path is still returned, so the caller
// gets a non-null name and the failure shows when TTF_OpenFont tries it. The list must not be
// empty.
const char* FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (Exists(p)) return p;
    return *paths.begin();
}

// Clamping comes first because a value outside 0..1 would not fit the byte: 1.5 gives 255, while
// 0.5 gives 127.5, rounded to 128.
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

// Small textures packed into one big one, row by row, each inside a border that
// repeats its edge pixels: sampled within its own place, bilinear filtering reads
// exactly what a texture of its own clamped at its edges would. Places are not
// given back one by one; a full atlas is emptied whole.
class Atlas {
public:
    static constexpr int kSize = 1024;

    bool Ready(SDL_Renderer* renderer, Uint32 format, SDL_ScaleMode scale) {
        if (texture_) return true;
        // A failed creation is remembered, so the attempt and its warning happen once and callers
        // go on without the atlas.
        if (failed_) return false;
        texture_ = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
        if (!texture_) {
            failed_ = true;
            Log::Warning(std::string("Render: cannot create a texture atlas: ") + SDL_GetError());
            return false;
        }
        SDL_SetTextureScaleMode(texture_, scale);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        return true;
    }
    SDL_Texture* texture() const { return texture_; }
    void Destroy() {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }

    // The inner w x h place of a new entry, or false when the atlas has no room left.
    bool Place(int w, int h, SDL_Rect* inner) {
        // One border pixel on each side, so the largest entry is 1022 x 1022.
        const int ow = w + 2, oh = h + 2;
        if (ow > kSize || oh > kSize) return false;
        // A shelf takes an entry that fills at least three quarters of its height, which limits
        // the wasted rows. A shelf 16 high accepts outer heights 12 to 16; an outer height of 11
        // has to look further or open a shelf.
        for (Shelf& s : shelves_)
            if (oh <= s.h && oh * 4 >= s.h * 3 && s.x + ow <= kSize) {
                *inner = {s.x + 1, s.y + 1, w, h};
                s.x += ow;
                return true;
            }
        // Rounded up to a multiple of 4 so that entries of nearly the same height can share a
        // shelf: outer height 13 opens one of 16, where 14 fits later too.
        const int sh = (oh + 3) & ~3;
        if (top_ + sh > kSize) return false;
        shelves_.push_back({top_, sh, ow});
        *inner = {1, top_ + 1, w, h};
        top_ += sh;
        return true;
    }
    // Forgets the places while the texture and its old pixels stay, so callers must drop the rects
    // they kept and flush the draws that use them before placing anew.
    void Reset() {
        shelves_.clear();
        top_ = 0;
    }

    // Pixels (4 bytes each, rows top-down) into a place, with the border around them.
    void Upload(const SDL_Rect& inner, const uint8_t* pixels, int pitch) {
        const int w = inner.w, h = inner.h, ow = w + 2;
        border_.resize(static_cast<size_t>(ow) * (h + 2) * 4);
        // y runs one row past both ends and is clamped: for h = 4 the source rows are 0, 0, 1, 2,
        // 3, 3. Both w and h must be at least 1, since the first and last pixels of a row are
        // copied outwards.
        for (int y = -1; y <= h; ++y) {
            // Source rows are pitch bytes apart, which for an SDL surface may be more than w * 4;
            // the bordered copy is packed tight.
            const uint8_t* src = pixels + static_cast<size_t>(std::clamp(y, 0, h - 1)) * pitch;
            uint8_t* dst = border_.data() + static_cast<size_t>(y + 1) * ow * 4;
            std::copy_n(src, 4, dst);
            std::copy_n(src, static_cast<size_t>(w) * 4, dst + 4);
            std::copy_n(src + static_cast<size_t>(w - 1) * 4, 4, dst + static_cast<size_t>(w + 1) * 4);
        }
        SDL_Rect outer{inner.x - 1, inner.y - 1, ow, h + 2};
        SDL_UpdateTexture(texture_, &outer, border_.data(), ow * 4);
    }

private:
    // A strip of the atlas: y is its top, h its height and x the next free column.
    struct Shelf {
        int y, h, x;
    };
    SDL_Texture* texture_ = nullptr;
    bool failed_ = false;
    std::vector<Shelf> shelves_;
    int top_ = 0;
    std::vector<uint8_t> border_;
};

struct SdlDraw::Impl {
    SDL_Renderer* renderer = nullptr;
    uint64_t frame = 0;
    // The software renderer (screenshots, tests) draws a rect-shaped pair of triangles as a
    // copy and samples textures by its own rules, so it keeps every texture on its own and
    // gets one call per draw; a GPU renderer gets the sprite atlas and merged calls.
    bool software = false;

    // What the renderer holds for one Texture: an SDL texture of its own, a place in the atlas, or
    // both, each with the version last uploaded there.
    struct TextureEntry {
        std::weak_ptr<Texture> source;
        SDL_Texture* texture = nullptr;  // its own, made when first needed
        uint64_t version = 0;
        SDL_Rect place{};  // in the sprite atlas
        // 0 means that no place is held, which is how emptying the atlas withdraws the places.
        uint64_t placedVersion = 0;
        bool noPlace = false;
    };
    // The key is a bare address, which a new texture may get after an old one dies, so Entry
    // checks the weak pointer too.
    std::unordered_map<const Texture*, TextureEntry> textures;

    struct TextEntry {
        SDL_Texture* own = nullptr;  // only a text too big for the atlas
        // The rect to sample, in the text's own texture or in the atlas, whichever holds it.
        SDL_Rect place{};
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    // Every text run of every frame looks itself up here: hashed, one compare.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TextEntry, KeyHash, std::equal_to<>> texts;
    // Keyed by bold, italic and pixel size; a null value records a font that failed to open.
    std::map<std::tuple<bool, bool, int>, TTF_Font*> fonts;
    bool ttfReady = false;
    bool fontWarned = false;
    std::string keyScratch;
    std::vector<uint8_t> upload;
    // Every text run shares one texture, sampled nearest as SDL made each text's own.
    Atlas textAtlas;
    // Bilinear sprites small enough, and a white block for untextured triangles (GPU only).
    Atlas spriteAtlas;
    SDL_Rect white{};
    // With its border such a sprite is 130 wide and its shelf 132 high, so below the white block's
    // shelf 49 of the largest size fit: 7 shelves of 7.
    static constexpr int kMaxAtlasSprite = 128;

    // The frame's draws wait here, grouped by what they draw with: a draw joins the latest
    // group of its texture, blend and clip unless a group after that one covers a pixel it
    // touches, so every pixel is blended in the same order and the frame looks the same
    // with far fewer texture and state changes.
    struct Op {
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        bool copy = false;
        bool clipped = false;
        SDL_Rect clip{};
        uint32_t first = 0, count = 0;  // vertices of a triangle draw
        SDL_Rect src{};                  // a text's copy
        SDL_FRect dst{};
        double angle = 0;
        SDL_Color color{};
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the pixels it may touch
        // Index of the next op in the same group, -1 at the end. Indices stay valid when ops
        // grows, where pointers would not.
        int next = -1;
    };
    // Ops drawn together: a chain from head to tail in the order recorded, with the box around
    // them. The key is a copy of the first op, read for its texture, blend, copy flag and clip.
    struct Group {
        Op key;
        int head = -1, tail = -1;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::vector<Op> ops;
    std::vector<Group> groups;
    std::vector<SDL_Vertex> vertices, merged;
    bool clipped = false;
    SDL_Rect clip{};
    // Bounds the search per draw. A matching group further back is not found, which costs an extra
    // group but leaves the picture unchanged.
    static constexpr int kGroupsLookedBack = 48;

    // Textures belong to the renderer and fonts to SDL_ttf, so both must still be alive when this
    // runs.
    ~Impl() {
        for (auto& [k, e] : textures)
            if (e.texture) SDL_DestroyTexture(e.texture);
        for (auto& [k, e] : texts)
            if (e.own) SDL_DestroyTexture(e.own);
        textAtlas.Destroy();
        spriteAtlas.Destroy();
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
    }

    int Height() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return h;
    }

    static bool Overlap(const Op& a, float x0, float y0, float x1, float y1) {
        return a.x0 < x1 && x0 < a.x1 && a.y0 < y1 && y0 < a.y1;
    }
    // The clip rect is compared just for clipped ops, since an unclipped op carries whatever rect
    // was set last.
    static bool SameWay(const Op& a, const Op& b) {
        return a.texture == b.texture && a.blend == b.blend && a.copy == b.copy && a.clipped == b.clipped &&
               (!a.clipped || (a.clip.x == b.clip.x && a.clip.y == b.clip.y && a.clip.w == b.clip.w &&
                               a.clip.h == b.clip.h));
    }

    // Expects x0 to y1 to hold the draw's bare bounds. Take sprite A, text B, then sprite C with
    // A's texture: if C misses B it joins A's group and is drawn before B; if it touches B it
    // starts a third group and stays on top.
    void Record(Op op) {
        // A pixel touched lies within a pixel of the vertices' box, and inside the clip.
        op.x0 -= 1;
        op.y0 -= 1;
        op.x1 += 1;
        op.y1 += 1;
        op.clipped = clipped;
        op.clip = clip;
        if (clipped) {
            op.x0 = std::max(op.x0, static_cast<float>(clip.x));
            op.y0 = std::max(op.y0, static_cast<float>(clip.y));
            op.x1 = std::min(op.x1, static_cast<float>(clip.x + clip.w));
            op.y1 = std::min(op.y1, static_cast<float>(clip.y + clip.h));
        }
        int target = -1;
        const int stop = std::max(0, static_cast<int>(groups.size()) - kGroupsLookedBack);
        // Newest group first. Reaching a matching group means that the op touches nothing in the
        // groups after it, so drawing it that early changes no pixel.
        for (int g = static_cast<int>(groups.size()) - 1; g >= stop; --g) {
            const Group& gr = groups[g];
            if (SameWay(gr.key, op)) {
                target = g;
                break;
            }
            // The group's box is a cheap first test. It may span empty space between its ops, so a
            // hit is settled op by op.
            if (gr.x0 < op.x1 && op.x0 < gr.x1 && gr.y0 < op.y1 && op.y0 < gr.y1) {
                bool hit = false;
                for (int i = gr.head; i >= 0 && !hit; i = ops[static_cast<size_t>(i)].next)
                    hit = Overlap(ops[static_cast<size_t>(i)], op.x0, op.y0, op.x1, op.y1);
                // This group must stay underneath, and joining anything older would draw the op
                // below it.
                if (hit) break;
            }
        }
        const int index = static_cast<int>(ops.size());
        ops.push_back(op);
        if (target < 0) {
            Group gr;
            gr.key = op;
            gr.head = gr.tail = index;
            gr.x0 = op.x0, gr.y0 = op.y0, gr.x1 = op.x1, gr.y1 = op.y1;
            groups.push_back(gr);
            return;
        }
        Group& gr = groups[static_cast<size_t>(target)];
        ops[static_cast<size_t>(gr.tail)].next = index;
        gr.tail = index;
        gr.x0 = std::min(gr.x0, op.x0), gr.y0 = std::min(gr.y0, op.y0);
        gr.x1 = std::max(gr.x1, op.x1), gr.y1 = std::max(gr.y1, op.y1);
    }

    // Issues the groups in the order they were opened and the ops of each in the order recorded.
    // No groups means no ops or vertices either, as each recorded op belongs to a group.
    void Flush() {
        if (groups.empty()) return;
        for (const Group& gr : groups) {
            const Op& k = gr.key;
            SDL_RenderSetClipRect(renderer, k.clipped ? &k.clip : nullptr);
            if (k.copy) {
                SDL_SetTextureBlendMode(k.texture, k.blend);
                for (int i = gr.head; i >= 0; i = ops[static_cast<size_t>(i)].next) {
                    const Op& o = ops[static_cast<size_t>(i)];
                    // The tint of a copy lives on the texture, so it is set again for each op; ops
                    // of one group may differ in colour.
                    SDL_SetTextureColorMod(k.texture, o.color.r, o.color.g, o.color.b);
                    SDL_SetTextureAlphaMod(k.texture, o.color.a);
                    if (o.angle == 0) {
                        SDL_RenderCopyF(renderer, k.texture, &o.src, &o.dst);
                    } else {
                        // SDL takes the turning point relative to dst, and 0, 0 is its top-left
                        // corner; passing null would turn it about the centre.
                        SDL_FPoint corner{0, 0};
                        SDL_RenderCopyExF(renderer, k.texture, &o.src, &o.dst, o.angle, &corner, SDL_FLIP_NONE);
                    }
                }
                continue;
            }
            if (k.texture) SDL_SetTextureBlendMode(k.texture, k.blend);
            SDL_SetRenderDrawBlendMode(renderer, k.blend);
            if (software) {
                for (int i = gr.head; i >= 0; i = ops[static_cast<size_t>(i)].next) {
                    const Op& o = ops[static_cast<size_t>(i)];
                    SDL_RenderGeometry(renderer, k.texture, vertices.data() + o.first, static_cast<int>(o.count),
                                       nullptr, 0);
                }
                continue;
            }
            // A group's vertices may lie apart in the shared list with other groups' between them,
            // so they are gathered into one run for a single call.
            merged.clear();
            for (int i = gr.head; i >= 0; i = ops[static_cast<size_t>(i)].next) {
                const Op& o = ops[static_cast<size_t>(i)];
                merged.insert(merged.end(), vertices.begin() + o.first, vertices.begin() + o.first + o.count);
            }
            SDL_RenderGeometry(renderer, k.texture, merged.data(), static_cast<int>(merged.size()), nullptr, 0);
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderSetClipRect(renderer, nullptr);
        // Ops refer to vertices by index and groups to ops, so the three lists are emptied
        // together.
        ops.clear();
        groups.clear();
        vertices.clear();
    }

    // A text's copy from the text atlas as two triangles with its colour on each corner.
    void AddTextQuad(Op op) {
        // Texture coordinates are fractions of the atlas side: a place at x = 1 that is 30 wide
        // runs from 1/1024 to 31/1024.
        const float a = 1.0f / Atlas::kSize;
        const float u0 = op.src.x * a, v0 = op.src.y * a, u1 = (op.src.x + op.src.w) * a,
                    v1 = (op.src.y + op.src.h) * a;
        const float x0 = op.dst.x, y0 = op.dst.y, x1 = op.dst.x + op.dst.w, y1 = op.dst.y + op.dst.h;
        // With copy cleared, Flush sends the op as geometry, and SameWay keeps it apart from
        // turned texts, which use the same atlas as copies.
        op.copy = false;
        op.first = static_cast<uint32_t>(vertices.size());
        op.count = 6;
        for (const auto& [x, y, u, v] : {std::array{x0, y0, u0, v0}, std::array{x1, y0, u1, v0},
                                         std::array{x1, y1, u1, v1}, std::array{x0, y0, u0, v0},
                                         std::array{x1, y1, u1, v1}, std::array{x0, y1, u0, v1}})
            vertices.push_back(SDL_Vertex{{x, y}, op.color, {u, v}});
        op.x0 = x0, op.y0 = y0, op.x1 = x1, op.y1 = y1;
        Record(op);
    }

    // Our rows run bottom-up, SDL's top-down.
    const uint8_t* TopDown(const Texture& tex) {
        const int w = tex.width(), h = tex.height();
        const size_t row = static_cast<size_t>(w) * 4;
        // The result lives in a buffer that the next call reuses, so it must be uploaded before
        // then. For h = 3, output row 0 comes from source row 2.
        upload.resize(row * static_cast<size_t>(h));
        const auto& src = tex.data();
        for (int y = 0; y < h; ++y)
            std::copy_n(src.begin() + static_cast<long>(row * static_cast<size_t>(h - 1 - y)), row,
                        upload.begin() + static_cast<long>(row * static_cast<size_t>(y)));
        return upload.data();
    }

    TextureEntry* Entry(const std::shared_ptr<Texture>& tex) {
        auto& e = textures[tex.get()];
        // An expired or different source means that the address now belongs to another texture, so
        // nothing held for the old one applies and the entry starts afresh.
        if (e.source.expired() || e.source.lock() != tex) {
            if (e.texture) SDL_DestroyTexture(e.texture);
            e = TextureEntry{};
            e.source = tex;
        }
        return &e;
    }

    SDL_Texture* OwnTexture(const std::shared_ptr<Texture>& tex) {
        TextureEntry& e = *Entry(tex);
        // An unchanged version skips the upload; a changed one rewrites the pixels of the same SDL
        // texture.
        if (e.texture && e.version == tex->version()) return e.texture;
        if (!e.texture) {
            e.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex->width(),
                                          tex->height());
            if (!e.texture) {
                Log::Warning(std::string("Render: cannot create a texture: ") + SDL_GetError());
                // With the entry gone the next draw tries again. The reference e is dead from here
                // on.
                textures.erase(tex.get());
                return nullptr;
            }
        }
        SDL_UpdateTexture(e.texture, nullptr, TopDown(*tex), tex->width() * 4);
        SDL_SetTextureScaleMode(e.texture,
                                tex->filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        e.version = tex->version();
        return e.texture;
    }

    bool SpriteAtlasReady() {
        // An existing texture means that the white block is placed too, as the two are done
        // together here.
        if (spriteAtlas.texture()) return true;
        if (!spriteAtlas.Ready(renderer, SDL_PIXELFORMAT_RGBA32, SDL_ScaleModeLinear)) return false;
        PlaceWhite();
        return true;
    }
    // Runs right after the atlas is created or reset, when room is certain, so Place's result is
    // not checked. The block is 4 x 4 pixels, 16 bytes a row.
    void PlaceWhite() {
        static const std::vector<uint8_t> block(4 * 4 * 4, 255);
        spriteAtlas.Place(4, 4, &white);
        spriteAtlas.Upload(white, block.data(), 16);
    }

    // The texture's place in the sprite atlas, uploaded, or null when it draws on its own.
    const SDL_Rect* AtlasPlace(const std::shared_ptr<Texture>& tex) {
        // SpriteAtlasReady stands last in the chain, so a texture that fails another test does not
        // cause the atlas to be created.
        if (software || tex->filterMode != FilterMode::Bilinear || tex->width() > kMaxAtlasSprite ||
            tex->height() > kMaxAtlasSprite || tex->width() < 1 || tex->height() < 1 || !SpriteAtlasReady())
            return nullptr;
        TextureEntry& e = *Entry(tex);
        if (e.noPlace) return nullptr;
        const uint64_t version = tex->version();
        if (e.placedVersion == version) return &e.place;
        // A texture that changed while placed skips Place and is uploaded over its old pixels, so
        // it takes up room once however often it changes.
        if (e.placedVersion == 0 && !spriteAtlas.Place(tex->width(), tex->height(), &e.place)) {
            // Full: start again with the textures drawn from now on.
            Flush();
            spriteAtlas.Reset();
            // Places handed out before the reset no longer count; each texture gets a new one when
            // it is next drawn. The white block goes in first because untextured triangles depend
            // on it.
            for (auto& [k, other] : textures) other.placedVersion = 0;
            PlaceWhite();
            if (!spriteAtlas.Place(tex->width(), tex->height(), &e.place)) {
                e.noPlace = true;
                return nullptr;
            }
        }
        spriteAtlas.Upload(e.place, TopDown(*tex), tex->width() * 4);
        e.placedVersion = version;
        return &e.place;
    }

    template <class Map>
    void Draw(const DrawList& list, Map&& toPixels) {
        for (const auto& b : list.batches) {
            if (b.vertices.empty()) continue;
            // Where the batch samples: its own texture, or a place in the atlas (u, v scaled
            // into it), or the atlas's white block for plain triangles.
            SDL_Texture* t = nullptr;
            float ox = 0, oy = 0, sx = 1, sy = 1;
            bool inside = true;
            if (b.texture) {
                for (const auto& v : b.vertices)
                    if (v.uv.x < 0 || v.uv.x > 1 || v.uv.y < 0 || v.uv.y > 1) {
                        inside = false;  // clamped or wrapped outside the texture: only its own does that
                        break;
                    }
                const SDL_Rect* place = inside ? AtlasPlace(b.texture) : nullptr;
                if (place) {
                    t = spriteAtlas.texture();
                    const float a = 1.0f / Atlas::kSize;
                    // For a place at 7, 1 of size 64 x 64, uv 0.5, 0.25 becomes (7 + 32) / 1024
                    // and (1 + 48) / 1024, as v is flipped below to suit the top-down rows.
                    ox = place->x * a, oy = place->y * a, sx = place->w * a, sy = place->h * a;
                } else {
                    t = OwnTexture(b.texture);
                    if (!t) continue;
                }
            } else if (!software && SpriteAtlasReady()) {
                t = spriteAtlas.texture();
                const float a = 1.0f / Atlas::kSize;
                // A scale of 0 sends every vertex to the centre of the white block whatever its
                // uv, which leaves the vertex colour to decide the pixel.
                ox = (white.x + white.w * 0.5f) * a, oy = (white.y + white.h * 0.5f) * a, sx = 0, sy = 0;
            }
            Op op;
            op.texture = t;
            op.blend = ToSdl(b.blend);
            // Read after AtlasPlace, which may flush and so empty the vertex list.
            op.first = static_cast<uint32_t>(vertices.size());
            op.count = static_cast<uint32_t>(b.vertices.size());
            // The box starts inverted, so the first vertex sets all four sides.
            op.x0 = op.y0 = std::numeric_limits<float>::max();
            op.x1 = op.y1 = std::numeric_limits<float>::lowest();
            for (const auto& v : b.vertices) {
                SDL_Vertex s;
                Vector2 p = toPixels(v.position);
                s.position = {p.x, p.y};
                s.color = {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)};
                s.tex_coord = {ox + v.uv.x * sx, oy + (1.0f - v.uv.y) * sy};
                vertices.push_back(s);
                op.x0 = std::min(op.x0, p.x), op.x1 = std::max(op.x1, p.x);
                op.y0 = std::min(op.y0, p.y), op.y1 = std::max(op.y1, p.y);
            }
            Record(op);
        }
    }

    TTF_Font* Font(bool bold, int px, bool italic = false) {
        if (!ttfReady) return nullptr;
        // Clamped before the key is built, so sizes beyond 4..256 share the font at the limit.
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
        // A null is stored as well, so a font that failed is not opened again for each text.
        fonts[key] = f;
        return f;
    }

    // Forgets every text in the atlas (the draws waiting for them go first).
    void EmptyTextAtlas() {
        Flush();
        for (auto it = texts.begin(); it != texts.end();)
            if (it->second.own)
                ++it;
            else
                it = texts.erase(it);
        textAtlas.Reset();
    }

    TextEntry* Text(std::string_view utf8, const TextStyle& style) {
        if (utf8.empty()) return nullptr;
        int px = static_cast<int>(std::lround(style.pixelSize));
        // The key's buffer is kept: every text run of every frame looks itself up here.
        std::string& key = keyScratch;
        key.clear();
        // Bold "Hi" at 16 pixels gives bn16|Hi. The part before the first bar has a fixed form, so
        // a bar in the text cannot make two keys alike. Colour is left out: text is rendered white
        // and tinted when drawn, so one entry serves any colour.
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
        e.w = surf->w;
        e.h = surf->h;
        e.lastUsed = frame;
        // Blended text is 32-bit ARGB, as the atlas is; anything else gets a texture of its own.
        bool placed = surf->format->format == SDL_PIXELFORMAT_ARGB8888 && surf->w > 0 && surf->h > 0 &&
                      textAtlas.Ready(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_ScaleModeNearest);
        if (placed && !textAtlas.Place(surf->w, surf->h, &e.place)) {
            // A full atlas is emptied and tried once more; a text too big even for the empty one
            // falls through to its own texture.
            EmptyTextAtlas();
            placed = textAtlas.Place(surf->w, surf->h, &e.place);
        }
        if (placed) {
            if (SDL_MUSTLOCK(surf)) SDL_LockSurface(surf);
            textAtlas.Upload(e.place, static_cast<const uint8_t*>(surf->pixels), surf->pitch);
            if (SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
        } else {
            e.own = SDL_CreateTextureFromSurface(renderer, surf);
            if (e.own) SDL_SetTextureBlendMode(e.own, SDL_BLENDMODE_BLEND);
            e.place = {0, 0, surf->w, surf->h};
        }
        SDL_FreeSurface(surf);
        // Nothing is cached on failure, so the next draw of this text tries again.
        if (!placed && !e.own) return nullptr;
        return &texts.emplace(key, e).first->second;
    }
};

SdlDraw::SdlDraw(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>()) {
    impl_->renderer = renderer;
    // SDL_ttf may already have been started elsewhere, so it is started just when its count is
    // zero. Without it Font gives null and texts are skipped while sprites still draw.
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        Log::Warning(std::string("Render: text is off, SDL_ttf failed: ") + TTF_GetError());
    impl_->ttfReady = TTF_WasInit() > 0;
    SDL_RendererInfo info;
    // A renderer that cannot be queried is treated as software, the path without the sprite atlas
    // and merged calls.
    impl_->software = SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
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
    // Draws left over from before are issued ahead of the clear, so they cannot land on the new
    // frame.
    impl_->Flush();
    impl_->clipped = false;
    SDL_RenderSetClipRect(impl_->renderer, nullptr);
    SDL_SetRenderDrawColor(impl_->renderer, Byte(c.r), Byte(c.g), Byte(c.b), 255);
    SDL_RenderClear(impl_->renderer);
}

void SdlDraw::DrawWorld(const DrawList& list, const Camera& camera) {
    const float W = static_cast<float>(width()), H = static_cast<float>(height());
    Vector3 c = camera.gameObject() ? camera.transform().position() : Vector3{};
    // The lower limit keeps the division below from dividing by zero.
    float size = camera.orthographicSize > 1e-6f ? camera.orthographicSize : 1e-6f;
    // orthographicSize is half the visible height in world units. With W = 800, H = 600 and size
    // 5, ppu is 60, and with the camera at the origin the point 1, 2 lands on 460, 180.
    float ppu = H / (2 * size);
    impl_->Draw(list, [&](Vector2 w) { return Vector2{(w.x - c.x) * ppu + W / 2, H / 2 - (w.y - c.y) * ppu}; });
}

void SdlDraw::DrawScreen(const DrawList& list) {
    // Input y counts up from the bottom: at H = 600, y = 20 becomes 580.
    const float H = static_cast<float>(height());
    impl_->Draw(list, [&](Vector2 p) { return Vector2{p.x, H - p.y}; });
}

void SdlDraw::DrawText(std::string_view utf8, const TextStyle& style, Vector2 topLeft, float degrees, float width) {
    if (style.color.a <= 0) return;
    // This call may flush and empty the atlas, so the op is filled from the entry after it
    // returns; the pointer is used at once and not kept.
    auto* e = impl_->Text(utf8, style);
    if (!e) return;
    Impl::Op op;
    op.copy = true;
    op.texture = e->own ? e->own : impl_->textAtlas.texture();
    op.src = e->place;
    op.color = {Byte(style.color.r), Byte(style.color.g), Byte(style.color.b), Byte(style.color.a)};
    // A positive width stretches or squeezes the text to that many pixels, while the height stays
    // as rendered.
    op.dst = {topLeft.x, static_cast<float>(height()) - topLeft.y, width > 0 ? width : static_cast<float>(e->w),
              static_cast<float>(e->h)};
    const bool upright = std::fabs(degrees) < 0.01f;
    if (upright && !impl_->software && !e->own) {
        // A GPU renderer draws each copy on its own; as two triangles of the shared text
        // texture, the frame's texts join one draw like the sprites do.
        impl_->AddTextQuad(op);
        return;
    }
    if (upright) {
        op.x0 = op.dst.x, op.y0 = op.dst.y, op.x1 = op.dst.x + op.dst.w, op.y1 = op.dst.y + op.dst.h;
    } else {
        // Turned about its top-left corner: within the corner's reach in every direction.
        op.angle = -degrees;
        // The diagonal is the furthest any pixel gets from the corner: a 30 x 40 text reaches 50.
        const float reach = std::hypot(op.dst.w, op.dst.h);
        op.x0 = op.dst.x - reach, op.y0 = op.dst.y - reach, op.x1 = op.dst.x + reach, op.y1 = op.dst.y + reach;
    }
    impl_->Record(op);
}

Vector2 SdlDraw::MeasureText(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return {};
    TTF_Font* f = impl_->Font(style.bold, static_cast<int>(std::lround(style.pixelSize)));
    // Without a font an estimate still gives layout a size: 5 bytes at 20 pixels measure 55 x 24.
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
    impl_->clipped = true;
    // SDL wants the top edge counted from above: at H = 600 a rect whose yMax is 150 starts at
    // 450. Record copies the clip into each op, so a change here does not affect draws already
    // waiting.
    impl_->clip = {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(H - r.yMax())),
                   static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
}

void SdlDraw::ClearClip() { impl_->clipped = false; }

void SdlDraw::EndFrame() {
    // Flushing comes first because waiting draws may still name the textures freed below.
    impl_->Flush();
    ++impl_->frame;
    for (auto it = impl_->textures.begin(); it != impl_->textures.end();) {
        if (it->second.source.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            // A dead sprite's atlas place stays taken until the atlas is emptied.
            it = impl_->textures.erase(it);
        } else {
            ++it;
        }
    }
    if (impl_->frame % 60 != 0) return;
    for (auto it = impl_->texts.begin(); it != impl_->texts.end();) {
        // Checked once in 60 frames: a text last used in frame 100 survives the check at 360, a
        // gap of 260, and goes at 420, a gap of 320.
        if (impl_->frame - it->second.lastUsed > 300) {
            if (it->second.own) SDL_DestroyTexture(it->second.own);
            it = impl_->texts.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
