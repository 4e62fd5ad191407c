// Which card view template a view takes: the eternal look only in the eternal slot, the
// artifact frame for artifacts, the flask's eternal card where the armory has none, and
// which templates are always copied instead of pooled.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/pools/PooledId.h"
#include "cards/CardHooks.h"
#include "cards/CardViewTemplates.h"
#include "cards/Item.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using engine::BigDouble;

namespace {

class CardViewTemplatesTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The hook is global, so it is saved and blanked here. Otherwise a flask template set
        // elsewhere would fill in where these tests expect none.
        savedFlask = CardHooks::flaskEternalCardTemplate;
        CardHooks::flaskEternalCardTemplate = nullptr;
        plain = engine::GameObject::CreateTemplate("Plain");
        eternal = engine::GameObject::CreateTemplate("Eternal");
        artifact = engine::GameObject::CreateTemplate("Artifact");
        flask = engine::GameObject::CreateTemplate("FlaskEternal");
    }
    void TearDown() override {
        // Put back before the fixture goes away, because one test installs a function that
        // captures this fixture and would be left pointing at a dead object.
        CardHooks::flaskEternalCardTemplate = savedFlask;
        EngineTest::TearDown();
    }
    static std::shared_ptr<Item> Card(CardType type) {
        return std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Epic, BigDouble(0.0), type, 1);
    }
    static std::shared_ptr<Item> Gem() {
        // The kind alone makes it an artifact; no flag or effect has to be set.
        return Card(CardType::Artifact);
    }
    std::function<engine::GameObject*()> savedFlask;
    engine::GameObject *plain = nullptr, *eternal = nullptr, *artifact = nullptr, *flask = nullptr;
};

TEST_F(CardViewTemplatesTest, TheDetailViewPicksTheEternalThenTheArtifactTemplate) {
    CardViewTemplates t;
    t.Set(plain, eternal, artifact);
    const auto bow = Card(CardType::Bow), gem = Gem();
    ASSERT_TRUE(gem->IsArtifact());
    struct Case {
        // Plain pointers are enough in the rows, as bow and gem own the items until the test ends.
        const Item* item;
        bool askedEternal, eternalWave;
        engine::GameObject* want;
        const char* why;
    };
    // The eternal look needs both flags: the view asks for it and the eternal slot is the one
    // shown. It then wins over the artifact frame, which is why the gem takes the eternal template
    // in the second row. In the other rows the item's kind decides.
    const Case cases[] = {
        {bow.get(), true, true, eternal, "the eternal slot's inventory card"},
        {gem.get(), true, true, eternal, "asked for in the eternal slot"},
        {gem.get(), false, true, artifact, "not asked for: the artifact frame"},
        {bow.get(), false, true, plain, "not asked for: the plain card"},
        {bow.get(), true, false, plain, "the normal slot has no eternal look"},
        {gem.get(), true, false, artifact, "the normal slot's artifact"},
        {nullptr, false, false, plain, "no card: the plain template"},
    };
    for (const Case& c : cases) EXPECT_EQ(t.ForView(c.item, c.askedEternal, c.eternalWave), c.want) << c.why;

    // The templates are taken away one at a time to walk the fallback for an artifact: its own
    // frame, then the eternal one, then the plain card.
    t.SetArtifact(nullptr);
    EXPECT_EQ(t.ForView(gem.get(), true, false), eternal) << "without an artifact look, the eternal one";
    t.SetEternal(nullptr);
    EXPECT_EQ(t.ForView(gem.get(), true, false), plain);
    // This holds only because SetUp blanked the flask hook, which would come before the plain
    // card.
    EXPECT_EQ(t.ForView(bow.get(), true, true), plain) << "no eternal template anywhere";
}

TEST_F(CardViewTemplatesTest, TheSlotsTakeTheEternalCardOnlyInTheEternalSlot) {
    CardViewTemplates t;
    t.Set(plain, eternal, artifact);
    EXPECT_EQ(t.ForSlots(true), eternal);
    EXPECT_EQ(t.ForSlots(false), plain);
    t.SetEternal(nullptr);
    EXPECT_EQ(t.ForSlots(true), plain);
}

// Without an eternal template of its own the armory borrows the flask's; that card is
// shown as an artifact frame, and only then counts as the fallback.
TEST_F(CardViewTemplatesTest, TheFlasksEternalCardStandsInForAMissingEternalTemplate) {
    // The hook is asked through a function, so the template is looked up when it is needed.
    CardHooks::flaskEternalCardTemplate = [this] { return flask; };
    CardViewTemplates t;
    t.Set(plain, nullptr, nullptr);
    const auto bow = Card(CardType::Bow), gem = Gem();
    EXPECT_EQ(t.ForView(bow.get(), true, true), flask);
    EXPECT_EQ(t.EternalPreview(), flask);
    EXPECT_EQ(t.ArtifactPreview(), flask);
    // Even in the normal slot and without being asked for, the gem ends up with the flask's card,
    // since both the artifact and the eternal template are missing.
    EXPECT_EQ(t.ForView(gem.get(), false, false), flask);
    EXPECT_TRUE(t.IsArtifactPreview(flask));
    EXPECT_TRUE(t.IsFallbackEternalPreview(flask));
    EXPECT_FALSE(t.IsFallbackEternalPreview(plain));
    EXPECT_FALSE(t.IsFallbackEternalPreview(nullptr));

    // From here both eternal templates exist, and the one taken depends on the place: the eternal
    // view prefers the flask's, the preview the armory's.
    t.SetEternal(eternal);
    EXPECT_EQ(t.ForView(bow.get(), true, true), flask) << "in the eternal slot the flask's card comes first";
    EXPECT_EQ(t.EternalPreview(), eternal) << "elsewhere the armory's own";
    EXPECT_FALSE(t.IsFallbackEternalPreview(flask)) << "the armory has its own eternal frame";
    // With no artifact template set, the eternal one serves as the artifact frame and is
    // recognised as such.
    EXPECT_TRUE(t.IsArtifactPreview(eternal));
    EXPECT_FALSE(t.IsArtifactPreview(plain));
}

TEST_F(CardViewTemplatesTest, OnlyATemplateSharingThePlainCardsPoolIsForcedToACopy) {
    CardViewTemplates t;
    t.Set(plain, eternal, artifact);
    // The tag names the pool. A template with the same tag as the plain card would share its pool
    // and could be handed a card with the wrong look, so it has to be copied.
    plain->AddComponent<PooledId>()->tag = "Cards";
    // No template at all also asks for a copy, while the plain card itself is pooled although it
    // trivially shares its own tag.
    EXPECT_TRUE(t.ShouldForceInstantiate(nullptr));
    EXPECT_FALSE(t.ShouldForceInstantiate(plain));
    EXPECT_FALSE(t.ShouldForceInstantiate(eternal)) << "no tag of its own: pooled as it is";
    eternal->AddComponent<PooledId>()->tag = "Cards";
    EXPECT_TRUE(t.ShouldForceInstantiate(eternal));
    // Its own tag means its own pool, so pooling is allowed again.
    eternal->GetComponent<PooledId>()->tag = "EternalCards";
    EXPECT_FALSE(t.ShouldForceInstantiate(eternal));
    // The two tags are equal here, so comparing them alone would force a copy; a tag of only
    // spaces has to be ruled out first.
    plain->GetComponent<PooledId>()->tag = " ";
    eternal->GetComponent<PooledId>()->tag = " ";
    EXPECT_FALSE(t.ShouldForceInstantiate(eternal)) << "a blank tag is no pool";
    t.SetCard(nullptr);
    EXPECT_FALSE(t.ShouldForceInstantiate(eternal)) << "no plain template to share with";
}

}  // namespace
