// The pet catalogue as pets.json gives it: a pet's field placement.
#include "pets/PetCatalog.h"

#include <gtest/gtest.h>

#include "app/data/DataFile.h"
#include "engine/core/Log.h"

namespace {

// Gives the first pet with this name, or null when the catalogue has none, which is why each use
// below asserts before it reads a field.
PetRef Only(const PetCatalog::Catalogue& c, const std::string& name) {
    for (const PetRef& p : c.pets)
        if (p->petName == name) return p;
    return nullptr;
}

TEST(PetCatalog, AFieldPlacementReadsWholeAndBadPartsFallBackWithAWarning) {
    int warnings = 0;
    const int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view) {
        // Anything above or below Info counts, so an error would also upset the total checked at
        // the end.
        warnings += level != engine::LogLevel::Info;
    });
    const PetCatalog::Catalogue c = PetCatalog::Read(MyGame::DataFile::FromText("pets.json", R"({"pets":[
        {"petName":"Placed","worldSpawn":{"localPosition":[1,2,3],"localEulerAngles":[0,0,45],
                                          "localScale":[2,2,1],"anchor":"Right"}},
        {"petName":"Flat","worldSpawn":{"localScale":[0,0.000001,0]}},
        {"petName":"Broken","worldSpawn":{"localPosition":[1,2],"anchor":"Up"}},
        {"petName":"Plain"}]})"));
    // Removed straight after the read, because the listener refers to a local variable and later
    // log lines must not change the count.
    engine::Log::RemoveListener(id);

    const PetRef placed = Only(c, "Placed");
    ASSERT_TRUE(placed && placed->worldSpawn);
    EXPECT_EQ(placed->worldSpawn->localPosition, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(placed->worldSpawn->localEulerAngles, (engine::Vector3{0, 0, 45}));
    EXPECT_EQ(placed->worldSpawn->EffectiveLocalScale(), (engine::Vector3{2, 2, 1}));
    EXPECT_EQ(placed->worldSpawn->anchor, PetWorldSpawnAnchor::Right);

    // A scale whose squared length is below 1e-10 would hide the pet: it counts as 1.
    const PetRef flat = Only(c, "Flat");
    ASSERT_TRUE(flat && flat->worldSpawn);
    // The squared length is 1e-12, a hundred times under the limit, so all three axes become 1,
    // not just the zero ones.
    EXPECT_EQ(flat->worldSpawn->EffectiveLocalScale(), (engine::Vector3{1, 1, 1}));
    PetWorldSpawnSettings small;
    small.localScale = {0.001f, 0, 0};  // 1e-6 squared: small, but shown as given
    EXPECT_EQ(small.EffectiveLocalScale(), (engine::Vector3{0.001f, 0, 0}));

    const PetRef broken = Only(c, "Broken");
    ASSERT_TRUE(broken && broken->worldSpawn);
    // A position with two numbers is dropped whole: the result is 0, 0, 0 and not 1, 2, 0.
    EXPECT_EQ(broken->worldSpawn->localPosition, (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(broken->worldSpawn->anchor, PetWorldSpawnAnchor::Default);
    // The tiny scale and the pet without a placement add no warning of their own.
    EXPECT_EQ(warnings, 2) << "the two-number position and the unknown anchor";

    const PetRef plain = Only(c, "Plain");
    // A pet without a worldSpawn entry still gets a settings object with default values, so
    // readers find no null there.
    ASSERT_TRUE(plain && plain->worldSpawn);
    EXPECT_EQ(plain->worldSpawn->EffectiveLocalScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(plain->worldSpawn->anchor, PetWorldSpawnAnchor::Default);
}

}  // namespace
