/*
 * Maps build indices to scene names and builder callbacks, and turns load requests into scenes in
 * the World. LoadScene and LoadSceneAsync only queue a request; ProcessPending moves it on and
 * hands it to Activate, while LoadSceneImmediate calls Activate directly. Activate unloads the
 * open scenes for a single load, then makes and builds the new one and raises the events. The
 * table, the queue and the listeners live in one static State. Callbacks may queue further loads
 * while the queue is being worked through, so it is first moved into a local batch.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/PrefStore.h"

namespace engine {
namespace {

struct BuildEntry {
    std::string name;
    SceneManager::Builder builder;
};

struct PendingLoad {
    int buildIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::shared_ptr<AsyncOperation> op;  // null for a plain LoadScene
};

struct State {
    std::map<int, BuildEntry> build;
    std::vector<PendingLoad> pending;
    int simulatedFrames = 2;
    Event<Scene*, LoadSceneMode> loaded;
    Event<Scene*> unloaded;
    Event<Scene*, Scene*> activeChanged;
};

State& St() {
    static State s;
    return s;
}

Scene* Activate(int buildIndex, LoadSceneMode mode) {
    auto it = St().build.find(buildIndex);
    if (it == St().build.end()) return nullptr;
    World& w = World::Get();
    Scene* previous = w.ActiveScene();
    if (mode == LoadSceneMode::Single) {
        // Pointers are copied out first, since unloading changes the World's list of scenes.
        std::vector<Scene*> open;
        for (auto& s : w.Scenes()) open.push_back(s.get());
        for (Scene* s : open) {
            // Listeners get the scene before it is freed.
            St().unloaded.Raise(s);
            w.UnloadScene(s);
        }
        // The old active scene is gone by now, so activeChanged listeners get null for it after a
        // single load.
        previous = nullptr;
    }
    Scene* scene = w.NewScene(it->second.name, buildIndex);
    Scene* outerBuilding = w.BuildingScene();
    w.SetBuildingScene(scene);
    if (mode == LoadSceneMode::Single || !w.ActiveScene()) w.SetActiveScene(scene);
    // A std::exception ends only the build: the scene stays with what was made so far, the
    // building scene is put back and the events below still go out.
    try {
        if (it->second.builder) it->second.builder(*scene);
    } catch (const std::exception& e) {
        Log::Error("Scene builder '" + it->second.name + "' failed: " + e.what());
    }
    w.SetBuildingScene(outerBuilding);
    // An additive load beside an active scene skips this event, unless something made the new
    // scene active meanwhile.
    if (w.ActiveScene() == scene) St().activeChanged.Raise(previous, scene);
    St().loaded.Raise(scene, mode);
    return scene;
}

}  // namespace

void SceneManager::RegisterScene(int buildIndex, std::string name, Builder builder) {
    // Registering an index again replaces its name and builder.
    St().build[buildIndex] = {std::move(name), std::move(builder)};
}

int SceneManager::BuildIndexOf(std::string_view name) {
    // The map is walked in index order, so of two scenes with the same name the lower index wins.
    for (auto& [i, e] : St().build)
        if (e.name == name) return i;
    return -1;
}

bool SceneManager::CanLoad(std::string_view name) { return BuildIndexOf(name) >= 0; }

std::string SceneManager::SceneNameAt(int buildIndex) {
    auto it = St().build.find(buildIndex);
    return it == St().build.end() ? std::string() : it->second.name;
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(St().build.size()); }

bool SceneManager::LoadScene(std::string_view name) {
    int idx = BuildIndexOf(name);
    if (idx < 0) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    return LoadScene(idx);
}

bool SceneManager::LoadScene(int buildIndex) {
    if (!St().build.count(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return false;
    }
    // True means the request was queued; the open scenes stay until ProcessPending reaches it.
    St().pending.push_back({buildIndex, LoadSceneMode::Single, nullptr});
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    int idx = BuildIndexOf(name);
    if (idx < 0) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been added to the build settings");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex_ = idx;
    // The operation is shared with the caller, who reads progress from it and can hold back
    // activation.
    St().pending.push_back({idx, mode, op});
    return op;
}

bool SceneManager::ReloadActiveScene() {
    Scene* s = GetActiveScene();
    if (!s || s->buildIndex() < 0) return false;
    return LoadScene(s->buildIndex());
}

Scene* SceneManager::LoadSceneImmediate(std::string_view name) {
    int idx = BuildIndexOf(name);
    if (idx < 0) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been added to the build settings");
        return nullptr;
    }
    // Runs within this call, so pointers to the scenes that were open are dangling once it
    // returns. Queued loads stay queued.
    return Activate(idx, LoadSceneMode::Single);
}

Scene* SceneManager::LoadSceneImmediate(int buildIndex) {
    if (!St().build.count(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return nullptr;
    }
    return Activate(buildIndex, LoadSceneMode::Single);
}

Scene* SceneManager::GetActiveScene() { return World::Get().ActiveScene(); }

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& s : World::Get().Scenes())
        if (s->name() == name) return s.get();
    return nullptr;
}

int SceneManager::sceneCount() { return static_cast<int>(World::Get().Scenes().size()); }

Scene* SceneManager::GetSceneAt(int index) {
    auto& v = World::Get().Scenes();
    return index >= 0 && index < static_cast<int>(v.size()) ? v[index].get() : nullptr;
}

Scene* SceneManager::PersistentScene() { return World::Get().PersistentScene(); }

// At least 1, as ProcessPending divides by it.
void SceneManager::SetSimulatedLoadFrames(int frames) { St().simulatedFrames = std::max(1, frames); }

Event<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() { return St().loaded; }
Event<Scene*>& SceneManager::sceneUnloaded() { return St().unloaded; }
Event<Scene*, Scene*>& SceneManager::activeSceneChanged() { return St().activeChanged; }

void SceneManager::ProcessPending() {
    auto& pending = St().pending;
    if (pending.empty()) return;
    // Async loads advance one step a frame; the first ready load in order activates.
    std::vector<PendingLoad> keep;
    auto batch = std::move(pending);
    pending.clear();
    bool swapped = false;
    for (auto& p : batch) {
        // At most one load activates per call; later ones wait in order, without gaining progress.
        if (swapped) {
            keep.push_back(std::move(p));
            continue;
        }
        if (!p.op) {
            Activate(p.buildIndex, p.mode);
            swapped = true;
            continue;
        }
        auto& op = *p.op;
        if (op.progress_ < 0.9f) {
            ++op.framesLoading_;
            // With 2 simulated frames, framesLoading_ 1 gives 0.45 and 2 gives 0.9; activation
            // comes in a later call at the earliest.
            op.progress_ = std::min(0.9f, 0.9f * op.framesLoading_ / St().simulatedFrames);
            keep.push_back(std::move(p));
            continue;
        }
        if (!op.allowSceneActivation) {
            keep.push_back(std::move(p));
            continue;
        }
        Activate(p.buildIndex, p.mode);
        // Marked done only after activation, so completed listeners run with the new scene already
        // in place.
        op.progress_ = 1.0f;
        op.done_ = true;
        op.completed.Raise();
        swapped = true;
    }
    for (auto& p : pending) keep.push_back(std::move(p));  // queued during activation
    pending = std::move(keep);
    // What the old scene saved on its way out is committed with the swap.
    if (swapped) PrefStore::Default().FlushIfWanted();
}

void SceneManager::Reset() {
    // Registered scenes and event listeners are kept.
    St().pending.clear();
    St().simulatedFrames = 2;
}

}  // namespace engine
