// The bond breakpoint bar and the manual fusion panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetBondBreakpointProgressView.h"
#include "pets/PetFusionPanel.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;

// A null parent makes a root object. The RectTransform is added by hand because the objects here
// are not made by the UI factory.
engine::RectTransform* Node(const char* name, engine::Transform* parent = nullptr) {
    return engine::GameObject::Create(name, parent)->AddComponent<engine::RectTransform>();
}

class PetBondBar : public PetsTest {
protected:
    // Builds the smallest bar that works: a fill image, a marker container and one marker as the
    // template for the runtime markers. The root is inactive while the references are set and is
    // activated last, so the component starts fully wired.
    PetBondBreakpointProgressView* MakeBar() {
        engine::RectTransform* root = Node("BondBar");
        root->gameObject()->SetActive(false);
        auto* bar = root->gameObject()->AddComponent<PetBondBreakpointProgressView>();
        bar->fillImage = Node("Fill", &root->transform())->gameObject()->AddComponent<engine::Image>();
        bar->markerContainer = Node("Markers", &root->transform());
        engine::RectTransform* marker = Node("Marker", &bar->markerContainer->transform());
        auto* view = marker->gameObject()->AddComponent<PetBondBreakpointMarkerView>();
        view->markerIcon = marker->gameObject()->AddComponent<engine::Image>();
        engine::RectTransform* label = Node("Label", &marker->transform());
        view->bonusLabelTransform = label;
        view->bonusLabel = label->gameObject()->AddComponent<engine::Label>();
        bar->markerTemplate = view;
        root->gameObject()->SetActive(true);
        return bar;
    }
    // Reads the texts in marker order, which the tests expect to run from the lowest bond level to
    // the highest.
    static std::vector<std::string> Labels(PetBondBreakpointProgressView* bar) {
        std::vector<std::string> out;
        for (auto& m : bar->runtimeMarkers) out.push_back(m->bonusLabel->text());
        return out;
    }
};

TEST_F(PetBondBar, WithoutAManagerTheDefaultsAlternateAboveAndBelow) {
    PetBondBreakpointProgressView* bar = MakeBar();
    EXPECT_FALSE(bar->gameObject()->activeSelf()) << "hidden until a pet is shown";
    ASSERT_EQ(bar->runtimeMarkers.size(), 3u);
    // The built-in defaults are written with two decimals. Labels made from a manager's tiers are
    // trimmed instead, as the next test shows with x1.1 and x1.
    EXPECT_EQ(Labels(bar), (std::vector<std::string>{"x1.25", "x1.10", "x1.00"}));
    // A marker sits at its level divided by the highest breakpoint: 10/30, 20/30 and 30/30 of the
    // bar's width.
    const float xs[] = {1.0f / 3, 2.0f / 3, 1};
    const char* names[] = {"Breakpoint_10", "Breakpoint_20", "Breakpoint_30"};
    for (size_t i = 0; i < 3; ++i) {
        PetBondBreakpointMarkerView* m = bar->runtimeMarkers[i].get();
        EXPECT_NEAR(m->MarkerRect()->anchorMin.x, xs[i], 1e-4f);
        // The middle marker and its label go below the bar and the outer two above it, which keeps
        // neighbouring labels apart.
        EXPECT_FLOAT_EQ(m->MarkerRect()->anchoredPosition.y, i == 1 ? -17.0f : 17.0f);
        EXPECT_FLOAT_EQ(m->bonusLabelTransform->anchoredPosition.y, i == 1 ? -18.0f : 18.0f);
        EXPECT_EQ(m->gameObject()->name(), names[i]);
    }
    EXPECT_EQ(bar->runtimeMarkers[1]->tooltipText, "Bond Lv 20: deterministic growth uses x1.10.");

    bar->SetBondLevel(15);
    EXPECT_TRUE(bar->gameObject()->activeSelf());
    // The fill uses the same scale as the markers: 15 of 30 is 0.5. Level 15 has passed the
    // breakpoint at 10 but not the one at 20, so the first two markers differ in colour.
    EXPECT_FLOAT_EQ(bar->fillImage->fillAmount, 0.5f);
    EXPECT_EQ(bar->runtimeMarkers[0]->markerIcon->color, bar->reachedMarkerColor);
    EXPECT_EQ(bar->runtimeMarkers[1]->markerIcon->color, bar->upcomingMarkerColor);
    EXPECT_FLOAT_EQ(bar->runtimeMarkers[1]->bonusLabel->color.a, 0.55f);
    // A level above the last breakpoint fills the bar and no more: 45/30 would be 1.5 and is cut
    // to 1.
    bar->SetBondLevel(45);
    EXPECT_FLOAT_EQ(bar->fillImage->fillAmount, 1.0f);
    EXPECT_EQ(bar->runtimeMarkers[2]->markerIcon->color, bar->reachedMarkerColor);
    // A negative level counts as an empty bar, and the markers reached by the call before must go
    // back to the upcoming colour.
    bar->SetBondLevel(-4);
    EXPECT_FLOAT_EQ(bar->fillImage->fillAmount, 0.0f);
    for (auto& m : bar->runtimeMarkers) EXPECT_EQ(m->markerIcon->color, bar->upcomingMarkerColor);
}

TEST_F(PetBondBar, TheManagersTiersGiveTheirOwnLabelsAndAChangeRebuilds) {
    // The manager is created before the bar, so the bar finds it when it starts and takes its
    // tiers instead of the defaults.
    PetManagerBody* m = MakeManager();
    PetBondBreakpointProgressView* bar = MakeBar();
    EXPECT_EQ(Labels(bar), (std::vector<std::string>{"x1.25", "x1.1", "x1"}));
    // A tier from level 0 gets no marker.
    Tune(*m, [](PetTuning& t) { t.bondGrowthTiers.push_back({0, 3}); });
    // The tier list has grown, but the number of markers stays at 3.
    bar->SetBondLevel(5);
    EXPECT_EQ(bar->runtimeMarkers.size(), 3u);
    // The new tier is appended after higher levels and still gets its marker. The bar compares the
    // tiers when a bond level is set, so that call is needed before the count changes.
    Tune(*m, [](PetTuning& t) { t.bondGrowthTiers.push_back({25, 1.05f}); });
    bar->SetBondLevel(5);
    EXPECT_EQ(bar->runtimeMarkers.size(), 4u) << "a changed tier list shows on the next update";
}

// --- fusion ------------------------------------------------------------------------------------

class PetFusion : public PetsTest {
protected:
    // Sets up a panel with three slots and a fuse button, inactive until the references are in
    // place. The two subscriptions count selection changes and keep the last requested list for
    // the tests to inspect.
    void SetUp() override {
        PetsTest::SetUp();
        engine::RectTransform* root = Node("FusionPanel");
        root->gameObject()->SetActive(false);
        panel = root->gameObject()->AddComponent<PetFusionPanel>();
        for (int i = 0; i < 3; ++i) {
            engine::RectTransform* slot = Node("Slot", &root->transform());
            auto* view = slot->gameObject()->AddComponent<PetFusionSlotView>();
            view->slotButton = slot->gameObject()->AddComponent<engine::Button>();
            view->emptyStateRoot = Node("Empty", &slot->transform())->gameObject();
            view->filledStateRoot = Node("Filled", &slot->transform())->gameObject();
            panel->slots.emplace_back(view);
        }
        panel->fuseButton = Node("Fuse", &root->transform())->gameObject()->AddComponent<engine::Button>();
        root->gameObject()->SetActive(true);
        changes = panel->SelectionChanged.Subscribe([this] { ++changed; });
        requests = panel->FusionRequested.Subscribe([this](const std::vector<PetInstanceRef>& l) { requested = l; });
    }
    // Each call makes a separate instance. The panel tells copies apart by instance, so two calls
    // with the same name and stars give two copies that can be fused together.
    PetInstanceRef Copy(const char* name, int stars) {
        auto c = std::make_shared<PetInstance>();
        c->pet = Pet(name);
        c->starLevel = stars;
        return c;
    }
    PetFusionPanel* panel = nullptr;
    int changed = 0;
    std::vector<PetInstanceRef> requested;
    engine::Subscription changes, requests;
};

// Walks through a whole fusion: filling the slots, requesting, and emptying them again. The first
// pet added sets the species and star level that later ones must match.
TEST_F(PetFusion, TheFirstCopyFixesThePetAndTheStarLevel) {
    PetInstanceRef a3 = Copy("Ember Kit", 3);
    EXPECT_TRUE(panel->TryAddPet(a3));
    EXPECT_FALSE(panel->TryAddPet(a3)) << "the same copy twice";
    // One copy fails on the star level and the next on the pet, each with the other property
    // matching, so both conditions are tested on their own.
    EXPECT_FALSE(panel->TryAddPet(Copy("Ember Kit", 2)));
    EXPECT_FALSE(panel->TryAddPet(Copy("Rune Owl", 3)));
    EXPECT_FALSE(panel->fuseButton->interactable);
    PetInstanceRef second = Copy("Ember Kit", 3);
    EXPECT_TRUE(panel->TryAddPet(second));
    // Two of three slots are filled, which is not enough; the button opens with the third.
    EXPECT_FALSE(panel->fuseButton->interactable);
    PetInstanceRef third = Copy("Ember Kit", 3);
    EXPECT_TRUE(panel->TryAddPet(third));
    EXPECT_TRUE(panel->fuseButton->interactable);
    EXPECT_FALSE(panel->TryAddPet(Copy("Ember Kit", 3))) << "full";
    panel->fuseButton->onClick.Raise();
    // The request lists the very instances that were added, in slot order, not copies of them.
    EXPECT_EQ(requested, (std::vector<PetInstanceRef>{a3, second, third}));
    EXPECT_TRUE(panel->IsReadyToFuse()) << "a request leaves the slots as they are";

    // A tap empties a slot; the last one out lets any pet in again.
    panel->slots[1]->slotButton->onClick.Raise();
    EXPECT_FALSE(panel->ContainsPet(second));
    EXPECT_TRUE(panel->slots[1]->emptyStateRoot->activeSelf());
    // With the middle slot already emptied by the tap, these two calls clear the rest and lift the
    // requirement set by the first pet. A different species is then accepted.
    panel->RemovePet(a3);
    panel->RemovePet(third);
    EXPECT_TRUE(panel->TryAddPet(Copy("Rune Owl", 0)));
    // The required level is raised to at least 1, so a copy stored with 0 stars and one with 1
    // star can be fused with each other.
    EXPECT_EQ(panel->RequiredStarLevel(), 1) << "star level 0 counts as 1";
    EXPECT_TRUE(panel->TryAddPet(Copy("Rune Owl", 1)));
}

TEST_F(PetFusion, ClearingThreeSlotsRaisesFourChanges) {
    panel->TryAddPet(Copy("Ember Kit", 1));
    // The counter is reset so that the change raised by adding the pet is not counted.
    changed = 0;
    panel->ClearSelection();
    // Just one of the three slots held a pet, yet four changes arrive, so the count does not
    // follow the pets removed. A listener must cope with several notifications for one clear.
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(panel->GetSelectedPets().size(), 0u);
    bool closed = false;
    auto sub = panel->PanelClosed.Subscribe([&] { closed = true; });
    panel->Hide();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(panel->IsVisible());
    // The panel is hidden at this point, so toggling has to show it again.
    panel->Toggle();
    EXPECT_TRUE(panel->IsVisible());
}

// With no slots there is none left to fill, so the panel counts as ready and its button is
// enabled. Pressing it still raises a request, with an empty list, and a listener must accept
// that.
TEST_F(PetFusion, APanelWithoutSlotsIsReadyAndRequestsNothing) {
    auto* go = Node("Bare")->gameObject();
    go->SetActive(false);
    auto* bare = go->AddComponent<PetFusionPanel>();
    bare->fuseButton = Node("Fuse", &go->transform())->gameObject()->AddComponent<engine::Button>();
    go->SetActive(true);
    bare->Show();
    EXPECT_TRUE(bare->fuseButton->interactable);
    bool asked = false;
    // The list starts with one null entry, so that finding it empty later proves the handler
    // replaced it.
    std::vector<PetInstanceRef> got{nullptr};
    auto sub = bare->FusionRequested.Subscribe([&](const std::vector<PetInstanceRef>& l) {
        asked = true;
        got = l;
    });
    bare->fuseButton->onClick.Raise();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(got.empty());
}

}  // namespace
