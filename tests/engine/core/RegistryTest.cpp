/*
 * Checks which components a per-type Registry lists, and in what order. Listed joins or leaves its
 * registry whenever the engine calls SetRegistered, so the tests change the scene by enabling,
 * activating, cloning or destroying, then compare Ids() with the expected order. The last two
 * tests use engine components instead: Animator through its registry, Camera through
 * Camera::main().
 */
#include "engine/core/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Camera.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

struct Listed : Behaviour<Listed> {
    std::string id;

private:
    void SetRegistered(bool joined) override {
        if (joined)
            Registry<Listed>::Join(this);
        else
            Registry<Listed>::Leave(this);
    }
};

// Copies the ids in registry order and keeps duplicates, so two clones of one template show up as
// two equal entries.
std::vector<std::string> Ids() {
    std::vector<std::string> out;
    for (auto* l : Registry<Listed>::Items()) out.push_back(l->id);
    return out;
}

Listed* Add(GameObject* g, std::string id) {
    auto* l = g->AddComponent<Listed>();
    // Set after the component may already have joined; Ids() reads it only when called.
    l->id = std::move(id);
    return l;
}

using RegistryTest = vtest::EngineTest;

TEST_F(RegistryTest, MembersKeepWorldOrderWhateverOrderTheyAreEnabledIn) {
    auto* first = GameObject::Create("first");
    auto* second = GameObject::Create("second");
    second->SetActive(false);
    auto* a = Add(first, "a");
    auto* b = Add(first, "b");
    Add(second, "c");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"a", "b"})) << "inactive objects are not members";

    second->SetActive(true);
    // Re-enabled in reverse, after c has joined: a registry that appended would end as c, b, a.
    a->SetEnabled(false);
    b->SetEnabled(false);
    b->SetEnabled(true);
    a->SetEnabled(true);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"a", "b", "c"})) << "objects by creation, then components in order";

    Destroy(first);
    EXPECT_EQ(Ids().size(), 3u) << "until the frame's end";
    Frame();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"c"}));
}

TEST_F(RegistryTest, ClonesJoinAtTheirPlaceAndTheirTemplatesNever) {
    auto* tpl = GameObject::CreateTemplate("tpl");
    Add(tpl, "t");
    auto* early = GameObject::Create("early");
    Add(early, "early");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"early"}));
    // Clones carry the template's id, so exactly two "t" entries also show that the template
    // stayed out.
    Instantiate(tpl);
    Instantiate(tpl);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"early", "t", "t"}));
    early->SetActive(false);
    early->SetActive(true);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"early", "t", "t"})) << "re-activation keeps its place";
}

TEST_F(RegistryTest, AnimatorsJoinTheirRegistryWhileEnabled) {
    auto* g = GameObject::Create("g");
    auto* anim = g->AddComponent<Animator>();
    EXPECT_EQ(Registry<Animator>::Items(), (std::vector<Animator*>{anim}));
    anim->SetEnabled(false);
    EXPECT_TRUE(Registry<Animator>::Items().empty());
}

TEST_F(RegistryTest, MainCameraIsTheFirstTaggedObjectWhoseFirstCameraIsOn) {
    auto* untagged = GameObject::Create("untagged")->AddComponent<Camera>();
    auto* first = GameObject::Create("first");
    auto* off = first->AddComponent<Camera>();
    // Stays enabled throughout, so once off is disabled this object still has a working camera and
    // is skipped all the same.
    auto* second = first->AddComponent<Camera>();
    first->SetTag("MainCamera");
    auto* other = GameObject::Create("other")->AddComponent<Camera>();
    other->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), off);
    off->SetEnabled(false);
    EXPECT_EQ(Camera::main(), other) << "an object whose first camera is off is passed over";
    other->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // This camera was enabled all along; only its tag changes here, with no new join.
    untagged->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), untagged) << "the tag is read when asked";
    (void)second;
}

}  // namespace
