// The equipment states each save slot keeps: which list a slot reads, what a stored text
// must look like, and which key a write goes to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "pets/PetSaveKeys.h"
#include "pets/PetSlotStateStore.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;

class PetSlotStateStoreTest : public PetsTest {
protected:
    // The name is pasted into the JSON unescaped, so it must hold no quote or backslash, or the
    // text would stop parsing.
    static std::string Wrapper(const char* name) {
        return std::string(R"({"slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":")") + name + "\"}]}";
    }
    static std::string FirstName(const std::vector<PetSlotStateData>& states) {
        return states.empty() ? "(none)" : states.front().equippedPetName;
    }
};

// The order of the steps matters: each one adds a source that outranks the one read before it,
// from the handed legacy list to the normal slot's text to the eternal slot's own.
TEST_F(PetSlotStateStoreTest, ASlotReadsItsOwnStatesElseTheEternalStartsFromTheNormalOnes) {
    const std::vector<PetSlotStateData> legacy = {{0, true, "Legacy Pet"}};
    EXPECT_EQ(FirstName(PetSlotStateStore::LoadForActiveSlot(legacy)), "Legacy Pet") << "no slot has its own yet";

    PetSaves::SlotStatesNormal.Set(Wrapper("Rune Owl"));
    EXPECT_EQ(FirstName(PetSlotStateStore::LoadForActiveSlot(legacy)), "Rune Owl");
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_EQ(FirstName(PetSlotStateStore::LoadForActiveSlot(legacy)), "Rune Owl") << "the eternal slot starts from the normal one";
    PetSaves::SlotStatesEternal.Set(Wrapper("Storm Hawk"));
    EXPECT_EQ(FirstName(PetSlotStateStore::LoadForActiveSlot(legacy)), "Storm Hawk");

    // The normal slot without its own states, the eternal slot with some: the old list is
    // not read back into the normal slot.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    // This text is present but does not parse, and it counts as no states. The eternal slot still
    // holds Storm Hawk, so an empty result shows that neither that list nor the legacy one fills
    // the gap.
    PetSaves::SlotStatesNormal.Set("not a wrapper");
    EXPECT_EQ(FirstName(PetSlotStateStore::LoadForActiveSlot(legacy)), "(none)");
}

TEST_F(PetSlotStateStoreTest, OnlyAWrapperWithAListReads) {
    struct Case {
        const char* text;
        bool reads;
        size_t count;
    } cases[] = {
        {"", false, 0},
        {"   ", false, 0},
        {"not json", false, 0},
        {"[]", false, 0},
        {R"({"slotStates":{}})", false, 0},
        {R"({"slotStates":[]})", true, 0},
        {R"({"slotStates":[{"slotIndex":2,"isUnlocked":true,"equippedPetName":"Rune Owl"},5,"x"]})", true, 1},
    };
    for (const Case& c : cases) {
        // The list starts with one stale entry, so a count of 0 shows that a failed parse also
        // empties it rather than leaving old states behind. In the last row the number and the
        // string are skipped, which leaves one state of three elements, and the parse still
        // succeeds.
        std::vector<PetSlotStateData> states = {{1, true, "stale"}};
        EXPECT_EQ(PetSlotStateStore::TryParse(c.text, states), c.reads) << c.text;
        EXPECT_EQ(states.size(), c.count) << c.text;
    }
}

TEST_F(PetSlotStateStoreTest, AWriteGoesToTheSlotInUseAndEitherSlotReadsBack) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    PetSlotStateStore::SaveForActiveSlot({{3, true, "Frost Wisp"}});
    EXPECT_FALSE(PetSaves::SlotStatesNormal.Has());
    std::vector<PetSlotStateData> states;
    ASSERT_TRUE(PetSlotStateStore::TryLoad(SaveSlot::Eternal, states));
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].slotIndex, 3);
    EXPECT_EQ(states[0].equippedPetName, "Frost Wisp");
    // TryLoad reads just the slot it is asked for and does not fall back to the other one, unlike
    // LoadForActiveSlot.
    EXPECT_FALSE(PetSlotStateStore::TryLoad(SaveSlot::Normal, states));
    // The key is spelled out because stored states are found under this exact text; a changed key
    // would leave existing ones unread.
    EXPECT_EQ(PetSlotStateStore::Key(SaveSlot::Normal), "petSlotStates_v2_normal");
    EXPECT_EQ(PetSlotStateStore::OtherSlot(SaveSlot::Eternal), SaveSlot::Normal);
}

}  // namespace
