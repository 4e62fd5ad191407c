#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

using shape2d::Aabb;
using shape2d::Shape;

// Everything the trigger world keeps between steps. Colliders register while
// enabled and active; proxies are their world shapes as of the last sync.
struct PhysicsWorld {
    struct Proxy {
        // What the sync compares for a collider that stood still comes first: one
        // cache line per proxy for most of a piled crowd.
        Collider2D* c = nullptr;
        Rigidbody2D* body = nullptr;
        // Its filter (Collider2D::SetPairsOnlyWith) while the target lives.
        GameObject* only = nullptr;
        GameObject* g = nullptr;
        // The step whose sync (or a query's before it) last found it changed.
        uint64_t changedFor = 0;
        int id = 0;
        int layer = 0;
        int onlyLayers = 0;
        int heardAny = 0;  // heard[0] | heard[1] | heard[2]
        // Its filter's target's instance id as of the last step that kept it (snapshotStep),
        // noted by the first change after it (with snapOnlyLayers and snapShape below).
        int snapOnlyId = 0;
        // Newly given to its collider: read in full at the next sync.
        bool fresh = true;
        bool trigger = false;
        bool large = false;
        // Its box changed since its cells were worked out.
        bool cellsStale = true;
        // Which of the engine's shapes its collider is (kOtherShape: asked through
        // the virtual ShapeInputs), noted when it joins.
        uint8_t kind = 0;
        // The object's handlers' layers for enter, stay and exit (GameObject::enterLayers...).
        int heard[3] = {};
        Shape shape;
        Aabb box;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int span = 0;     // cells covered (as of cellsStale going false)
        int fillKey = 0;  // (layer, trigger first): the order buckets are filled in
        // The bucket of its one cell, as this sync's count found it (single-cell shapes).
        uint32_t bucket = 0;
        int onlyId = 0;  // the filter's target's instance id, with `only`
        // Its shape and filter as of the last step that kept them (snapshotStep), noted
        // by the first change after it: until then they are the ones above.
        int snapOnlyLayers = 0;
        Shape snapShape;
    };
    // Grid entries carry what the pair filter needs, so most candidate
    // pairs are rejected without touching the proxies.
    struct Entry {
        int proxy;
        int cx, cy;
        unsigned flags;  // kTrigger | kBody | kFiltered, kFirstColumn | kFirstRow of its proxy's cells
        int layer;       // 0..31, or kNoLayer
        int heard;       // the proxy's heardAny
        Aabb box;
        int only;        // the filter's layers (kFiltered), else 0
    };
    // Layers outside 0..31 pair with everything.
    static constexpr int kNoLayer = 32;
    static int MatrixLayer(int layer) { return layer >= 0 && layer < 32 ? layer : kNoLayer; }
    static constexpr unsigned kTrigger = 1, kBody = 2, kFiltered = 4, kFirstColumn = 8, kFirstRow = 16;
    struct Contact {
        uint64_t key;
        Collider2D* a;  // the lower instance id
        Collider2D* b;
        // Which sides heard the enter: an exit goes only to those, so every
        // object sees balanced enter/exit pairs even when a handler cuts a
        // contact short in the middle of its enter delivery.
        bool toldA = false, toldB = false;
        // Ended by an unregister since the step: kept in place (erasing from the
        // middle would move every later contact) and dropped by the next step.
        bool ended = false;
        // On an exit waiting for delivery: one of its colliders has unregistered
        // since (and may be gone), so the rest of its delivery is dropped.
        bool gone = false;
        // Which of enter, stay and exit (bits 1, 2, 4) a handler on each side takes
        // from the other's layer, as of the pairing in routesAtPairs: most contacts
        // of a crowd (arrows flying through it) have none, and their calls are
        // passed by without touching either object.
        uint8_t hearsA = kHearsAll, hearsB = kHearsAll;
        // The higher side's place among the colliders of the step that paired it.
        uint32_t hiRank = 0;
    };
    enum class Kind { Enter, Stay, Exit, Collide };
    static constexpr uint8_t kHearsAll = 7;
    static constexpr uint8_t HearsBit(Kind kind) {
        return kind == Kind::Enter ? 1 : kind == Kind::Stay ? 2 : kind == Kind::Exit ? 4 : 0;
    }
    static constexpr unsigned PhaseOf(Kind kind) {
        switch (kind) {
            case Kind::Enter: return Component::kTriggerEnterPhase;
            case Kind::Stay: return Component::kTriggerStayPhase;
            case Kind::Collide: return Component::kCollisionEnterPhase;
            case Kind::Exit: break;
        }
        return Component::kTriggerExitPhase;
    }
    // A pair found by the broad phase, before it becomes a contact: its sides'
    // places among this step's proxies (what they hear is worked out only for a
    // contact that needs it).
    struct Pair {
        uint64_t key;
        Collider2D* a;
        Collider2D* b;
        uint32_t loRank, hiRank;
    };
    // Entries of one layer inside a bucket: triggers in [start, triggersEnd), the
    // rest up to end.
    struct Run {
        int start, triggersEnd, end, layer;
        int heard;  // what its objects hear, together
        // The layers every entry's filter covers when all are filtered (the aimed
        // arrows), else 0: such a group passes by a whole group that hears nothing
        // from it, so the crowd is never tested against the arrows one by one.
        int onlyAll;
        bool allFiltered;
    };
    // A mask's say on a layer; layers outside 0..31 are let through.
    static bool Admits(int mask, int layer) {
        return mask == -1 || layer < 0 || layer >= 32 || ((static_cast<unsigned>(mask) >> layer) & 1u);
    }

    static constexpr int kLargeCells = 64;
    // Below this many colliders every pair is tried and there is no grid: the
    // usual scene holds a handful, and the grid's buckets cost more than the pairs.
    static constexpr size_t kGridFrom = 24;
    bool gridless = false;
    std::vector<Aabb> smallBoxes = std::vector<Aabb>(kGridFrom);  // the gridless step's boxes, by place

    // Proxies sit in fixed slots: a collider keeps its slot (Collider2D::proxyIndex_)
    // from the sync that merged it in until the sync after it left, so colliders
    // joining and leaving (pools switch them every step) never move another's proxy,
    // and a proxy is read again only when its own collider moved or changed. `order`
    // holds the slots in instance id order as of the last sync, and `rankOf` each
    // slot's place in it: pairs, contacts and every answer go by that place, as the
    // pair and contact order is id order. One that left since leaves kHole in `order`;
    // those that joined since wait in `joining`, in no order. The sync merges both in
    // one pass over the slot numbers alone.
    static constexpr uint32_t kHole = ~0u;
    std::vector<Proxy> proxies;  // by slot; a free slot's collider is null
    std::vector<uint32_t> order, mergedOrder, rankOf, freeSlots, leftSlots;
    // The ids of `order`'s colliders, so the merge compares ids without visiting them.
    std::vector<uint32_t> orderIds, mergedIds;
    std::vector<Collider2D*> joining;
    std::vector<uint32_t> joiningIds;  // merge scratch: the joiners' ids, in their order
    size_t leftHoles = 0;
    // Tests: every sync lays the proxies out afresh in id order, derives every shape
    // and the whole grid again: the reference the shortcuts must match.
    bool readAllEachSync = false;
    // In registration order (the order they move in); a leaver leaves a hole, swept
    // once holes are a quarter of the list, so pools switching bodies on and off
    // pay the same at any size.
    std::vector<Rigidbody2D*> bodies;
    size_t bodyHoles = 0;
    std::vector<Contact> contacts;  // sorted by key
    int endedContacts = 0;
    // Contact indices grouped by the higher side (in index order within a group),
    // so unregistering a collider finds its contacts without a walk: the group of
    // the collider at place r among the step's ids (highIds) is
    // byHigh[highStart[r], highStart[r + 1]). Rebuilt by each step.
    std::vector<uint32_t> byHigh, highStart, highIds;
    // Bit b of ignored[a]: layers a and b never pair.
    uint64_t ignored[kNoLayer + 1] = {};

    // Step scratch, kept between steps so a step allocates nothing once warm.
    std::vector<Contact> nowBuf, oldBuf, exitBuf;
    std::vector<Pair> pairs, pairScratch;
    std::vector<Run> runs, otherRuns;
    // GameObject::TriggerRoutesVersion when the last step paired: the contacts'
    // hears flags hold while it has not moved.
    uint64_t routesAtPairs = ~0ull;
    // Pairs found this step as bits (row: lower proxy, column: higher), read out
    // row by row in key order instead of sorting them; all clear between steps.
    // Rows and their first and last touched words are noted as bits go in.
    static constexpr size_t kPairBitsLimit = 4096;  // proxies; above it pairs are sorted
    bool pairsAsBits = false;
    size_t rowWords = 0;
    std::vector<uint64_t> pairBits, rowsUsed;
    std::vector<uint32_t> rowFirst, rowLast;
    // Indices into contacts: it neither grows nor shrinks while a step delivers.
    std::vector<uint32_t> enterIndices, stayIndices;
    // Bumped by a reset: a delivery in progress stops touching anything.
    static inline uint64_t generation = 0;
    // The enter being delivered (the contact in contacts and the side hearing it), for
    // Physics2D::QuietStaysOfThisEnter; saved and put back around each call, as
    // handlers nest deliveries.
    struct Entering {
        uint32_t index = 0;
        bool sideA = false;
        bool active = false;
    };
    Entering entering;
    std::vector<Rigidbody2D*> bodyScratch;
    // Handler targets of the deliveries in progress (they nest through Unregister),
    // and the contacts an unregister is ending.
    std::vector<Component*> targetStack;
    std::vector<uint32_t> indexStack;
    std::vector<Contact> endedStack;
    // Solid pairs with a dynamic body touching after the last step (sorted keys), this
    // step's, and the enters waiting for delivery (gone: a side unregistered since).
    std::vector<uint64_t> solidKeys, solidNow;
    std::vector<Contact> collideBuf;
    Vector2 gravity{0, -9.81f};

    bool synced = false;
    bool cellSizeChanged = false;
    bool autoSimulation = true;
    bool autoSync = true;
    float cell = 2.0f;  // a few enemy widths: most shapes land in one to four cells
    float invCell = 0.5f;
    // GameObject::TriggerRoutesVersion as the last sync read the proxies' layers.
    uint64_t syncedRoutes = ~0ull;
    int simulating = 0;

    // Broad phase: entries bucketed by hashed cell, plus oversized shapes.
    // Only the buckets in use are ever walked, so a sync costs O(entries).
    static constexpr uint32_t kBuckets = 4096;
    // A bucket's entries are grouped by layer, triggers first in each group, so
    // the pair search skips whole groups the layer matrix keeps apart.
    struct Grid {
        std::vector<int> bucketStart = std::vector<int>(kBuckets, 0);
        std::vector<int> bucketCount = std::vector<int>(kBuckets, 0);
        std::vector<int> cursor = std::vector<int>(kBuckets, 0);
        std::vector<uint32_t> usedBuckets;
        std::vector<Entry> entries;
    };
    // Two grids: `steady` holds the proxies that stood still when it was built and is
    // built again only once enough of them have moved, left or settled beside it;
    // `moving` holds the rest and is built at every sync that finds a change. A piled
    // crowd stands while the arrows fly, so a step bins the arrows, not the crowd.
    // Each proxy is in one of them: inSteady[slot] says whether its steady entries
    // still hold (a proxy that changes or leaves drops out, its entries passed by).
    Grid steady, moving;
    std::vector<uint8_t> inSteady;  // by slot
    bool steadyBuilt = false;
    bool inStepSync = false;
    size_t steadyCount = 0, steadyDropped = 0;
    std::vector<int> large;
    std::vector<int> fillOrder;  // proxies by (layer, trigger first)
    std::vector<uint32_t> movingSlots, steadySlots;
    // The touching pairs within the steady grid as it was laid out (slots).
    // In key order, with what a Pair needs but the ranks (which move as colliders come
    // and go): merged with the step's other pairs instead of going through the bits.
    struct SteadyPair {
        uint64_t key;
        uint32_t lo, hi;  // slots, lower id first
        Collider2D* a;
        Collider2D* b;
    };
    std::vector<SteadyPair> steadyPairs;
    static constexpr int kFillKeys = (kNoLayer + 1) * 2;

    // Query scratch.
    std::vector<uint32_t> stamps;
    uint32_t stamp = 0;
    std::vector<std::pair<int, Collider2D*>> found;

    // Proxies with a standing filter, as of the last sync, and those whose filter at
    // the last step has lifted or changed since.
    std::vector<uint32_t> filtered, lifted;
    // Steps taken, and the last one that kept the colliders' step shapes (it had a
    // filter standing); the contacts a lifted filter had passed by (in key order).
    uint64_t stepCount = 0, snapshotStep = 0;
    std::vector<Contact> silent, mergeScratch;

    // Room for a busy field from the start, so no step grows a buffer mid-run.
    PhysicsWorld() {
        constexpr size_t kColliders = 1024, kContacts = 4096;
        for (auto* v : {&order, &mergedOrder, &rankOf, &freeSlots, &leftSlots, &orderIds, &mergedIds}) v->reserve(kColliders);
        joining.reserve(kColliders / 4);
        joiningIds.reserve(kColliders / 4);
        proxies.reserve(kColliders);
        highIds.reserve(kColliders);
        highStart.reserve(kColliders + 1);
        rowFirst.reserve(kColliders);
        rowLast.reserve(kColliders);
        pairBits.reserve(kColliders * (kColliders / 64));
        rowsUsed.reserve(kColliders / 64);
        for (auto* v : {&contacts, &nowBuf, &oldBuf, &exitBuf}) v->reserve(kContacts);
        filtered.reserve(kColliders);
        lifted.reserve(kColliders / 4);
        silent.reserve(kColliders);
        pairs.reserve(kContacts);
        pairScratch.reserve(kContacts);
        byHigh.reserve(kContacts);
        enterIndices.reserve(kContacts);
        stayIndices.reserve(kContacts);
        for (Grid* g : {&steady, &moving}) {
            g->entries.reserve(kColliders * 2);
            g->usedBuckets.reserve(kColliders);
        }
        inSteady.reserve(kColliders);
        movingSlots.reserve(kColliders);
        steadyPairs.reserve(kContacts);
        steadySlots.reserve(kColliders);
        fillOrder.reserve(kColliders);
        stamps.reserve(kColliders);
        runs.reserve(64);
        otherRuns.reserve(64);
        large.reserve(64);
        Transform::physicsMoved_.reserve(kColliders);
    }

    void Clear() {
        ++generation;
        const auto forget = [](Collider2D* c) {
            c->registered_ = false;
            c->joinSlot_ = -1;
            c->nextOnObject_ = nullptr;
            if (GameObject* g = c->gameObject()) g->registeredColliders_ = nullptr;
        };
        for (uint32_t slot : order)
            if (slot != kHole) forget(proxies[slot].c);
        for (Collider2D* c : joining) forget(c);
        for (auto* b : bodies)
            if (b) b->registered_ = false;
        ForgetMoved();
        *this = PhysicsWorld{};
    }

    // Room for n before an assign, which would size the list exactly: grown by doubling,
    // a field that keeps reaching new highs one body at a time pays a few allocations in
    // all instead of one at each new high.
    template <class T>
    static void Room(std::vector<T>& v, size_t n) {
        if (v.capacity() < n) v.reserve(std::max(n, v.capacity() * 2));
    }

    // Counting sort of the contacts on their higher side's place.
    void RebuildByHigh() {
        const size_t n = order.size();
        // The step's sync left no holes, so the ids by place are orderIds: copied, as a
        // query's sync during delivery may lay orderIds out again.
        Room(highIds, n);
        highIds.assign(orderIds.begin(), orderIds.end());
        Room(highStart, n + 1);
        highStart.assign(n + 1, 0);
        for (const Contact& ct : contacts) ++highStart[ct.hiRank + 1];
        for (size_t r = 0; r < n; ++r) highStart[r + 1] += highStart[r];
        byHigh.resize(contacts.size());
        for (size_t i = 0; i < contacts.size(); ++i) byHigh[highStart[contacts[i].hiRank]++] = static_cast<uint32_t>(i);
        // The scatter moved each start to the next group's: shift them back.
        for (size_t r = n; r > 0; --r) highStart[r] = highStart[r - 1];
        highStart[0] = 0;
    }

    // Stable least-significant-digit sort on an unsigned key: a step sorts thousands
    // of pairs, and this is several times quicker than comparison sorting them.
    template <class T, class KeyOf>
    static void RadixSort(std::vector<T>& v, std::vector<T>& scratch, KeyOf keyOf) {
        const size_t n = v.size();
        if (n < 128) {  // insertion sort: stable, and std::stable_sort would allocate
            for (size_t i = 1; i < n; ++i) {
                T x = std::move(v[i]);
                const uint64_t k = keyOf(x);
                size_t j = i;
                for (; j > 0 && keyOf(v[j - 1]) > k; --j) v[j] = std::move(v[j - 1]);
                v[j] = std::move(x);
            }
            return;
        }
        constexpr int kBits = 11;
        constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1;
        uint64_t any = 0;
        for (const T& x : v) any |= keyOf(x);
        scratch.resize(n);
        uint32_t count[size_t{1} << kBits];
        for (int shift = 0; shift < 64 && (any >> shift) != 0; shift += kBits) {
            std::fill(std::begin(count), std::end(count), 0u);
            for (const T& x : v) ++count[(keyOf(x) >> shift) & kMask];
            if (count[(keyOf(v[0]) >> shift) & kMask] == n) continue;  // one digit everywhere
            uint32_t sum = 0;
            for (uint32_t& c : count) {
                const uint32_t here = c;
                c = sum;
                sum += here;
            }
            for (T& x : v) scratch[count[(keyOf(x) >> shift) & kMask]++] = std::move(x);
            v.swap(scratch);
        }
    }
    bool LayersPair(int a, int b) const { return !((ignored[MatrixLayer(a)] >> MatrixLayer(b)) & 1u); }

    [[gnu::always_inline]] inline int CellOf(float v) const {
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

    static uint32_t IdOf(const Collider2D* c) { return static_cast<uint32_t>(c->GetInstanceID()); }

    // The joiners sorted into the id order and given free slots, the leavers' slots
    // freed and their holes closed. Only slot numbers move; the proxies stay put.
    void MergeMembership() {
        for (uint32_t slot : leftSlots) {
            proxies[slot].c = nullptr;
            LeaveSteady(slot);
            freeSlots.push_back(slot);
        }
        leftSlots.clear();
        std::sort(joining.begin(), joining.end(), [](const Collider2D* x, const Collider2D* y) { return IdOf(x) < IdOf(y); });
        // The slot freed last is taken first: most steps free a few and take a few.
        for (Collider2D* c : joining) {
            uint32_t slot;
            if (!freeSlots.empty()) {
                slot = freeSlots.back();
                freeSlots.pop_back();
            } else {
                slot = static_cast<uint32_t>(proxies.size());
                Room(proxies, proxies.size() + 1);
                proxies.emplace_back();
                Room(rankOf, proxies.size());
                rankOf.push_back(kHole);
                Room(inSteady, proxies.size());
                inSteady.push_back(0);
            }
            Proxy& p = proxies[slot];
            p = Proxy{};
            p.c = c;
            c->proxyIndex_ = slot;
            c->joinSlot_ = -1;
        }
        const size_t n = order.size() + joining.size();  // at most; cut to what was written
        Room(mergedOrder, n);
        Room(mergedIds, n);
        mergedOrder.resize(n);
        mergedIds.resize(n);
        // The joiners' ids side by side, so the merge compares ids without visiting the
        // colliders; every list is walked through plain pointers (the whole order is
        // rewritten at each step a pool switches anything).
        const size_t joiners = joining.size();
        Room(joiningIds, joiners);
        joiningIds.resize(joiners);
        for (size_t k = 0; k < joiners; ++k) joiningIds[k] = IdOf(joining[k]);
        Collider2D* const* const joiner = joining.data();
        const uint32_t* const joinerId = joiningIds.data();
        const uint32_t* const was = order.data();
        const uint32_t* const wasId = orderIds.data();
        uint32_t* const rank = rankOf.data();
        uint32_t* const outSlot = mergedOrder.data();
        uint32_t* const outId = mergedIds.data();
        uint32_t written = 0;
        size_t next = 0;
        const auto join = [&](size_t k) {
            const uint32_t slot = joiner[k]->proxyIndex_;
            rank[slot] = written;
            outSlot[written] = slot;
            outId[written++] = joinerId[k];
        };
        for (size_t r = 0, count = order.size(); r < count; ++r) {
            const uint32_t slot = was[r];
            if (slot == kHole) continue;
            const uint32_t id = wasId[r];
            for (; next < joiners && joinerId[next] < id; ++next) join(next);
            rank[slot] = written;
            outSlot[written] = slot;
            outId[written++] = id;
        }
        for (; next < joiners; ++next) join(next);
        mergedOrder.resize(written);
        mergedIds.resize(written);
        joining.clear();
        leftHoles = 0;
        order.swap(mergedOrder);
        orderIds.swap(mergedIds);
    }

    // The reference layout: every collider in a fresh proxy, slots in id order.
    void LayOutAfresh() {
        for (uint32_t slot : order)
            if (slot != kHole) joining.push_back(proxies[slot].c);
        order.clear();
        orderIds.clear();
        leftSlots.clear();
        freeSlots.clear();
        proxies.clear();
        rankOf.clear();
        inSteady.clear();
        steadyBuilt = false;
        leftHoles = 0;
        MergeMembership();
    }

    void Sync() {
        const bool membershipChanged = !joining.empty() || leftHoles != 0;
        if (readAllEachSync) LayOutAfresh();
        else if (membershipChanged) MergeMembership();
        DrainMoved();
        // No handler, trigger layer or object layer changed anywhere since the last sync:
        // the layers and what the objects hear stand as the proxies hold them.
        const uint64_t routes = GameObject::TriggerRoutesVersion();
        const bool routesHold = routes == syncedRoutes && !readAllEachSync;
        syncedRoutes = routes;
        // The same colliders as the last sync with nothing the grid holds changed:
        // the grid stands as it is.
        bool gridHolds = synced && !membershipChanged && !readAllEachSync;
        filtered.clear();
        lifted.clear();
        for (const uint32_t i : order) {
            Proxy& p = proxies[i];
            Collider2D* c = p.c;
            if (readAllEachSync) {
                c->shapeKnown_ = false;
                c->bodyStale_ = true;
            }
            // Standing, with no filter now or at the last kept step, and nothing that
            // reaches it reported since: only its own settings can have changed.
            if (!p.fresh && routesHold && !c->moved_ && !c->bodyStale_ && c->shapeKnown_ && p.trigger == c->isTrigger &&
                (c->onlyLayers_ | p.snapOnlyId) == 0 && !p.only && InputsHold(*c, p.kind))
                continue;
            if (p.fresh) p.kind = KindOf(*c);
            const bool moved = RefreshShape(*c, p.kind);
            // Looked up again only after a body on its object or above came or went, or
            // its parents changed (MarkBodiesBelow, DrainMoved).
            if (c->bodyStale_) {
                c->cachedBody_ = c->attachedRigidbody();
                c->bodyStale_ = false;
            }
            bool changed = moved || p.fresh || p.body != c->cachedBody_ || p.trigger != c->isTrigger;
            bool heardChanged = false;
            if (!routesHold || p.fresh) {
                GameObject* g = c->gameObject();
                p.g = g;
                const int layer = g ? g->layer() : 0;
                changed = changed || p.layer != layer;
                p.layer = layer;
                p.heard[0] = g ? g->enterLayers() : 0;
                p.heard[1] = g ? g->stayLayers() : 0;
                p.heard[2] = g ? g->exitLayers() : 0;
                heardChanged = (p.heard[0] | p.heard[1] | p.heard[2]) != p.heardAny;
            }
            if (changed) {
                gridHolds = false;
                Changed(i);
                p.fresh = false;
                p.id = c->GetInstanceID();
                p.shape = c->shape_;
                p.box = c->shapeBox_;
                p.cellsStale = true;
                p.body = c->cachedBody_;
                p.trigger = c->isTrigger;
                p.fillKey = MatrixLayer(p.layer) * 2 + (c->isTrigger ? 0 : 1);
            }
            // Grid entries carry the filter flag and what their objects hear.
            GameObject* only = c->onlyLayers_ != 0 ? c->onlyWith_.get() : nullptr;
            if (heardChanged || only != p.only || c->onlyLayers_ != p.onlyLayers) {
                gridHolds = false;
                Changed(i);
                p.only = only;
                p.onlyId = only ? only->GetInstanceID() : 0;
                p.onlyLayers = only ? c->onlyLayers_ : 0;
                p.heardAny = p.heard[0] | p.heard[1] | p.heard[2];
            }
            if (only) filtered.push_back(i);
            // Only a proxy with a filter at the last kept step can have lifted one (the
            // filter then is one of these two): the rest of the crowd is passed at once.
            if ((p.onlyId | p.snapOnlyId) == 0 && !readAllEachSync) continue;
            if (const int was = SnapOnlyId(p);
                was != 0 && SeenAtSnapshot(p) && !(only && p.onlyId == was && p.onlyLayers == SnapOnlyLayers(p)))
                lifted.push_back(i);
        }
        if (gridHolds) return;
        gridless = order.size() < kGridFrom;
        if (gridless) {
            large.clear();
            steadyBuilt = false;
            stamps.resize(proxies.size());
            synced = true;
            return;
        }
        large.clear();
        movingSlots.clear();
        const bool allStale = std::exchange(cellSizeChanged, false);
        const uint64_t now = Epoch();
        // Proxies that stood still at this sync but are not in the steady grid yet.
        size_t settled = 0;
        for (const uint32_t i : order) {
            Proxy& p = proxies[i];
            if (p.cellsStale || allStale) {
                p.x0 = CellOf(p.box.min.x);
                p.y0 = CellOf(p.box.min.y);
                p.x1 = CellOf(p.box.max.x);
                p.y1 = CellOf(p.box.max.y);
                p.cellsStale = false;
                const int64_t span = int64_t(p.x1 - p.x0 + 1) * int64_t(p.y1 - p.y0 + 1);
                p.large = span > kLargeCells;
                p.span = p.large ? 0 : static_cast<int>(span);
            }
            if (p.large) {
                LeaveSteady(i);
                large.push_back(static_cast<int>(i));
                continue;
            }
            if (inSteady[i]) continue;
            movingSlots.push_back(i);
            settled += p.changedFor != now;
        }
        const size_t binned = order.size() - large.size();
        if (!steadyBuilt || allStale || readAllEachSync || steadyDropped * 4 > steadyCount || settled > 8 + binned / 16) {
            // Everything that stood still at this sync goes in; the rest is moving.
            steadySlots.clear();
            movingSlots.clear();
            for (const uint32_t i : order) {
                const Proxy& p = proxies[i];
                if (p.large) continue;
                const bool still = p.changedFor != now && !readAllEachSync;
                inSteady[i] = still;
                (still ? steadySlots : movingSlots).push_back(i);
            }
            Bin(steady, steadySlots);
            steadyPairs.clear();
            for (uint32_t b : steady.usedBuckets) {
                MakeRuns(steady, b, runs);
                PairWithin<true>(steady, runs, [](const Entry&) { return true; }, pairScratch);
            }
            std::sort(steadyPairs.begin(), steadyPairs.end(),
                      [](const SteadyPair& x, const SteadyPair& y) { return x.key < y.key; });
            steadyCount = steadySlots.size();
            steadyDropped = 0;
            steadyBuilt = true;
        }
        Bin(moving, movingSlots);
        stamps.resize(proxies.size());
        synced = true;
    }

    // The step a change found now belongs to: this one in its own sync, else the next.
    uint64_t Epoch() const { return inStepSync ? stepCount : stepCount + 1; }
    void Changed(uint32_t slot) {
        Proxy& p = proxies[slot];
        // Its first change since the last kept step: what a lifting filter reads back
        // (FindSilentPairs) is noted now, before the change lands.
        if (p.changedFor <= snapshotStep) {
            p.snapShape = p.shape;
            p.snapOnlyId = p.onlyId;
            p.snapOnlyLayers = p.onlyLayers;
        }
        p.changedFor = Epoch();
        LeaveSteady(slot);
    }
    // A proxy as of the last kept step. The reference (readAllEachSync) lays every proxy
    // out afresh at each sync, so it keeps the step's state in the colliders instead.
    bool SeenAtSnapshot(const Proxy& p) const {
        return readAllEachSync ? p.c->stepSeen_ == snapshotStep : p.c->registeredAt_ <= snapshotStep;
    }
    const Shape& SnapShape(const Proxy& p) const {
        return readAllEachSync ? p.c->stepShape_ : p.changedFor > snapshotStep ? p.snapShape : p.shape;
    }
    int SnapOnlyId(const Proxy& p) const {
        return readAllEachSync ? p.c->stepOnlyId_ : p.changedFor > snapshotStep ? p.snapOnlyId : p.onlyId;
    }
    int SnapOnlyLayers(const Proxy& p) const {
        return readAllEachSync ? p.c->stepOnlyLayers_ : p.changedFor > snapshotStep ? p.snapOnlyLayers : p.onlyLayers;
    }
    void LeaveSteady(uint32_t slot) {
        if (!inSteady[slot]) return;
        inSteady[slot] = 0;
        ++steadyDropped;
    }

    // Lays the given proxies (in id order, none large) out in the grid's buckets.
    void Bin(Grid& g, const std::vector<uint32_t>& slots) {
        for (uint32_t b : g.usedBuckets) g.bucketCount[b] = 0;
        g.usedBuckets.clear();
        size_t cellEntries = 0;
        // Proxies in (layer, trigger first) order: filling the buckets in that
        // order leaves each bucket grouped the same way.
        int keyCount[kFillKeys + 1] = {};
        for (const uint32_t i : slots) {
            Proxy& p = proxies[i];
            cellEntries += static_cast<size_t>(p.span);
            ++keyCount[p.fillKey + 1];
            if (p.span == 1) {
                const uint32_t b = p.bucket = Bucket(p.x0, p.y0);
                if (g.bucketCount[b]++ == 0) g.usedBuckets.push_back(b);
                continue;
            }
            for (int y = p.y0; y <= p.y1; ++y)
                for (int x = p.x0; x <= p.x1; ++x) {
                    uint32_t b = Bucket(x, y);
                    if (g.bucketCount[b]++ == 0) g.usedBuckets.push_back(b);
                }
        }
        for (int k = 0; k < kFillKeys; ++k) keyCount[k + 1] += keyCount[k];
        fillOrder.resize(static_cast<size_t>(keyCount[kFillKeys]));
        for (const uint32_t i : slots) fillOrder[static_cast<size_t>(keyCount[proxies[i].fillKey]++)] = static_cast<int>(i);
        int running = 0;
        for (uint32_t b : g.usedBuckets) {
            g.bucketStart[b] = running;
            g.cursor[b] = running;
            running += g.bucketCount[b];
        }
        g.entries.resize(cellEntries);
        for (int i : fillOrder) {
            auto& p = proxies[static_cast<size_t>(i)];
            unsigned flags = (p.trigger ? kTrigger : 0u) | (p.body ? kBody : 0u) | (p.only ? kFiltered : 0u);
            const int layer = MatrixLayer(p.layer), only = p.only ? p.onlyLayers : 0;
            if (p.span == 1) {
                g.entries[static_cast<size_t>(g.cursor[p.bucket]++)] = {i,     p.x0,      p.y0, flags | kFirstColumn | kFirstRow,
                                                                        layer, p.heardAny, p.box, only};
                continue;
            }
            for (int y = p.y0; y <= p.y1; ++y)
                for (int x = p.x0; x <= p.x1; ++x) {
                    uint32_t b = Bucket(x, y);
                    const unsigned edge = (x == p.x0 ? kFirstColumn : 0u) | (y == p.y0 ? kFirstRow : 0u);
                    g.entries[static_cast<size_t>(g.cursor[b]++)] = {i, x, y, flags | edge, layer, p.heardAny, p.box, only};
                }
        }
    }

    // Bitwise, as Collider2D::KeptShapeHolds compares (a NaN setting still counts as
    // unchanged), without a library call for every collider of every sync.
    static bool SameBits(const std::array<float, 5>& x, const std::array<float, 5>& y) {
        uint32_t a[5], b[5];
        std::memcpy(a, x.data(), sizeof a);
        std::memcpy(b, y.data(), sizeof b);
        return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]) | (a[4] ^ b[4])) == 0;
    }

    static constexpr uint8_t kCircleShape = 0, kBoxShape = 1, kCapsuleShape = 2, kOtherShape = 3;
    static uint8_t KindOf(const Collider2D& c) {
        const std::type_info& t = typeid(c);
        return t == typeid(CircleCollider2D) ? kCircleShape
             : t == typeid(BoxCollider2D)    ? kBoxShape
             : t == typeid(CapsuleCollider2D) ? kCapsuleShape
                                              : kOtherShape;
    }
    // Collider2D::ShapeKeyInputs read straight from the known classes, without the
    // virtual call (and the object's first line it reads).
    static std::array<float, 5> KeyInputs(const Collider2D& c, uint8_t kind) {
        switch (kind) {
            case kCircleShape: return {c.offset.x, c.offset.y, static_cast<const CircleCollider2D&>(c).radius, 0, 0};
            case kBoxShape: {
                const Vector2 size = static_cast<const BoxCollider2D&>(c).size;
                return {c.offset.x, c.offset.y, size.x, size.y, 0};
            }
            case kCapsuleShape: {
                const auto& cap = static_cast<const CapsuleCollider2D&>(c);
                return {c.offset.x, c.offset.y, cap.size.x, cap.size.y, cap.direction == CapsuleDirection2D::Vertical ? 0.0f : 1.0f};
            }
            default: return c.ShapeKeyInputs();
        }
    }

    // Whether the settings the kept shape was derived from still stand, bitwise as
    // SameBits: circles and boxes compare their own fields (the rest of their key is
    // zeros), without building the key.
    [[gnu::always_inline]] static inline bool InputsHold(const Collider2D& c, uint8_t kind) {
        const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
        const std::array<float, 5>& k = c.shapeInputs_;
        const uint32_t offset = (bits(c.offset.x) ^ bits(k[0])) | (bits(c.offset.y) ^ bits(k[1]));
        switch (kind) {
            case kCircleShape: return (offset | (bits(static_cast<const CircleCollider2D&>(c).radius) ^ bits(k[2]))) == 0;
            case kBoxShape: {
                const Vector2 size = static_cast<const BoxCollider2D&>(c).size;
                return (offset | (bits(size.x) ^ bits(k[2])) | (bits(size.y) ^ bits(k[3]))) == 0;
            }
            default: return SameBits(KeyInputs(c, kind), k);
        }
    }

    // The collider's world shape, derived again only when its transform (or a
    // parent) or its own settings changed since. Returns whether it was. A collider
    // the moved list did not name has the stamp it had: its transform is not read.
    static bool RefreshShape(Collider2D& c, uint8_t kind = kOtherShape) {
        if (!c.moved_ && c.shapeKnown_ && InputsHold(c, kind)) return false;
        c.moved_ = false;
        const uint64_t stamp = c.gameObject()->transform().WorldChangeStamp();
        if (c.shapeKnown_ && stamp == c.shapeStamp_ && InputsHold(c, kind)) return false;
        const std::array<float, 5> inputs = KeyInputs(c, kind);
        c.shape_ = c.WorldShape();
        c.shapeBox_ = c.shape_.Bounds();
        c.shapeStamp_ = stamp;
        c.shapeInputs_ = inputs;
        c.shapeKnown_ = true;
        return true;
    }

    // The registered colliders on g and below it (only watched transforms have any).
    template <class Fn>
    static void ForCollidersBelow(GameObject* g, Fn&& fn) {
        for (Collider2D* c = g->registeredColliders_; c; c = c->nextOnObject_) fn(c);
        if (!(g->transform_.physics_ & Transform::kPhysicsBelow)) return;
        for (GameObject* child : g->transform_.children_)
            if (child->transform_.physics_ & Transform::kPhysicsWatched) ForCollidersBelow(child, fn);
    }
    // A body on g came or went: the colliders that may move with it look theirs up again.
    static void MarkBodiesBelow(GameObject* g) {
        if (!g || !(g->transform_.physics_ & Transform::kPhysicsWatched)) return;
        ForCollidersBelow(g, [](Collider2D* c) { c->bodyStale_ = true; });
    }
    // The transforms that changed since the last sync name the colliders on and under
    // them; a changed chain of parents may have changed their bodies too.
    static void DrainMoved() {
        auto& moved = Transform::physicsMoved_;
        for (GameObject* g : moved) {
            if (!g) continue;
            uint8_t& flags = g->transform_.physics_;
            const bool reparented = flags & Transform::kPhysicsReparented;
            flags &= static_cast<uint8_t>(~(Transform::kPhysicsListed | Transform::kPhysicsReparented));
            ForCollidersBelow(g, [reparented](Collider2D* c) {
                c->moved_ = true;
                c->bodyStale_ = c->bodyStale_ || reparented;
            });
        }
        moved.clear();
    }
    // Forgets the listed transforms (a reset).
    static void ForgetMoved() {
        for (GameObject* g : Transform::physicsMoved_)
            if (g) g->transform_.physics_ &= static_cast<uint8_t>(~(Transform::kPhysicsListed | Transform::kPhysicsReparented));
        Transform::physicsMoved_.clear();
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

    // Whether o's object hears anything from f's layer.
    static bool HearsFrom(const Proxy& o, int layer) { return o.heardAny != 0 && Admits(o.heardAny, layer); }
    // f's filter keeps it from pairing with o in the usual way: o is on one of its
    // layers, and o's object hears nothing from f.
    static bool FilterSkips(const Proxy& f, const Proxy& o) {
        return f.only && Admits(f.onlyLayers, o.layer) && !HearsFrom(o, f.layer);
    }
    // The grid and the oversized loop pass such pairs by; PairTargets makes those
    // with a target.
    static bool FilteredOut(const Proxy& a, const Proxy& b) { return FilterSkips(a, b) || FilterSkips(b, a); }
    static bool FilterAccepts(const Proxy& f, const Proxy& o) { return !FilterSkips(f, o) || o.g == f.only; }

    // Each filtered proxy against the registered colliders of its target.
    void PairTargets(std::vector<Pair>& out) {
        for (uint32_t fi : filtered) {
            const Proxy& f = proxies[fi];
            for (const Collider2D* c = f.only->registeredColliders_; c; c = c->nextOnObject_) {
                const uint32_t oi = c->proxyIndex_;
                if (c->joinSlot_ >= 0 || oi >= proxies.size() || proxies[oi].c != c) continue;
                const Proxy& o = proxies[oi];
                if (!FilterSkips(f, o) || !FilterAccepts(o, f)) continue;  // the grid's, or o refuses
                // Two filters aimed at each other: the lower one makes the pair.
                if (FilterSkips(o, f) && rankOf[oi] < rankOf[fi]) continue;
                if (!PairQualifies(f, o) || !f.box.Overlaps(o.box)) continue;
                AddPair(static_cast<int>(fi), static_cast<int>(oi), out);
            }
        }
    }

    static uint64_t Key(int idA, int idB) {
        if (idA > idB) std::swap(idA, idB);
        return (static_cast<uint64_t>(static_cast<uint32_t>(idA)) << 32) | static_cast<uint32_t>(idB);
    }

    static uint8_t Hears(const Proxy& self, const Proxy& other) {
        uint8_t bits = 0;
        for (int k = 0; k < 3; ++k)
            if (self.heard[k] != 0 && Admits(self.heard[k], other.layer)) bits |= static_cast<uint8_t>(1u << k);
        return bits;
    }

    // The proxies in slots ia and ib; the pair goes by their ranks (id order).
    void AddPair(int ia, int ib, std::vector<Pair>& out) {
        const Proxy& a = proxies[static_cast<size_t>(ia)];
        const Proxy& b = proxies[static_cast<size_t>(ib)];
        if (!shape2d::Overlaps(a.shape, b.shape)) return;
        Record(ia, ib, out);
    }
    // A pair known to touch.
    [[gnu::always_inline]] inline void Record(int ia, int ib, std::vector<Pair>& out) {
        const size_t ra = rankOf[static_cast<size_t>(ia)], rb = rankOf[static_cast<size_t>(ib)];
        const size_t lo = std::min(ra, rb), hi = std::max(ra, rb);
        if (pairsAsBits) {
            const uint32_t word = static_cast<uint32_t>(hi >> 6);
            pairBits[lo * rowWords + word] |= uint64_t{1} << (hi & 63);
            rowsUsed[lo >> 6] |= uint64_t{1} << (lo & 63);
            rowFirst[lo] = std::min(rowFirst[lo], word);
            rowLast[lo] = std::max(rowLast[lo], word);
            return;
        }
        out.push_back(MakePair(lo, hi));
    }

    // Ranks lo < hi.
    Pair MakePair(size_t lo, size_t hi) const {
        const Proxy& pl = proxies[order[lo]];
        const Proxy& ph = proxies[order[hi]];
        return {Key(pl.id, ph.id), pl.c, ph.c, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)};
    }
    void SetHears(Contact& ct, const Pair& p) const {
        const Proxy& lo = proxies[order[p.loRank]];
        const Proxy& hi = proxies[order[p.hiRank]];
        ct.hearsA = Hears(lo, hi);
        ct.hearsB = Hears(hi, lo);
    }

    // Sized for this step's proxies; the bits themselves are all clear already.
    void PreparePairBits() {
        const size_t n = order.size();
        pairsAsBits = n <= kPairBitsLimit;
        if (!pairsAsBits) return;
        rowWords = (n + 63) / 64;
        if (pairBits.size() < n * rowWords) pairBits.resize(n * rowWords, 0);
        if (rowsUsed.size() < rowWords) rowsUsed.resize(rowWords, 0);
        if (rowFirst.size() < n) {
            rowFirst.resize(n, ~0u);
            rowLast.resize(n, 0);
        }
    }

    // Rows in order, each row's bits in order: key order. Clears what it reads.
    void ReadPairBits(std::vector<Pair>& out) {
        for (size_t rw = 0; rw < rowWords; ++rw) {
            for (uint64_t rows = std::exchange(rowsUsed[rw], 0); rows; rows &= rows - 1) {
                const size_t lo = rw * 64 + static_cast<size_t>(std::countr_zero(rows));
                uint64_t* row = &pairBits[lo * rowWords];
                for (uint32_t w = rowFirst[lo], last = rowLast[lo]; w <= last; ++w)
                    for (uint64_t bits = std::exchange(row[w], 0); bits; bits &= bits - 1)
                        out.push_back(MakePair(lo, size_t{w} * 64 + static_cast<size_t>(std::countr_zero(bits))));
                rowFirst[lo] = ~0u;
                rowLast[lo] = 0;
            }
        }
    }

    // Two entries of one bucket, at least one a trigger. Inlined into the search loops:
    // most candidates fail on the first test.
    // kKeep: the pair goes to steadyPairs instead (the steady grid's own pairs).
    template <bool kKeep>
    [[gnu::always_inline]] inline void TestEntries(const Entry& ei, const Entry& ej, std::vector<Pair>& out) {
        if (!((ei.flags | ej.flags) & kBody)) return;
        if (ej.cx != ei.cx || ej.cy != ei.cy || !ei.box.Overlaps(ej.box)) return;
        // The intersection's low corner lies in the later of the two first columns
        // (cells are monotonic in position), so this cell holds it when it is one
        // side's first column, and the same for rows.
        const unsigned both = ei.flags | ej.flags;
        if ((both & (kFirstColumn | kFirstRow)) != (kFirstColumn | kFirstRow)) return;
        if ((both & kFiltered) &&
            FilteredOut(proxies[static_cast<size_t>(ei.proxy)], proxies[static_cast<size_t>(ej.proxy)]))
            return;
        // Two colliders (one entry each in a cell), a layer pair and a trigger the run
        // loops have let through, a body between them: of PairQualifies only a body
        // shared by both sides is left to rule out.
        if ((ei.flags & ej.flags & kBody) &&
            proxies[static_cast<size_t>(ei.proxy)].body == proxies[static_cast<size_t>(ej.proxy)].body)
            return;
        if constexpr (kKeep) {
            const Proxy& pi = proxies[static_cast<size_t>(ei.proxy)];
            const Proxy& pj = proxies[static_cast<size_t>(ej.proxy)];
            if (shape2d::Overlaps(pi.shape, pj.shape)) {
                const bool iFirst = static_cast<uint32_t>(pi.id) < static_cast<uint32_t>(pj.id);
                const Proxy& lo = iFirst ? pi : pj;
                const Proxy& hi = iFirst ? pj : pi;
                steadyPairs.push_back({Key(pi.id, pj.id), static_cast<uint32_t>(iFirst ? ei.proxy : ej.proxy),
                                       static_cast<uint32_t>(iFirst ? ej.proxy : ei.proxy), lo.c, hi.c});
            }
        } else {
            AddPair(ei.proxy, ej.proxy, out);
        }
    }

    // The layer groups of one bucket of a grid.
    void MakeRuns(const Grid& g, uint32_t b, std::vector<Run>& out) const {
        out.clear();
        for (int i = g.bucketStart[b], end = i + g.bucketCount[b]; i < end;) {
            Run r{i, i, i, g.entries[static_cast<size_t>(i)].layer, 0, -1, true};
            const auto take = [&r](const Entry& e) {
                r.heard |= e.heard;
                r.allFiltered = r.allFiltered && (e.flags & kFiltered);
                r.onlyAll &= e.only;
            };
            while (i < end && g.entries[static_cast<size_t>(i)].layer == r.layer &&
                   (g.entries[static_cast<size_t>(i)].flags & kTrigger))
                take(g.entries[static_cast<size_t>(i++)]);
            r.triggersEnd = i;
            while (i < end && g.entries[static_cast<size_t>(i)].layer == r.layer) take(g.entries[static_cast<size_t>(i++)]);
            r.end = i;
            if (!r.allFiltered) r.onlyAll = 0;
            out.push_back(r);
        }
    }
    // Every entry of F is filtered on O's layer and nothing in O hears F: no pair
    // between them survives FilteredOut (targets come from PairTargets). Entries
    // passed by (out of the steady grid) only ever make a group skip less.
    static bool RunSkips(const Run& F, const Run& O) {
        return F.allFiltered && Admits(F.onlyAll, O.layer) && !(O.heard != 0 && Admits(O.heard, F.layer));
    }
    // A filtered entry passes by a whole group that hears nothing from it.
    bool SkipsRun(const Entry& e, const Run& R) const {
        if (!(e.flags & kFiltered)) return false;
        const Proxy& f = proxies[static_cast<size_t>(e.proxy)];
        return Admits(f.onlyLayers, R.layer) && !(R.heard != 0 && Admits(R.heard, f.layer));
    }
    // The pairs inside one bucket whose groups are `rs`; holds(entry) passes over
    // entries that no longer stand.
    template <bool kKeep, class Holds>
    void PairWithin(const Grid& g, const std::vector<Run>& rs, Holds&& holds, std::vector<Pair>& out) {
        const auto at = [&g](int i) -> const Entry& { return g.entries[static_cast<size_t>(i)]; };
        for (size_t ra = 0; ra < rs.size(); ++ra) {
            const Run& A = rs[ra];
            if (!((ignored[A.layer] >> A.layer) & 1u))
                for (int i = A.start; i < A.triggersEnd; ++i)
                    if (holds(at(i)) && !SkipsRun(at(i), A))
                        for (int j = i + 1; j < A.end; ++j)
                            if (holds(at(j))) TestEntries<kKeep>(at(i), at(j), out);
            for (size_t rb = ra + 1; rb < rs.size(); ++rb) {
                const Run& B = rs[rb];
                if ((ignored[A.layer] >> B.layer) & 1u) continue;
                if (RunSkips(A, B) || RunSkips(B, A)) continue;
                for (int i = A.start; i < A.triggersEnd; ++i)
                    if (holds(at(i)) && !SkipsRun(at(i), B))
                        for (int j = B.start; j < B.end; ++j)
                            if (holds(at(j))) TestEntries<kKeep>(at(i), at(j), out);
                for (int i = A.triggersEnd; i < A.end; ++i)
                    if (holds(at(i)) && !SkipsRun(at(i), B))
                        for (int j = B.start; j < B.triggersEnd; ++j)
                            if (holds(at(j))) TestEntries<kKeep>(at(i), at(j), out);
            }
        }
    }
    // The pairs between one bucket of the moving grid (groups `ms`) and the same
    // bucket of the steady grid (groups `ss`, its entries checked by holds).
    template <class Holds>
    void PairAcross(const std::vector<Run>& ms, const std::vector<Run>& ss, Holds&& holds, std::vector<Pair>& out) {
        const auto mat = [this](int i) -> const Entry& { return moving.entries[static_cast<size_t>(i)]; };
        const auto sat = [this](int i) -> const Entry& { return steady.entries[static_cast<size_t>(i)]; };
        for (const Run& A : ms)
            for (const Run& B : ss) {
                if ((ignored[A.layer] >> B.layer) & 1u) continue;
                if (RunSkips(A, B) || RunSkips(B, A)) continue;
                for (int i = A.start; i < A.triggersEnd; ++i)
                    if (!SkipsRun(mat(i), B))
                        for (int j = B.start; j < B.end; ++j)
                            if (holds(sat(j))) TestEntries<false>(mat(i), sat(j), out);
                for (int i = A.triggersEnd; i < A.end; ++i)
                    if (!SkipsRun(mat(i), B))
                        for (int j = B.start; j < B.triggersEnd; ++j)
                            if (holds(sat(j))) TestEntries<false>(mat(i), sat(j), out);
            }
    }

    void FindPairs(std::vector<Pair>& out) {
        PreparePairBits();
        if (gridless) {
            // The boxes first, copied side by side: most pairs of a small field are apart,
            // and each is passed by without reaching its proxies.
            const size_t n = order.size();
            smallBoxes.resize(n);
            Aabb* const boxes = smallBoxes.data();
            for (size_t r = 0; r < n; ++r) boxes[r] = proxies[order[r]].box;
            for (size_t r = 0; r < n; ++r) {
                const Aabb a = boxes[r];
                for (size_t q = r + 1; q < n; ++q) {
                    if (!a.Overlaps(boxes[q])) continue;
                    const Proxy& pa = proxies[order[r]];
                    const Proxy& pb = proxies[order[q]];
                    if (PairQualifies(pa, pb) && !FilteredOut(pa, pb))
                        AddPair(static_cast<int>(order[r]), static_cast<int>(order[q]), out);
                }
            }
            PairTargets(out);
            ReadPairBits(out);  // a gridless world is always small enough for the bits
            return;
        }
        // Pairs in a shared cell count once: in the cell holding the low
        // corner of the two boxes' intersection. A pair needs a trigger on one
        // side, and groups of layers that never pair are passed by whole. Pairs
        // within the steady grid, within the moving one, and between the two.
        // The steady grid's own pairs were found as it was laid out and hold while
        // both sides stay in it.
        const auto steadyHolds = [this](const Entry& e) { return inSteady[static_cast<size_t>(e.proxy)] != 0; };
        const auto always = [](const Entry&) { return true; };
        if (!pairsAsBits)
            for (const SteadyPair& sp : steadyPairs)
                if (inSteady[sp.lo] && inSteady[sp.hi]) Record(static_cast<int>(sp.lo), static_cast<int>(sp.hi), out);
        for (uint32_t b : moving.usedBuckets) {
            MakeRuns(moving, b, runs);
            PairWithin<false>(moving, runs, always, out);
            if (steady.bucketCount[b] == 0) continue;
            MakeRuns(steady, b, otherRuns);
            PairAcross(runs, otherRuns, steadyHolds, out);
        }
        for (size_t li = 0; li < large.size(); ++li) {
            const Proxy& pl = proxies[large[li]];
            for (const uint32_t k : order) {
                const Proxy& po = proxies[k];
                if (po.large && static_cast<int>(k) <= large[li]) continue;
                if (!pl.box.Overlaps(po.box) || !PairQualifies(pl, po) || FilteredOut(pl, po)) continue;
                AddPair(large[li], static_cast<int>(k), out);
            }
        }
        PairTargets(out);
        if (pairsAsBits) {
            ReadPairBits(out);
            MergeSteadyPairs(out);
            return;
        }
        // Sorted on the two ids packed as tightly as the largest id allows.
        uint32_t top = 0;
        for (const Pair& p : out) top |= static_cast<uint32_t>(p.key) | static_cast<uint32_t>(p.key >> 32);
        const int bits = std::bit_width(top);
        RadixSort(out, pairScratch, [bits](const Pair& p) { return ((p.key >> 32) << bits) | (p.key & 0xffffffffu); });
    }

    // The steady grid's pairs whose sides both still stand, merged into the key-ordered
    // rest (a pair found both ways counts once).
    void MergeSteadyPairs(std::vector<Pair>& out) {
        if (steadyPairs.empty()) return;
        // Written through plain pointers into room made first: the merge runs over every
        // standing pair of a piled crowd at each step.
        const size_t most = out.size() + steadyPairs.size();
        Room(pairScratch, most);
        if (pairScratch.size() < most) pairScratch.resize(most);
        Pair* to = pairScratch.data();
        const Pair* from = out.data();
        const Pair* const fromEnd = from + out.size();
        const uint8_t* const standing = inSteady.data();
        const uint32_t* const ranks = rankOf.data();
        for (const SteadyPair& sp : steadyPairs) {
            if (!standing[sp.lo] || !standing[sp.hi]) continue;
            while (from != fromEnd && from->key < sp.key) *to++ = *from++;
            if (from != fromEnd && from->key == sp.key) continue;
            *to++ = {sp.key, sp.a, sp.b, ranks[sp.lo], ranks[sp.hi]};
        }
        while (from != fromEnd) *to++ = *from++;
        pairScratch.resize(static_cast<size_t>(to - pairScratch.data()));
        out.swap(pairScratch);
    }

    template <Kind kind>
    static void Call(Component* comp, Collider2D* other) {
        try {
            switch (kind) {
                case Kind::Enter: comp->OnTriggerEnter2D(other); break;
                case Kind::Stay: comp->OnTriggerStay2D(other); break;
                case Kind::Exit: comp->OnTriggerExit2D(other); break;
                case Kind::Collide: comp->OnCollisionEnter2D(other); break;
            }
        } catch (const std::exception& e) {
            Log::Error("Exception in " + comp->TypeName() + " trigger handler: " + e.what());
        } catch (...) {
            Log::Error("Exception in " + comp->TypeName() + " trigger handler");
        }
    }

    // Call, with an enter noted as the one being delivered while its handler runs.
    template <Kind kind>
    void CallNoting(std::vector<Contact>& list, size_t index, bool sideA, Component* comp, Collider2D* other) {
        if constexpr (kind != Kind::Enter) {
            Call<kind>(comp, other);
        } else {
            const uint64_t gen = generation;
            const Entering outer = entering;
            // Enters are delivered from `contacts` alone.
            entering = {static_cast<uint32_t>(index), sideA, &list == &contacts};
            Call<kind>(comp, other);
            if (generation == gen) entering = outer;
        }
    }

    // Calls the enabled components of one side's object about the other side.
    // The contact is (*list)[index]: a live one in contacts for enter and stay,
    // an exit waiting in exitBuf or endedStack. It is read again after every
    // call, as handlers may destroy or disable anything: a live contact still
    // standing has both colliders registered, so both alive (whatever kills one
    // ends its contacts first, and marks its waiting exits gone).
    // Returns false when a handler reset the world (nothing may be touched then).
    // One instance per kind: the checks for the other kinds fold away (a crowd's
    // stays go through here hundreds of times a step).
    template <Kind kind>
    bool SendTo(std::vector<Contact>& list, size_t index, bool sideA) {
        const auto stopped = [&] {
            const Contact& now = list[index];
            return kind == Kind::Exit || kind == Kind::Collide ? now.gone : now.ended;
        };
        Contact& ct = list[index];
        if (kind == Kind::Exit) {
            if (ct.gone || !(sideA ? ct.toldA : ct.toldB)) return true;
        } else if (kind == Kind::Collide) {
            if (ct.gone) return true;
        } else {
            if (ct.ended) return true;
            bool& told = sideA ? ct.toldA : ct.toldB;
            if (kind == Kind::Stay && !told) return true;
            told = true;
        }
        if (!((sideA ? ct.hearsA : ct.hearsB) & HearsBit(kind)) && kind != Kind::Collide &&
            routesAtPairs == GameObject::TriggerRoutesVersion())
            return true;
        Collider2D* self = sideA ? ct.a : ct.b;
        Collider2D* other = sideA ? ct.b : ct.a;
        GameObject* g = self->gameObject();
        if (!g) return true;
        // Only components whose class overrides this call are called (the object
        // keeps them listed). Raw pointers are enough: before each call the
        // component must still be on its object (so not freed) and not
        // destroyed. The targets sit on a shared stack, as a handler's
        // Unregister delivers inside this one.
        const unsigned phase = PhaseOf(kind);
        if (!(g->triggerPhases() & phase)) return true;
        // Most objects have one target: it goes on the stack only once a second one
        // turns up.
        const size_t base = targetStack.size();
        Component* first = nullptr;
        size_t n = 0;
        int otherLayer = 0;
        bool otherLayerKnown = false;
        for (const auto& h : g->triggerHandlers()) {
            if (!(h.phases & phase)) continue;
            if (h.layers != -1 && kind != Kind::Collide) {
                if (!otherLayerKnown) {
                    const GameObject* og = other->gameObject();
                    otherLayer = og ? og->layer() : 0;  // Collider2D::layer, without the call
                    otherLayerKnown = true;
                }
                if (!Admits(h.layers, otherLayer)) continue;
            }
            if (++n == 1) {
                first = h.component;
                continue;
            }
            if (n == 2) targetStack.push_back(first);
            targetStack.push_back(h.component);
        }
        if (n == 0) return true;
        const uint64_t gen = generation;
        if (n == 1) {
            // Nothing has run since the checks above: the contact stands and the
            // object has lost no component.
            if (first->IsDestroyed() || !first->enabled()) return true;
            CallNoting<kind>(list, index, sideA, first, other);
            return generation == gen;
        }
        const uint32_t removals = g->componentRemovals();
        for (size_t i = 0; i < n; ++i) {
            if (stopped()) break;
            Component* c = targetStack[base + i];
            if (g->componentRemovals() != removals) {
                const auto& now = g->components();
                bool present = false;
                for (size_t k = 0; !present && k < now.size(); ++k) present = now[k].get() == c;
                if (!present) continue;
            }
            if (c->IsDestroyed() || !c->enabled()) continue;
            CallNoting<kind>(list, index, sideA, c, other);
            if (generation != gen) return false;
        }
        targetStack.resize(base);
        return true;
    }

    template <Kind kind>
    bool Deliver(std::vector<Contact>& list, size_t index) {
        return SendTo<kind>(list, index, true) && SendTo<kind>(list, index, false);
    }

    // A collider being destroyed may be on exits waiting for delivery.
    void MarkWaitingExitsGone(const Collider2D* c) {
        for (auto* list : {&exitBuf, &endedStack, &collideBuf})
            for (Contact& ct : *list)
                if (ct.a == c || ct.b == c) ct.gone = true;
    }

    // A collider leaving: enters not yet told drop it, and a pair it was in may
    // enter again once it is back (pools reuse objects).
    void ForgetSolid(const Collider2D* c) {
        for (Contact& ct : collideBuf)
            if (ct.a == c || ct.b == c) ct.gone = true;
        if (solidKeys.empty()) return;
        const uint64_t id = static_cast<uint32_t>(c->GetInstanceID());
        std::erase_if(solidKeys, [id](uint64_t k) { return (k >> 32) == id || (k & 0xffffffffu) == id; });
    }

    // Solid pairs where one side is a dynamic body's solid collider: the ones that
    // began touching this step go to collideBuf. Few bodies are dynamic, so the walk
    // over proxies is skipped without any.
    void FindSolidEnters() {
        collideBuf.clear();
        solidNow.clear();
        bool anyDynamic = false;
        for (const Rigidbody2D* b : bodies) anyDynamic |= b && b->bodyType == RigidbodyType2D::Dynamic;
        if (anyDynamic) {
            for (const uint32_t i : order) {
                const Proxy& p = proxies[i];
                if (p.trigger || !p.body || p.body->bodyType != RigidbodyType2D::Dynamic) continue;
                ForCandidates(p.box, [&](int k) {
                    const Proxy& q = proxies[k];
                    if (q.c == p.c || q.trigger || q.body == p.body || !LayersPair(p.layer, q.layer)) return;
                    if (!p.box.Overlaps(q.box) || !shape2d::Overlaps(p.shape, q.shape)) return;
                    solidNow.push_back(Key(p.id, q.id));
                });
            }
            std::sort(solidNow.begin(), solidNow.end());
            solidNow.erase(std::unique(solidNow.begin(), solidNow.end()), solidNow.end());
        }
        if (solidNow.empty() && solidKeys.empty()) return;
        for (uint64_t key : solidNow) {
            if (std::binary_search(solidKeys.begin(), solidKeys.end(), key)) continue;
            Collider2D* a = nullptr;
            Collider2D* b = nullptr;
            for (const uint32_t i : order) {
                const Proxy& p = proxies[i];
                if (static_cast<uint32_t>(p.id) == static_cast<uint32_t>(key >> 32)) a = p.c;
                if (static_cast<uint32_t>(p.id) == static_cast<uint32_t>(key)) b = p.c;
            }
            if (a && b) collideBuf.push_back({key, a, b});
        }
        solidKeys.swap(solidNow);
    }

    void Integrate(float dt) {
        Room(bodyScratch, bodies.size());
        bodyScratch.assign(bodies.begin(), bodies.end());
        for (auto* b : bodyScratch) {
            if (!b || !b->registered_) continue;
            if (b->bodyType == RigidbodyType2D::Dynamic && b->gravityScale != 0) b->velocity += gravity * (b->gravityScale * dt);
            // A body standing still (most of a piled crowd) never looks at its object.
            if (!b->hasMoveTarget_ && b->velocity == Vector2{} && !b->hasRotationTarget_ && b->angularVelocity == 0) continue;
            Transform& t = b->gameObject()->transform();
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

    // Pairs a filter passed by at the last step, for each collider whose filter has
    // lifted or changed since (the sync lists them): they join the last step's contacts
    // as entered, as they would be had the filter never been (so they stay, or exit,
    // from now on). Rare (a target destroyed), so every collider of the last step is
    // tried against each.
    void FindSilentPairs() {
        silent.clear();
        if (snapshotStep == 0 || snapshotStep + 1 != stepCount) return;
        for (const uint32_t liftedAt : lifted) {
            const size_t fi = liftedAt;
            const Proxy& f = proxies[fi];
            const int onlyLayers = SnapOnlyLayers(f), onlyId = SnapOnlyId(f);
            const Shape& shape = SnapShape(f);
            for (const uint32_t oi : order) {
                const Proxy& o = proxies[oi];
                // What the proxies say first: most of the field fails there.
                if (!Admits(onlyLayers, o.layer) || HearsFrom(o, f.layer) || !PairQualifies(f, o)) continue;
                if (oi == fi || !SeenAtSnapshot(o)) continue;
                if (o.g && o.g->GetInstanceID() == onlyId) continue;  // its target then: a real contact
                if (!shape2d::Overlaps(shape, SnapShape(o))) continue;
                const size_t rf = rankOf[fi], ro = rankOf[oi];
                const Pair p = MakePair(std::min(rf, ro), std::max(rf, ro));
                Contact& ct = silent.emplace_back(Contact{p.key, p.a, p.b});
                ct.toldA = ct.toldB = true;
                SetHears(ct, p);
            }
        }
        if (silent.empty()) return;
        std::sort(silent.begin(), silent.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
        silent.erase(std::unique(silent.begin(), silent.end(), [](const Contact& x, const Contact& y) { return x.key == y.key; }),
                     silent.end());
    }

    // What FindSilentPairs reads at the next step, kept only while a filter stands: the
    // proxies note it themselves at their next change (Changed), so most of a standing
    // crowd writes nothing; the reference writes it into every collider.
    void KeepStepShapes() {
        if (filtered.empty()) return;
        snapshotStep = stepCount;
        if (!readAllEachSync) return;
        for (const uint32_t i : order) {
            const Proxy& p = proxies[i];
            Collider2D* c = p.c;
            c->stepSeen_ = stepCount;
            c->stepShape_ = p.shape;
            c->stepOnlyId_ = p.only ? p.only->GetInstanceID() : 0;
            c->stepOnlyLayers_ = p.onlyLayers;
        }
    }

    void Step(float dt) {
        ++stepCount;
        Integrate(dt);
        inStepSync = true;
        Sync();
        inStepSync = false;
        pairs.clear();
        // Contacts ending now were heard as of the last pairing: if anything moved
        // since, their exits go the careful way.
        const bool routesMoved = routesAtPairs != GameObject::TriggerRoutesVersion();
        routesAtPairs = GameObject::TriggerRoutesVersion();
        FindPairs(pairs);
        FindSilentPairs();
        KeepStepShapes();
        FindSolidEnters();
        // The three contact lists take turns (this step's, the last one's, the next one's)
        // and keep their sizes, so making room below constructs next to nothing; nothing
        // reads `contacts` until the merged list is swapped in.
        std::vector<Contact>& now = nowBuf;
        std::vector<Contact>& old = oldBuf;
        old.swap(contacts);
        if (!silent.empty()) {
            mergeScratch.clear();
            std::merge(old.begin(), old.end(), silent.begin(), silent.end(), std::back_inserter(mergeScratch),
                       [](const Contact& x, const Contact& y) { return x.key < y.key; });
            old.swap(mergeScratch);
            silent.clear();
        }
        std::vector<Contact>& exits = exitBuf;
        exits.clear();
        enterIndices.clear();
        // The kept and new contacts and the stays' places are written through plain
        // pointers into room made first (each takes one of the pairs): a piled crowd
        // keeps hundreds every step.
        const size_t most = pairs.size();
        Room(now, most);
        if (now.size() < most) now.resize(most);
        Room(stayIndices, most);
        if (stayIndices.size() < most) stayIndices.resize(most);
        Contact* const nowStart = now.data();
        Contact* to = nowStart;
        uint32_t* stays = stayIndices.data();
        Contact* o = old.data();
        Contact* const oldEnd = o + old.size();
        const Pair* p = pairs.data();
        const Pair* const pairsEnd = p + pairs.size();
        while (o != oldEnd || p != pairsEnd) {
            if (o != oldEnd && o->ended) {
                ++o;
                continue;
            }
            if (p == pairsEnd || (o != oldEnd && o->key < p->key)) {
                Contact& gone = exits.emplace_back(*o++);
                if (routesMoved) gone.hearsA = gone.hearsB = kHearsAll;
            } else if (o == oldEnd || p->key < o->key) {
                enterIndices.push_back(static_cast<uint32_t>(to - nowStart));
                *to = Contact{p->key, p->a, p->b};
                SetHears(*to, *p);
                to->hiRank = p->hiRank;
                ++to;
                ++p;
            } else {
                // What a kept contact's sides hear was worked out at the last step's
                // pairing, and holds while no handler, trigger layer or layer changed.
                *to = *o++;
                if (routesMoved) SetHears(*to, *p);
                to->hiRank = p->hiRank;
                *stays++ = static_cast<uint32_t>(to - nowStart);
                ++to;
                ++p;
            }
        }
        now.resize(static_cast<size_t>(to - nowStart));
        stayIndices.resize(static_cast<size_t>(stays - stayIndices.data()));
        contacts.swap(now);
        endedContacts = 0;
        RebuildByHigh();
        for (size_t k = 0; k < exits.size(); ++k)
            if (!Deliver<Kind::Exit>(exits, k)) return;
        exits.clear();
        for (uint32_t index : enterIndices)
            if (!contacts[index].ended && !Deliver<Kind::Enter>(contacts, index)) return;
        for (uint32_t index : stayIndices) {
            const Contact& ct = contacts[index];
            if (ct.ended) continue;
            // A side that hears no stays is passed over while no handler or layer has
            // changed (asked again after the first side's calls, which may change them).
            const auto hears = [this](uint8_t bits) { return (bits & 2) || routesAtPairs != GameObject::TriggerRoutesVersion(); };
            // A side whose listener has quieted its stays is passed by without a call; the
            // contact is asked again first, as the other side's calls may have ended it
            // (and its colliders are alive only while it stands).
            const auto quiet = [&ct](const Collider2D* self) {
                return !ct.ended && self->quietStaysWhile_ && *self->quietStaysWhile_;
            };
            if (hears(ct.hearsA) && !quiet(ct.a) && !SendTo<Kind::Stay>(contacts, index, true)) return;
            if (hears(ct.hearsB) && !quiet(ct.b) && !SendTo<Kind::Stay>(contacts, index, false)) return;
        }
        for (size_t k = 0; k < collideBuf.size(); ++k)
            if (!Deliver<Kind::Collide>(collideBuf, k)) return;
        collideBuf.clear();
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
        if (gridless || cells > static_cast<int64_t>(order.size()) || !(box.min.x == box.min.x) ||
            !(box.max.y == box.max.y)) {
            for (const uint32_t k : order) fn(static_cast<int>(k));
            return;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                uint32_t b = Bucket(x, y);
                for (const Grid* g : {&steady, &moving})
                    for (int e = g->bucketStart[b], end = e + g->bucketCount[b]; e < end; ++e) {
                        const Entry& en = g->entries[static_cast<size_t>(e)];
                        if (en.cx != x || en.cy != y || stamps[en.proxy] == stamp) continue;
                        if (g == &steady && !inSteady[static_cast<size_t>(en.proxy)]) continue;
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
    if (c->registered_) return;
    c->registered_ = true;
    c->moved_ = true;
    c->bodyStale_ = true;
    c->shapeKnown_ = false;
    c->stepSeen_ = 0;  // nothing it passed by before counts
    c->registeredAt_ = w.Epoch();
    c->quietStaysWhile_ = nullptr;
    if (GameObject* g = c->gameObject()) {
        g->transform_.WatchForPhysics();
        c->nextOnObject_ = g->registeredColliders_;
        g->registeredColliders_ = c;
    }
    c->joinSlot_ = static_cast<int32_t>(w.joining.size());
    w.joining.push_back(c);
    w.synced = false;
}

void Physics2D::Unregister(Collider2D* c) {
    auto& w = W();
    w.ForgetSolid(c);
    if (!c->registered_) {
        // Out already: the call from OnDestroy, after OnDisable took it out. Its
        // memory goes soon, so exits still waiting to name it are dropped.
        w.MarkWaitingExitsGone(c);
        return;
    }
    const uint64_t id = static_cast<uint32_t>(c->GetInstanceID());
    if (c->joinSlot_ >= 0) {
        // Joined since the last sync: not in the ordered list yet.
        Collider2D* last = w.joining.back();
        w.joining[static_cast<size_t>(c->joinSlot_)] = last;
        last->joinSlot_ = c->joinSlot_;
        w.joining.pop_back();
        c->joinSlot_ = -1;
    } else {
        // In its slot since the last sync; the slot is freed by the next one.
        w.order[w.rankOf[c->proxyIndex_]] = PhysicsWorld::kHole;
        w.leftSlots.push_back(c->proxyIndex_);
        ++w.leftHoles;
    }
    c->registered_ = false;
    if (GameObject* g = c->gameObject())
        for (Collider2D** link = &g->registeredColliders_; *link; link = &(*link)->nextOnObject_)
            if (*link == c) {
                *link = c->nextOnObject_;
                break;
            }
    c->nextOnObject_ = nullptr;
    w.synced = false;
    // Its contacts end now, while both colliders still exist: those where it is
    // the lower id sit together in the key order, the others are listed by
    // index in byHigh. Exit handlers may unregister others, so the scratch
    // works as a stack.
    auto& found = w.indexStack;
    const size_t kb = found.size();
    const auto first = std::lower_bound(w.contacts.begin(), w.contacts.end(), id << 32,
                                        [](const PhysicsWorld::Contact& ct, uint64_t k) { return ct.key < k; });
    for (auto it = first; it != w.contacts.end() && (it->key >> 32) == id; ++it)
        if (!it->ended) found.push_back(static_cast<uint32_t>(it - w.contacts.begin()));
    if (const auto r = std::lower_bound(w.highIds.begin(), w.highIds.end(), static_cast<uint32_t>(id));
        r != w.highIds.end() && *r == id) {
        const size_t rank = static_cast<size_t>(r - w.highIds.begin());
        for (uint32_t k = w.highStart[rank], end = w.highStart[rank + 1]; k < end; ++k)
            if (const uint32_t index = w.byHigh[k]; !w.contacts[index].ended) found.push_back(index);
    }
    if (found.size() == kb) return;
    // Index order is key order: the exits go out in pair order.
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(kb), found.end());
    auto& ended = w.endedStack;
    const size_t eb = ended.size();
    for (size_t k = kb; k < found.size(); ++k) {
        PhysicsWorld::Contact& ct = w.contacts[found[k]];
        ended.push_back(ct);
        ct.ended = true;
        ++w.endedContacts;
    }
    found.resize(kb);
    const size_t ee = ended.size();
    for (size_t k = eb; k < ee; ++k)
        if (!w.Deliver<PhysicsWorld::Kind::Exit>(ended, k)) return;  // a handler reset the world
    ended.resize(eb);
}

void Physics2D::RegisterBody(Rigidbody2D* b) {
    auto& w = W();
    if (b->registered_) return;
    b->registered_ = true;
    b->bodySlot_ = w.bodies.size();
    w.bodies.push_back(b);
    PhysicsWorld::MarkBodiesBelow(b->gameObject());
}

void Physics2D::UnregisterBody(Rigidbody2D* b) {
    auto& w = W();
    if (!b->registered_) {
        // A switched-off body going away may uncover one behind it on its object.
        PhysicsWorld::MarkBodiesBelow(b->gameObject());
        return;
    }
    b->registered_ = false;
    w.bodies[b->bodySlot_] = nullptr;
    if (++w.bodyHoles * 4 > w.bodies.size()) {
        std::erase(w.bodies, nullptr);
        for (size_t i = 0; i < w.bodies.size(); ++i) w.bodies[i]->bodySlot_ = i;
        w.bodyHoles = 0;
    }
    PhysicsWorld::MarkBodiesBelow(b->gameObject());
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

void Physics2D::QuietStaysOfThisEnter() {
    auto& w = W();
    if (!w.entering.active || w.entering.index >= w.contacts.size()) return;
    PhysicsWorld::Contact& ct = w.contacts[w.entering.index];
    (w.entering.sideA ? ct.hearsA : ct.hearsB) &= static_cast<uint8_t>(~PhysicsWorld::HearsBit(PhysicsWorld::Kind::Stay));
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
    W().cellSizeChanged = true;
}
int Physics2D::ContactCount() { return static_cast<int>(W().contacts.size()) - W().endedContacts; }
int Physics2D::CollisionCount() { return static_cast<int>(W().solidKeys.size()); }
Vector2 Physics2D::gravity() { return W().gravity; }
void Physics2D::SetGravity(Vector2 g) { W().gravity = g; }

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return;
    auto& w = W();
    // The steady grid's pairs were found under the old matrix.
    w.steadyBuilt = false;
    w.synced = false;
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
void Physics2D::SetReadAllEachSync(bool on) {
    W().readAllEachSync = on;
    W().snapshotStep = 0;  // what the last step kept was kept the other way
    W().synced = false;
}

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
    for (const uint32_t i : w.order)
        if (const auto& p = w.proxies[i]; LayerMask(mask).Contains(p.layer)) w.found.emplace_back(p.id, p.c);
    std::sort(w.found.begin(), w.found.end());
    size_t n = std::min(w.found.size(), results.size());
    for (size_t k = 0; k < n; ++k) results[k] = w.found[k].second;
    return static_cast<int>(n);
}

int Physics2D::ColliderCount() {
    const auto& w = W();
    return static_cast<int>(w.order.size() - w.leftHoles + w.joining.size());
}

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
    for (const uint32_t i : w.order) {
        const auto& p = w.proxies[i];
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
