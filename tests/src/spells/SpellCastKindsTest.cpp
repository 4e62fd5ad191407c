// What a cast puts on the field of the real game scene: the kinds that keep their own pool
// fill it by their template (or their own defaults) and need a pool manager, the song lies
// flat on the field, and the shield shows its template's look on every pooled copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/pools/PrimarySpriteRendererUtility.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "spells/AutoCastManager.h"
#include "spells/SpellExtensions.h"
#include "src/spells/SpellFightFixture.h"
#include "state/SpellStats.h"

namespace {

class CastKindsInTheFight : public spellfight::FightAtWorldFive {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FightAtWorldFive::SetUp());
        Archer::Instance->gameObject()->SetActive(false);  // the enemies live on
        if (auto* autoCast = engine::FindObjectOfType<AutoCastManager>(true)) autoCast->SetAutoCastingState(false, true);
        LifeManager* castle = spawner->SceneRefs().lifeManager.get();
        castle->maxHealth = castle->currentHealth = engine::BigDouble(1, 12);
        for (int i = 0; i < 60 * 40 && Walking() < 3; ++i) Frame();
        ASSERT_GE(Walking(), 3);
    }
    void TearDown() override {
        for (auto& [spell, templ] : swapped_) spell->spellTemplate = templ;
        FightAtWorldFive::TearDown();
    }
    static int Walking() {
        static std::vector<EnemyMovement*> live;
        return EnemyRegistry::GetActiveEnemies(&live, true);
    }
    // The named spell at level 1, casting a stand-in template for the rest of the test.
    SpellInstanceRef WithTemplate(const std::string& name, engine::GameObject* templ) {
        SpellInstanceRef s = m->FindInstanceByName(name);
        if (!s || !s->spell) return nullptr;
        s->level = 1;
        swapped_.emplace_back(s->spell, s->spell->spellTemplate);
        s->spell->spellTemplate = templ;
        return s;
    }
    static engine::GameObject* Probe(const std::string& name, const char* poolTag, int prewarm) {
        engine::GameObject* t = engine::GameObject::CreateTemplate(name);
        t->AddComponent<engine::SpriteRenderer>()->SetSprite("ThornedInvulnerability");
        if (poolTag) {
            auto* id = t->AddComponent<PooledId>();
            id->tag = poolTag;
            id->prewarm = prewarm;
        }
        return t;
    }
    std::vector<std::pair<SpellRef, engine::Ref<engine::GameObject>>> swapped_;
};

// Each pooled kind ensures the pool its template names, with the template's size, and takes
// its copy from there; a piercing arrow's pool holds at least two.
TEST_F(CastKindsInTheFight, PooledKindsFillThePoolTheirTemplateNames) {
    struct Case {
        const char* spell;
        int prewarm, expected;
        int frames;  // the volleys spawn over frames
    };
    const Case cases[] = {
        {"Black Hole", 3, 3, 1},   {"Tornado", 2, 2, 1},  {"Piercing Arrow", 0, 2, 1},
        {"Boomerang", 4, 4, 1},    {"Meteor", 5, 5, 2},   {"Card Barrage", 3, 3, 2},
    };
    PoolManager* pools = PoolManager::Instance;
    ASSERT_NE(pools, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        const std::string tag = std::string("Probe") + c.spell;
        SpellInstanceRef s = WithTemplate(c.spell, Probe(tag + "Template", tag.c_str(), c.prewarm));
        ASSERT_TRUE(s);
        ASSERT_FALSE(pools->HasPool(tag));
        m->PerformSpellCast(s);
        Frames(c.frames);
        ASSERT_TRUE(pools->HasPool(tag));
        EXPECT_EQ(pools->CountOf(tag), c.expected);
        EXPECT_LT(pools->FreeCountOf(tag), c.expected) << "a copy is out on the field";
    }
}

// A template that names no pool goes to its kind's own pool at its kind's size.
TEST_F(CastKindsInTheFight, PooledKindsUseTheirOwnPoolWhenTheTemplateNamesNone) {
    struct Case {
        const char* spell;
        const char* tag;
        int expected;  // copies made: the default size, or one made on demand for a size of 0
        int frames;
    };
    const Case cases[] = {
        {"Black Hole", "BlackHole", 6, 1},       {"Tornado", "Tornado", 1, 1},
        {"Piercing Arrow", "PiercingArrow", 16, 1}, {"Boomerang", "Boomerang", 8, 1},
        {"Meteor", "Meteor", 8, 2},             {"Card Barrage", "CardProjectile", 30, 2},
    };
    PoolManager* pools = PoolManager::Instance;
    ASSERT_NE(pools, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        ASSERT_FALSE(pools->HasPool(c.tag)) << "no cast has made it yet";
        SpellInstanceRef s = WithTemplate(c.spell, Probe(std::string("Bare") + c.spell, nullptr, 0));
        ASSERT_TRUE(s);
        m->PerformSpellCast(s);
        Frames(c.frames);
        ASSERT_TRUE(pools->HasPool(c.tag));
        EXPECT_EQ(pools->CountOf(c.tag), c.expected);
    }
}

// Without a pool manager none of the pooled kinds puts anything on the field.
TEST_F(CastKindsInTheFight, WithoutAPoolManagerThePooledKindsDoNothing) {
    std::vector<SpellInstanceRef> casts;
    for (const char* name : {"Black Hole", "Tornado", "Meteor", "Card Barrage", "Boomerang", "Piercing Arrow"}) {
        SpellInstanceRef s = WithTemplate(name, Probe(std::string("Bare") + name, nullptr, 0));
        ASSERT_TRUE(s) << name;
        casts.push_back(s);
    }
    ASSERT_NE(PoolManager::Instance, nullptr);
    engine::Destroy(PoolManager::Instance->gameObject());
    Frame();
    ASSERT_EQ(PoolManager::Instance, nullptr);
    for (const SpellInstanceRef& s : casts) m->PerformSpellCast(s);
    Frames(30);
    EXPECT_TRUE(m->Tracked(SpellManager::FieldKind::BlackHole).empty());
    EXPECT_TRUE(m->Tracked(SpellManager::FieldKind::Tornado).empty());
    EXPECT_TRUE(m->Tracked(SpellManager::FieldKind::Meteor).empty());
    EXPECT_TRUE(m->Tracked(SpellManager::FieldKind::Boomerang).empty());
    EXPECT_TRUE(m->Tracked(SpellManager::FieldKind::PiercingArrow).empty());
    int copies = 0;
    for (engine::SpriteRenderer* r : engine::FindObjectsOfType<engine::SpriteRenderer>())
        copies += r->gameObject()->name().rfind("Bare", 0) == 0;
    EXPECT_EQ(copies, 0) << "no card flew either";
}

// The song's ring is laid flat on the field: turned -775.846 degrees about x, at 0.757 scale.
TEST_F(CastKindsInTheFight, TheSongOfSirensStartsLaidFlat) {
    SpellInstanceRef song = m->FindInstanceByName("Song of Sirens");
    ASSERT_TRUE(song && song->spell && song->spell->spellTemplate);
    song->level = 1;
    const std::string name = song->spell->spellTemplate->name();
    m->PerformSpellCast(song);
    Frame();
    engine::GameObject* ring = nullptr;
    for (engine::SpriteRenderer* r : engine::FindObjectsOfType<engine::SpriteRenderer>())
        if (r->gameObject()->name().rfind(name, 0) == 0) ring = r->gameObject();
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(ring->transform().localEulerAngles().x, -775.846f);
    EXPECT_FLOAT_EQ(ring->transform().localScale().x, 0.7573771f);
    EXPECT_NEAR(ring->transform().position().y, 1.601f, 1e-3f);
}

// A pooled shield copy takes its template's sprite at each cast: the thorns show while the
// bulwark is worn and go at the end, and a copy left with another look shows the template's.
TEST_F(CastKindsInTheFight, TheShieldShowsItsTemplatesSpriteOnEveryPooledCopy) {
    engine::GameObject* templ = Probe("ProbeShield", "ProbeShield", 1);
    templ->GetComponent<engine::SpriteRenderer>()->SetSprite("soft_circle");
    SpellInstanceRef shield = WithTemplate("Invulnerability", templ);
    ASSERT_TRUE(shield);
    const float seconds = SpellExtensions::GetInvulnerabilityTotalDuration(shield->level);
    auto shown = [] {
        PoolManager* pools = PoolManager::Instance;
        for (engine::SpriteRenderer* r : engine::FindObjectsOfType<engine::SpriteRenderer>(true))
            if (r->gameObject()->name().rfind("ProbeShield", 0) == 0 &&
                r->gameObject()->transform().parent() != &pools->transform())
                return r;
        return static_cast<engine::SpriteRenderer*>(nullptr);
    };
    SpellStats::SetSpellPrefixValue(1, SpellStats::ThornedBulwarkPrefix, 10);  // worn
    m->SyncStats();
    m->PerformSpellCast(shield);
    Frame();
    engine::SpriteRenderer* look = shown();
    ASSERT_NE(look, nullptr);
    ASSERT_TRUE(look->sprite);
    EXPECT_EQ(look->sprite->name(), "ThornedInvulnerability");
    Frames(static_cast<int>(seconds * 60) + 10);
    EXPECT_EQ(shown(), nullptr) << "back in its pool";
    ASSERT_TRUE(look->sprite);
    EXPECT_EQ(look->sprite->name(), "soft_circle") << "the earlier look came back";

    look->SetSprite("ThornedInvulnerability");  // a copy whose last life never ended
    SpellStats::SetSpellPrefixValue(1, SpellStats::ThornedBulwarkPrefix, 0);
    m->SyncStats();
    m->PerformSpellCast(shield);
    Frame();
    ASSERT_EQ(shown(), look) << "the same pooled copy";
    EXPECT_EQ(look->sprite->name(), "soft_circle");
}

}  // namespace
