#pragma once
// Scenes are built in code by named builders registered in a build list.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/ObjectList.h"

namespace engine {

class GameObject;

class Scene {
public:
    int handle() const { return handle_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    bool IsPersistent() const { return kind_ == Kind::Persistent; }
    bool IsTemplates() const { return kind_ == Kind::Templates; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return roots_.items(); }
    size_t rootCount() const { return roots_.size(); }

private:
    friend class World;
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;
    enum class Kind { Normal, Persistent, Templates };
    int handle_ = 0;
    std::string name_;
    int buildIndex_ = -1;
    bool loaded_ = false;
    Kind kind_ = Kind::Normal;
    ObjectList roots_;
};

// Progress of an asynchronous load. Progress stops at 0.9 while activation
// is held; isDone turns true once the scene has been activated.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    Event<> completed;

private:
    friend class SceneManager;
    float progress_ = 0;
    bool done_ = false;
    int framesLoading_ = 0;
    int buildIndex_ = -1;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    // Registers a scene at a build index; later registration of the same index replaces it.
    static void RegisterScene(int buildIndex, std::string name, Builder builder);
    static bool CanLoad(std::string_view name);
    static int BuildIndexOf(std::string_view name);
    // Name of the scene at a build index; empty when none is registered there.
    static std::string SceneNameAt(int buildIndex);
    static int sceneCountInBuildSettings();

    // Replaces open scenes at the end of this frame. False when unknown.
    static bool LoadScene(std::string_view name);
    static bool LoadScene(int buildIndex);
    // Loads over a few frames; nullptr when unknown.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static bool ReloadActiveScene();
    // Builds a scene now (boot, tests); replaces open scenes.
    static Scene* LoadSceneImmediate(std::string_view name);
    static Scene* LoadSceneImmediate(int buildIndex);

    static Scene* GetActiveScene();
    static Scene* GetSceneByName(std::string_view name);
    static int sceneCount();  // loaded normal scenes
    static Scene* GetSceneAt(int index);
    static Scene* PersistentScene();

    // Frames an async load takes before reaching 0.9 (tests shorten or lengthen it).
    static void SetSimulatedLoadFrames(int frames);

    static Event<Scene*, LoadSceneMode>& sceneLoaded();
    static Event<Scene*>& sceneUnloaded();
    static Event<Scene*, Scene*>& activeSceneChanged();

    // Frame loop: advances async loads and performs pending swaps.
    static void ProcessPending();
    static void Reset();  // forget open scenes and pending loads (not the build list)
};

}  // namespace engine
