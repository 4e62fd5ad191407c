#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

using shape2d::Aabb;
using shape2d::Shape;

// Everything the trigger world keeps between steps. Colliders register while
// enabled and active; proxies are their world shapes as of the last sync.
struct PhysicsWorld {
    struct Proxy {
        Collider2D* c = nullptr;
        int id = 0;
        Shape shape;
        Aabb box;
        Rigidbody2D* body = nullptr;
        int layer = 0;
        bool trigger = false;
        bool large = false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Grid entries carry what the pair filter needs, so most candidate
    // pairs are rejected without touching the proxies.
    struct Entry {
        int proxy;
        int cx, cy;
        unsigned flags;  // kTrigger | kBody
        int layer;       // 0..31, or kNoLayer
        Aabb box;
    };
    // Layers outside 0..31 pair with everything.
    static constexpr int kNoLayer = 32;
    static int MatrixLayer(int layer) { return layer >= 0 && layer < 32 ? layer : kNoLayer; }
    static constexpr unsigned kTrigger = 1, kBody = 2;
    struct Contact {
        uint64_t key;
        Collider2D* a;  // the lower instance id
        Collider2D* b;
        std::shared_ptr<LifeToken> ta, tb;
        // Which sides heard the enter: an exit goes only to those, so every
        // object sees balanced enter/exit pairs even when a handler cuts a
        // contact short in the middle of its enter delivery.
        bool toldA = false, toldB = false;
        // Ended by an unregister since the step: kept in place (erasing from the
        // middle would move every later contact) and dropped by the next step.
        bool ended = false;
    };
    enum class Kind { Enter, Stay, Exit };

    static constexpr int kLargeCells = 64;

    std::vector<Collider2D*> colliders;
    std::vector<Proxy> proxies;
    std::vector<Rigidbody2D*> bodies;
    std::vector<Contact> contacts;  // sorted by key
    int endedContacts = 0;
    // The contacts' keys with their halves swapped, sorted: a collider's contacts
    // as the higher id, so unregistering it finds them without a walk.
    std::vector<uint64_t> byHigh;
    // Bit b of ignored[a]: layers a and b never pair.
    uint64_t ignored[kNoLayer + 1] = {};

    // Step scratch, kept between steps so a step allocates nothing once warm.
    std::vector<Contact> nowBuf, oldBuf, exitBuf;
    std::vector<uint64_t> enterKeys, stayKeys;
    std::vector<Rigidbody2D*> bodyScratch;
    // Handler targets of the deliveries in progress (they nest through Unregister),
    // and the contacts an unregister is ending.
    std::vector<Component*> targetStack;
    std::vector<uint64_t> keyStack;
    std::vector<Contact> endedStack;

    bool synced = false;
    bool autoSimulation = true;
    bool autoSync = true;
    float cell = 2.0f;  // a few enemy widths: most shapes land in one to four cells
    float invCell = 0.5f;
    uint64_t unregisterCount = 0;  // contacts can only end mid-delivery through Unregister
    uint64_t bodyVersion = 0;
    uint64_t seenBodyVersion = ~0ull;
    uint64_t seenHierarchyVersion = ~0ull;
    uint64_t bodyEpoch = 0;
    int simulating = 0;

    // Broad phase: entries bucketed by hashed cell, plus oversized shapes.
    // Only the buckets in use are ever walked, so a sync costs O(entries).
    static constexpr uint32_t kBuckets = 4096;
    std::vector<int> bucketStart = std::vector<int>(kBuckets, 0);
    std::vector<int> bucketCount = std::vector<int>(kBuckets, 0);
    std::vector<int> bucketTriggers = std::vector<int>(kBuckets, 0);  // triggers sit first in a bucket
    std::vector<int> cursor = std::vector<int>(kBuckets, 0);
    std::vector<int> fillRest = std::vector<int>(kBuckets, 0);
    std::vector<uint32_t> usedBuckets;
    std::vector<Entry> entries;
    std::vector<int> large;

    // Query scratch.
    std::vector<uint32_t> stamps;
    uint32_t stamp = 0;
    std::vector<std::pair<int, Collider2D*>> found;

    void Clear() {
        for (auto* c : colliders) c->slot_ = -1;
        for (auto* b : bodies) b->registered_ = false;
        *this = PhysicsWorld{};
    }

    static uint64_t Swapped(uint64_t key) { return (key << 32) | (key >> 32); }
    void RebuildByHigh() {
        byHigh.clear();
        for (const Contact& c : contacts) byHigh.push_back(Swapped(c.key));
        std::sort(byHigh.begin(), byHigh.end());
    }
    void EndContact(uint64_t key) {
        if (Contact* c = FindContact(key)) {
            c->ended = true;
            ++endedContacts;
        }
    }
    bool LayersPair(int a, int b) const { return !((ignored[MatrixLayer(a)] >> MatrixLayer(b)) & 1u); }

    int CellOf(float v) const {
        float f = v * invCell;
        if (!(f == f)) return 0;
        f = std::clamp(f, -1048576.0f, 1048576.0f);
        int i = static_cast<int>(f);
        return f < static_cast<float>(i) ? i - 1 : i;  // floor without a libm call
    }
    uint32_t Bucket(int cx, int cy) const {
        uint32_t h = static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u;
        return h & (kBuckets - 1);
    }

    void Sync() {
        uint64_t hv = Transform::HierarchyVersion();
        if (hv != seenHierarchyVersion || bodyVersion != seenBodyVersion) {
            seenHierarchyVersion = hv;
            seenBodyVersion = bodyVersion;
            ++bodyEpoch;
        }
        proxies.resize(colliders.size());
        size_t cellEntries = 0;
        large.clear();
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider2D* c = colliders[i];
            Proxy& p = proxies[i];
            p.c = c;
            p.id = c->GetInstanceID();
            p.shape = c->WorldShape();
            p.box = p.shape.Bounds();
            if (c->bodyCacheVersion_ != bodyEpoch) {
                c->cachedBody_ = c->attachedRigidbody();
                c->bodyCacheVersion_ = bodyEpoch;
            }
            p.body = c->cachedBody_;
            p.layer = c->layer();
            p.trigger = c->isTrigger;
            p.x0 = CellOf(p.box.min.x);
            p.y0 = CellOf(p.box.min.y);
            p.x1 = CellOf(p.box.max.x);
            p.y1 = CellOf(p.box.max.y);
            int64_t span = int64_t(p.x1 - p.x0 + 1) * int64_t(p.y1 - p.y0 + 1);
            p.large = span > kLargeCells;
            if (p.large)
                large.push_back(static_cast<int>(i));
            else
                cellEntries += static_cast<size_t>(span);
        }
        for (uint32_t b : usedBuckets) bucketCount[b] = bucketTriggers[b] = 0;
        usedBuckets.clear();
        for (auto& p : proxies) {
            if (p.large) continue;
            for (int y = p.y0; y <= p.y1; ++y)
                for (int x = p.x0; x <= p.x1; ++x) {
                    uint32_t b = Bucket(x, y);
                    if (bucketCount[b]++ == 0) usedBuckets.push_back(b);
                    bucketTriggers[b] += p.trigger;
                }
        }
        int running = 0;
        for (uint32_t b : usedBuckets) {
            bucketStart[b] = running;
            running += bucketCount[b];
        }
        entries.resize(cellEntries);
        // Triggers fill a bucket from its start, the rest from after them.
        for (uint32_t b : usedBuckets) {
            cursor[b] = bucketStart[b];
            fillRest[b] = bucketStart[b] + bucketTriggers[b];
        }
        for (size_t i = 0; i < proxies.size(); ++i) {
            auto& p = proxies[i];
            if (p.large) continue;
            unsigned flags = (p.trigger ? kTrigger : 0u) | (p.body ? kBody : 0u);
            for (int y = p.y0; y <= p.y1; ++y)
                for (int x = p.x0; x <= p.x1; ++x) {
                    uint32_t b = Bucket(x, y);
                    int slot = p.trigger ? cursor[b]++ : fillRest[b]++;
                    entries[slot] = {static_cast<int>(i), x, y, flags, MatrixLayer(p.layer), p.box};
                }
        }
        stamps.resize(proxies.size());
        synced = true;
    }

    void EnsureSynced() {
        if (autoSync || !synced) Sync();
    }

    bool PairQualifies(const Proxy& a, const Proxy& b) const {
        if (a.c == b.c) return false;
        if (!LayersPair(a.layer, b.layer)) return false;
        if (!a.trigger && !b.trigger) return false;
        if (!a.body && !b.body) return false;
        return !(a.body && a.body == b.body);
    }

    static uint64_t Key(int idA, int idB) {
        if (idA > idB) std::swap(idA, idB);
        return (static_cast<uint64_t>(static_cast<uint32_t>(idA)) << 32) | static_cast<uint32_t>(idB);
    }

    void AddPair(const Proxy& a, const Proxy& b, std::vector<Contact>& out) {
        if (!shape2d::Overlaps(a.shape, b.shape)) return;
        const Proxy& lo = a.id < b.id ? a : b;
        const Proxy& hi = a.id < b.id ? b : a;
        out.push_back({Key(a.id, b.id), lo.c, hi.c, nullptr, nullptr});
    }

    void FindPairs(std::vector<Contact>& out) {
        // Pairs in a shared cell count once: in the cell holding the low
        // corner of the two boxes' intersection. A pair needs a trigger, and
        // triggers lead each bucket, so the outer loop stops at the last one.
        for (uint32_t b : usedBuckets) {
            const int end = bucketStart[b] + bucketCount[b];
            const int triggersEnd = bucketStart[b] + bucketTriggers[b];
            for (int i = bucketStart[b]; i < triggersEnd; ++i) {
                const Entry& ei = entries[i];
                for (int j = i + 1; j < end; ++j) {
                    const Entry& ej = entries[j];
                    unsigned f = ei.flags | ej.flags;
                    if ((f & (kTrigger | kBody)) != (kTrigger | kBody)) continue;
                    if ((ignored[ei.layer] >> ej.layer) & 1u) continue;
                    if (ej.cx != ei.cx || ej.cy != ei.cy || !ei.box.Overlaps(ej.box)) continue;
                    int cx = CellOf(std::max(ei.box.min.x, ej.box.min.x));
                    int cy = CellOf(std::max(ei.box.min.y, ej.box.min.y));
                    if (cx != ei.cx || cy != ei.cy) continue;
                    const Proxy& pa = proxies[ei.proxy];
                    const Proxy& pb = proxies[ej.proxy];
                    if (PairQualifies(pa, pb)) AddPair(pa, pb, out);
                }
            }
        }
        for (size_t li = 0; li < large.size(); ++li) {
            const Proxy& pl = proxies[large[li]];
            for (size_t k = 0; k < proxies.size(); ++k) {
                const Proxy& po = proxies[k];
                if (po.large && static_cast<int>(k) <= large[li]) continue;
                if (!PairQualifies(pl, po) || !pl.box.Overlaps(po.box)) continue;
                AddPair(pl, po, out);
            }
        }
        std::sort(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
    }

    Contact* FindContact(uint64_t key) {
        auto it = std::lower_bound(contacts.begin(), contacts.end(), key,
                                   [](const Contact& c, uint64_t k) { return c.key < k; });
        return it != contacts.end() && it->key == key && !it->ended ? &*it : nullptr;
    }

    static void Call(Kind kind, Component* comp, Collider2D* other) {
        try {
            switch (kind) {
                case Kind::Enter: comp->OnTriggerEnter2D(other); break;
                case Kind::Stay: comp->OnTriggerStay2D(other); break;
                case Kind::Exit: comp->OnTriggerExit2D(other); break;
            }
        } catch (const std::exception& e) {
            Log::Error("Exception in " + comp->TypeName() + " trigger handler: " + e.what());
        } catch (...) {
            Log::Error("Exception in " + comp->TypeName() + " trigger handler");
        }
    }

    // Calls the enabled components of one side's object about the other side.
    // Handlers may destroy or disable anything, so each call re-checks that
    // both colliders live and (for enter/stay) that the contact still stands.
    void SendTo(Kind kind, const Contact& ct, bool sideA) {
        Collider2D* self = sideA ? ct.a : ct.b;
        Collider2D* other = sideA ? ct.b : ct.a;
        const auto& selfTok = sideA ? ct.ta : ct.tb;
        const auto& otherTok = sideA ? ct.tb : ct.ta;
        if (!selfTok->alive || !otherTok->alive) return;
        GameObject* g = self->gameObject();
        if (!g || !g->IsAlive()) return;
        if (kind == Kind::Exit) {
            if (!(sideA ? ct.toldA : ct.toldB)) return;
        } else {
            Contact* live = FindContact(ct.key);
            if (!live) return;
            bool& told = sideA ? live->toldA : live->toldB;
            if (kind == Kind::Stay && !told) return;
            told = true;
        }
        // Only components whose class handles contacts are called. Raw pointers
        // are enough: before each call the component must still be in the
        // object's list (so not freed) and alive (not destroyed). The targets sit
        // on a shared stack, as a handler's Unregister delivers inside this one.
        const size_t base = targetStack.size();
        const auto& comps = g->components();
        for (size_t i = 0; i < comps.size(); ++i)
            if (comps[i]->Phases() & Component::kTriggerPhase) targetStack.push_back(comps[i].get());
        const size_t n = targetStack.size() - base;
        const uint64_t unregisters = unregisterCount;
        for (size_t i = 0; i < n; ++i) {
            if (!selfTok->alive || !otherTok->alive) break;
            if (kind != Kind::Exit && unregisters != unregisterCount && !FindContact(ct.key)) break;
            Component* c = targetStack[base + i];
            const auto& now = g->components();
            bool present = false;
            for (size_t k = 0; !present && k < now.size(); ++k) present = now[k].get() == c;
            if (!present || !c->IsAlive() || !c->enabled()) continue;
            Call(kind, c, other);
        }
        targetStack.resize(base);
    }

    void Deliver(Kind kind, const Contact& ct) {
        SendTo(kind, ct, true);
        SendTo(kind, ct, false);
    }

    void Integrate(float dt) {
        bodyScratch.assign(bodies.begin(), bodies.end());
        for (auto* b : bodyScratch) {
            if (!b->registered_) continue;
            Transform& t = b->transform();
            if (b->hasMoveTarget_) {
                Vector3 p = t.position();
                t.SetPosition({b->moveTarget_.x, b->moveTarget_.y, p.z});
                b->hasMoveTarget_ = false;
            } else if (b->velocity != Vector2{}) {
                t.SetPosition(t.position() + Vector3(b->velocity * dt));
            }
            if (b->hasRotationTarget_) {
                t.SetRotationZ(b->rotationTarget_);
                b->hasRotationTarget_ = false;
            } else if (b->angularVelocity != 0) {
                t.SetRotationZ(t.rotationZ() + b->angularVelocity * dt);
            }
        }
    }

    void Step(float dt) {
        Integrate(dt);
        Sync();
        std::vector<Contact>& now = nowBuf;
        now.clear();
        FindPairs(now);
        std::vector<Contact>& old = oldBuf;
        old.clear();
        old.swap(contacts);
        std::vector<Contact>& exits = exitBuf;
        exits.clear();
        std::vector<uint64_t>& enters = enterKeys;
        std::vector<uint64_t>& stays = stayKeys;
        enters.clear();
        stays.clear();
        size_t i = 0, j = 0;
        while (i < old.size() || j < now.size()) {
            if (i < old.size() && old[i].ended) {
                ++i;
                continue;
            }
            if (j == now.size() || (i < old.size() && old[i].key < now[j].key)) {
                exits.push_back(std::move(old[i++]));
            } else if (i == old.size() || now[j].key < old[i].key) {
                now[j].ta = now[j].a->LifeTokenPtr();
                now[j].tb = now[j].b->LifeTokenPtr();
                enters.push_back(now[j++].key);
            } else {
                now[j].ta = std::move(old[i].ta);
                now[j].tb = std::move(old[i].tb);
                now[j].toldA = old[i].toldA;
                now[j].toldB = old[i].toldB;
                stays.push_back(now[j].key);
                ++i;
                ++j;
            }
        }
        contacts.swap(now);
        endedContacts = 0;
        old.clear();
        RebuildByHigh();
        for (auto& c : exits) Deliver(Kind::Exit, c);
        exits.clear();
        DeliverLive(Kind::Enter, enters);
        DeliverLive(Kind::Stay, stays);
    }

    // Enter and stay go to contacts still standing when their turn comes.
    void DeliverLive(Kind kind, const std::vector<uint64_t>& keys) {
        for (uint64_t key : keys) {
            const Contact* live = FindContact(key);
            if (!live) continue;
            Contact copy = *live;  // the record may move while handlers run
            Deliver(kind, copy);
        }
    }

    // Candidates from the grid cells under box (or all proxies when that is cheaper).
    template <class Fn>
    void ForCandidates(const Aabb& box, Fn&& fn) {
        if (++stamp == 0) {
            std::fill(stamps.begin(), stamps.end(), 0u);
            stamp = 1;
        }
        int x0 = CellOf(box.min.x), y0 = CellOf(box.min.y), x1 = CellOf(box.max.x), y1 = CellOf(box.max.y);
        int64_t cells = int64_t(x1 - x0 + 1) * int64_t(y1 - y0 + 1);
        if (cells > static_cast<int64_t>(proxies.size()) || !(box.min.x == box.min.x) || !(box.max.y == box.max.y)) {
            for (size_t k = 0; k < proxies.size(); ++k) fn(static_cast<int>(k));
            return;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                uint32_t b = Bucket(x, y);
                for (int e = bucketStart[b], end = e + bucketCount[b]; e < end; ++e) {
                    const Entry& en = entries[e];
                    if (en.cx != x || en.cy != y || stamps[en.proxy] == stamp) continue;
                    stamps[en.proxy] = stamp;
                    fn(en.proxy);
                }
            }
        for (int k : large) fn(k);
    }

    template <class Narrow>
    int Overlap(const Aabb& box, int mask, const Collider2D* exclude, Narrow&& narrow, std::span<Collider2D*> out) {
        EnsureSynced();
        found.clear();
        ForCandidates(box, [&](int k) {
            const Proxy& p = proxies[k];
            if (p.c == exclude || !LayerMask(mask).Contains(p.layer) || !p.box.Overlaps(box)) return;
            if (narrow(p.shape)) found.emplace_back(p.id, p.c);
        });
        std::sort(found.begin(), found.end());
        size_t n = std::min(found.size(), out.size());
        for (size_t k = 0; k < n; ++k) out[k] = found[k].second;
        return static_cast<int>(n);
    }

    template <class Narrow>
    Collider2D* OverlapFirst(const Aabb& box, int mask, Narrow&& narrow) {
        Collider2D* one[1] = {nullptr};
        return Overlap(box, mask, nullptr, narrow, std::span<Collider2D*>(one)) ? one[0] : nullptr;
    }
};

namespace {

PhysicsWorld& W() {
    static PhysicsWorld w;
    return w;
}

FrameHook stepHook(FramePhase::FixedPhysics, "Physics2D.Simulate", [] {
    if (W().autoSimulation) Physics2D::Simulate(Time::fixedDeltaTime());
});

ResetHook resetHook("Physics2D.Reset", [] { Physics2D::Reset(); });

bool ActiveCollider(const Collider2D& c) { return c.isActiveAndEnabled(); }

}  // namespace

// --- registration ---------------------------------------------------------------

void Physics2D::Register(Collider2D* c) {
    auto& w = W();
    if (c->slot_ >= 0) return;
    c->slot_ = static_cast<int>(w.colliders.size());
    c->bodyCacheVersion_ = ~0ull;
    w.colliders.push_back(c);
    w.synced = false;
}

void Physics2D::Unregister(Collider2D* c) {
    auto& w = W();
    if (c->slot_ < 0) return;
    int slot = c->slot_;
    Collider2D* last = w.colliders.back();
    w.colliders[slot] = last;
    last->slot_ = slot;
    w.colliders.pop_back();
    c->slot_ = -1;
    w.synced = false;
    ++w.unregisterCount;
    // Its contacts end now, while both colliders still exist: those where it is
    // the lower id sit together in the key order, the others in byHigh.
    // Exit handlers may unregister others, so the scratch works as a stack.
    const uint64_t id = static_cast<uint32_t>(c->GetInstanceID());
    auto& keys = w.keyStack;
    const size_t kb = keys.size();
    for (auto it = std::lower_bound(w.contacts.begin(), w.contacts.end(), id << 32,
                                    [](const PhysicsWorld::Contact& ct, uint64_t k) { return ct.key < k; });
         it != w.contacts.end() && (it->key >> 32) == id; ++it)
        if (!it->ended) keys.push_back(it->key);
    for (auto it = std::lower_bound(w.byHigh.begin(), w.byHigh.end(), id << 32); it != w.byHigh.end() && (*it >> 32) == id;
         ++it)
        keys.push_back(PhysicsWorld::Swapped(*it));
    if (keys.size() == kb) return;
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(kb), keys.end());
    auto& ended = w.endedStack;
    const size_t eb = ended.size();
    for (size_t k = kb; k < keys.size(); ++k)
        if (const auto* ct = w.FindContact(keys[k])) ended.push_back(*ct);
    for (size_t k = kb; k < keys.size(); ++k) w.EndContact(keys[k]);
    keys.resize(kb);
    for (size_t k = eb; k < ended.size(); ++k) {
        PhysicsWorld::Contact ct = ended[k];  // nested unregisters may move the stack
        w.Deliver(PhysicsWorld::Kind::Exit, ct);
    }
    ended.resize(eb);
}

void Physics2D::RegisterBody(Rigidbody2D* b) {
    auto& w = W();
    if (b->registered_) return;
    b->registered_ = true;
    w.bodies.push_back(b);
    ++w.bodyVersion;
}

void Physics2D::UnregisterBody(Rigidbody2D* b) {
    auto& w = W();
    if (!b->registered_) return;
    b->registered_ = false;
    std::erase(w.bodies, b);
    ++w.bodyVersion;
}

// --- simulation ---------------------------------------------------------------------

void Physics2D::Simulate(float dt) {
    auto& w = W();
    if (w.simulating) {
        Log::Warning("Physics2D.Simulate called from a trigger handler; ignored");
        return;
    }
    ++w.simulating;
    w.Step(dt);
    --w.simulating;
}

void Physics2D::SyncTransforms() { W().Sync(); }
bool Physics2D::autoSimulation() { return W().autoSimulation; }
void Physics2D::SetAutoSimulation(bool on) { W().autoSimulation = on; }
bool Physics2D::autoSyncTransforms() { return W().autoSync; }
void Physics2D::SetAutoSyncTransforms(bool on) { W().autoSync = on; }
float Physics2D::cellSize() { return W().cell; }
void Physics2D::SetCellSize(float size) {
    if (!(size > 0.01f)) size = 0.01f;
    W().cell = size;
    W().invCell = 1.0f / size;
    W().synced = false;
}
int Physics2D::ContactCount() { return static_cast<int>(W().contacts.size()) - W().endedContacts; }

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return;
    auto& w = W();
    const uint64_t a = uint64_t{1} << layerA, b = uint64_t{1} << layerB;
    if (ignore) {
        w.ignored[layerA] |= b;
        w.ignored[layerB] |= a;
    } else {
        w.ignored[layerA] &= ~b;
        w.ignored[layerB] &= ~a;
    }
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) { return !W().LayersPair(layerA, layerB); }
void Physics2D::Reset() { W().Clear(); }

// --- queries --------------------------------------------------------------------------

int Physics2D::OverlapPoint(Vector2 p, std::span<Collider2D*> results, int mask) {
    Aabb box{p, p};
    return W().Overlap(box, mask, nullptr, [p](const Shape& s) { return shape2d::ContainsPoint(s, p); }, results);
}

Collider2D* Physics2D::OverlapPoint(Vector2 p, int mask) {
    return W().OverlapFirst(Aabb{p, p}, mask, [p](const Shape& s) { return shape2d::ContainsPoint(s, p); });
}

int Physics2D::OverlapCircle(Vector2 c, float r, std::span<Collider2D*> results, int mask) {
    Shape q = shape2d::MakeCircle(c, r);
    return W().Overlap(q.Bounds(), mask, nullptr, [&q](const Shape& s) { return shape2d::Overlaps(s, q); }, results);
}

Collider2D* Physics2D::OverlapCircle(Vector2 c, float r, int mask) {
    Shape q = shape2d::MakeCircle(c, r);
    return W().OverlapFirst(q.Bounds(), mask, [&q](const Shape& s) { return shape2d::Overlaps(s, q); });
}

int Physics2D::OverlapBox(Vector2 c, Vector2 size, float angle, std::span<Collider2D*> results, int mask) {
    Shape q = shape2d::MakeBox(c, size * 0.5f, angle);
    return W().Overlap(q.Bounds(), mask, nullptr, [&q](const Shape& s) { return shape2d::Overlaps(s, q); }, results);
}

Collider2D* Physics2D::OverlapBox(Vector2 c, Vector2 size, float angle, int mask) {
    Shape q = shape2d::MakeBox(c, size * 0.5f, angle);
    return W().OverlapFirst(q.Bounds(), mask, [&q](const Shape& s) { return shape2d::Overlaps(s, q); });
}

int Physics2D::OverlapCollider(const Collider2D& collider, std::span<Collider2D*> results, int mask) {
    if (!ActiveCollider(collider)) return 0;
    Shape q = collider.WorldShape();
    return W().Overlap(q.Bounds(), mask, &collider, [&q](const Shape& s) { return shape2d::Overlaps(s, q); },
                       results);
}

int Physics2D::GetColliders(std::span<Collider2D*> results, int mask) {
    auto& w = W();
    w.EnsureSynced();
    w.found.clear();
    for (auto& p : w.proxies)
        if (LayerMask(mask).Contains(p.layer)) w.found.emplace_back(p.id, p.c);
    std::sort(w.found.begin(), w.found.end());
    size_t n = std::min(w.found.size(), results.size());
    for (size_t k = 0; k < n; ++k) results[k] = w.found[k].second;
    return static_cast<int>(n);
}

int Physics2D::ColliderCount() { return static_cast<int>(W().colliders.size()); }

int Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, std::span<RaycastHit2D> results,
                          int mask) {
    auto& w = W();
    Vector2 dir = direction.Normalized();
    if (dir == Vector2{} || !(distance >= 0) || results.empty()) return 0;
    w.EnsureSynced();
    float maxDist = std::isfinite(distance) ? distance : 1e30f;
    struct Hit {
        float t;
        int id;
        RaycastHit2D h;
    };
    std::vector<Hit> hits;
    for (auto& p : w.proxies) {
        if (!LayerMask(mask).Contains(p.layer) || !shape2d::RayHitsAabb(p.box, origin, dir, maxDist)) continue;
        shape2d::RayHit rh;
        if (!shape2d::Raycast(p.shape, origin, dir, maxDist, &rh)) continue;
        RaycastHit2D h;
        h.collider = p.c;
        h.point = rh.point;
        h.normal = rh.normal;
        h.distance = rh.t;
        h.fraction = std::isfinite(distance) && distance > 0 ? rh.t / distance : 0.0f;
        hits.push_back({rh.t, p.id, h});
    }
    std::sort(hits.begin(), hits.end(),
              [](const Hit& a, const Hit& b) { return a.t != b.t ? a.t < b.t : a.id < b.id; });
    size_t n = std::min(hits.size(), results.size());
    for (size_t k = 0; k < n; ++k) results[k] = hits[k].h;
    return static_cast<int>(n);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int mask) {
    RaycastHit2D one[1];
    return RaycastAll(origin, direction, distance, std::span<RaycastHit2D>(one), mask) ? one[0] : RaycastHit2D{};
}

bool Physics2D::IsTouching(const Collider2D& a, const Collider2D& b) {
    return ActiveCollider(a) && ActiveCollider(b) && a.IsTouching(b);
}

ColliderDistance2D Physics2D::Distance(const Collider2D& a, const Collider2D& b) {
    if (!ActiveCollider(a) || !ActiveCollider(b) || &a == &b) return {};
    return a.Distance(b);
}

Vector2 Physics2D::ClosestPoint(Vector2 point, const Collider2D& collider) { return collider.ClosestPoint(point); }

}  // namespace engine
