#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/format/NumberFormatter.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/feedback/DamageText.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace {

class DamageNumbers : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }

    // A number as the game builds it: a widget with a label.
    static DamageText* MakeNumber(const char* name) {
        auto* go = engine::GameObject::Create(name);
        go->SetActive(false);
        go->AddComponent<engine::RectTransform>();
        go->AddComponent<engine::Label>();
        auto* n = go->AddComponent<DamageText>();
        go->SetActive(true);
        return n;
    }
    static float Alpha(DamageText* n) { return n->damageText->color.a; }
    static float Scale(DamageText* n) { return n->transform().localScale().x; }
};

TEST_F(DamageNumbers, CountStaysRightThroughDoubleDisablesAndReturns) {
    auto* a = engine::GameObject::Create("A")->AddComponent<DamageText>();
    auto* b = engine::GameObject::Create("B")->AddComponent<DamageText>();
    EXPECT_EQ(DamageText::ActiveCount(), 2);
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(false);
    a->ReturnToPool();
    EXPECT_EQ(DamageText::ActiveCount(), 1);
    Frames(61);  // after its lifetime the other returns itself
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(DamageText::ActiveCount(), 0);
}

TEST_F(DamageNumbers, EachDisplayHasItsTextAndColour) {
    auto* n = engine::GameObject::Create("N")->AddComponent<DamageText>();
    n->ShowDodge();
    EXPECT_EQ(n->text(), "Dodged");
    EXPECT_EQ(n->color(), n->dodgeColor);  // exact, no jitter
    n->ShowImmune();
    EXPECT_EQ(n->text(), "(Immune)");
    n->SetDamage(12, false, false);
    EXPECT_EQ(n->text(), "12");
    EXPECT_LE(n->color().r, 1.0f);
    EXPECT_GE(n->color().r, 0.95f);  // white may come out slightly grey, never above 1
    EXPECT_FLOAT_EQ(n->color().a, 1.0f);
}

TEST_F(DamageNumbers, CritShowsThePrefixAndAJitteredRed) {
    auto* n = MakeNumber("Crit");
    for (int i = 0; i < 20; ++i) {
        n->SetDamage(1234, true, false);
        EXPECT_EQ(n->text(), n->critPrefix + NumberFormatter::FormatCurrency(1234));
        EXPECT_EQ(n->damageText->text(), n->text());
        EXPECT_NEAR(n->color().r, 168.0f / 255.0f, 0.06f + 1e-6f);
        EXPECT_NEAR(n->color().g, 50.0f / 255.0f, 0.06f + 1e-6f);
        EXPECT_NEAR(n->color().b, 50.0f / 255.0f, 0.06f + 1e-6f);
        EXPECT_FLOAT_EQ(n->color().a, 1.0f);
    }
}

// Scale and alpha of each display over the number's one-second life.
TEST_F(DamageNumbers, EachDisplayAnimatesScaleAndAlpha) {
    enum class Show { Normal, Crit, Dodge, Status };
    struct Sample {
        int frame;  // at 60 frames a second
        float scale, alpha;
    };
    struct Case {
        Show show;
        float startScale;
        std::vector<Sample> samples;
    };
    const Case cases[] = {
        // pops to 1.3 by 0.1 s, back to 1 by 0.18 s, fades out 0.3 .. 0.55 s
        {Show::Crit, 0.8f, {{6, 1.3f, 1}, {12, -1, 1}, {24, 1, -1}, {36, 1, 0}}},
        // settles from 1.1 to 1 in 0.15 s and never fades
        {Show::Normal, 1.1f, {{9, 1, 1}, {30, 1, 1}, {58, 1, 1}}},
        // holds until 0.6 s, gone at 1 s
        {Show::Dodge, 1.0f, {{30, 1, 1}, {36, 1, 1}, {48, 1, -1}, {59, 1, -1}}},
        // 0.95 -> 1.1 -> 1 in 0.2 s, holds until 0.65 s, gone at 0.95 s
        {Show::Status, 0.95f, {{5, 1.1f, 1}, {12, 1, 1}, {39, 1, 1}, {57, 1, 0}}},
    };
    for (const Case& c : cases) {
        DamageText* n = MakeNumber("Number");
        switch (c.show) {
            case Show::Normal: n->SetDamage(5, false, false); break;
            case Show::Crit: n->SetDamage(5, true, false); break;
            case Show::Dodge: n->ShowDodge(); break;
            case Show::Status: n->ShowStatus("Slowed", {1, 1, 0, 1}); break;
        }
        EXPECT_FLOAT_EQ(Scale(n), c.startScale) << static_cast<int>(c.show);
        int at = 0;
        float lastAlpha = 1;
        for (const Sample& s : c.samples) {
            Frames(s.frame - at);
            at = s.frame;
            if (s.scale >= 0) {
                EXPECT_NEAR(Scale(n), s.scale, 0.02f) << static_cast<int>(c.show) << " @" << s.frame;
            }
            if (s.alpha >= 0) {
                EXPECT_NEAR(Alpha(n), s.alpha, 0.02f) << static_cast<int>(c.show) << " @" << s.frame;
            } else {
                EXPECT_LT(Alpha(n), lastAlpha) << static_cast<int>(c.show) << " fading @" << s.frame;
            }
            lastAlpha = Alpha(n);
        }
        engine::Destroy(n->gameObject());
        Frame();
    }
}

// Nothing draws a number in a headless step: it is neither formatted nor animated, yet it
// takes the same colours from the same random draws and still goes back after its lifetime.
TEST_F(DamageNumbers, AHeadlessStepKeepsOnlyTheColoursDrawsAndLifetime) {
    struct Run {
        std::vector<engine::Color> colours;
        std::vector<std::string> texts;
        std::vector<float> scales;  // 4 frames in, while a drawn number still pops or settles
        float nextDraw = 0;
        int activeAfterLifetime = 0;
    };
    auto play = [&](bool headless) {
        engine::Engine::SetHeadlessStep(headless);
        engine::Random::InitState(42);
        Run run;
        std::vector<DamageText*> numbers;
        for (int i = 0; i < 4; ++i) {
            DamageText* n = MakeNumber("Number");
            if (i == 0) n->SetDamage(1234, false, false);
            if (i == 1) n->SetDamage(1234, true, false);
            if (i == 2) n->SetDamage(1234, false, true);
            if (i == 3) n->ShowStatus("Slowed", {1, 1, 0, 1});
            run.colours.push_back(n->color());
            run.texts.push_back(n->text());
            numbers.push_back(n);
        }
        run.nextDraw = engine::Random::value();
        Frames(4);
        for (DamageText* n : numbers) run.scales.push_back(Scale(n));
        Frames(60);
        for (DamageText* n : numbers) run.activeAfterLifetime += n->gameObject()->activeSelf() ? 1 : 0;
        for (DamageText* n : numbers) engine::Destroy(n->gameObject());
        Frame();
        return run;
    };
    const Run drawn = play(false);
    const Run headless = play(true);
    EXPECT_EQ(headless.colours, drawn.colours);
    EXPECT_EQ(headless.nextDraw, drawn.nextDraw);
    EXPECT_EQ(drawn.texts[0], NumberFormatter::FormatCurrency(1234));
    EXPECT_EQ(headless.texts[0], "");
    EXPECT_EQ(headless.texts[1], "");
    EXPECT_EQ(headless.texts[3], drawn.texts[3]);  // a status word costs no formatting
    for (size_t i = 0; i < drawn.scales.size(); ++i) {
        EXPECT_NE(drawn.scales[i], 1.0f) << i;
        EXPECT_EQ(headless.scales[i], 1.0f) << i;  // left at rest
    }
    EXPECT_EQ(drawn.activeAfterLifetime, 0);
    EXPECT_EQ(headless.activeAfterLifetime, 0);
}

TEST_F(DamageNumbers, ReusedNumberStartsFreshAfterAFade) {
    DamageText* n = MakeNumber("Reused");
    n->SetDamage(5, true, false);
    Frames(30);  // mid-fade, mid-punch
    n->gameObject()->SetActive(false);
    Frames(5);  // a stopped animation must not keep writing into the idle copy
    n->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(Alpha(n), 1.0f);
    EXPECT_FLOAT_EQ(Scale(n), 1.0f);
    EXPECT_LE(std::abs(n->transform().localRotationZ()), 15.0f);
    auto* rect = n->rectTransformCache.get();
    ASSERT_TRUE(rect);
    const engine::Vector2 before = rect->anchoredPosition;
    Frames(30);  // drifts upwards in canvas units while the number lives
    EXPECT_GT(rect->anchoredPosition.y - before.y, 50 * 0.5f * 0.5f);
}

TEST_F(DamageNumbers, ReturnedNumbersGoBackToTheirPool) {
    auto* pools = engine::GameObject::Create("Pools")->AddComponent<PoolManager>();
    auto* tmpl = engine::GameObject::CreateTemplate("DamageText");
    tmpl->AddComponent<PooledId>()->tag = "DamageText";
    tmpl->AddComponent<engine::RectTransform>();
    tmpl->AddComponent<engine::Label>();
    tmpl->AddComponent<DamageText>();
    pools->EnsurePool("DamageText", tmpl, 1, false);
    auto* layer = engine::GameObject::Create("DamageTextLayer");

    // A one-copy pool: every number must come back after its lifetime, or the field
    // shows no numbers once the pool ran dry.
    for (int round = 0; round < 3; ++round) {
        engine::GameObject* copy = pools->SpawnFromPool("DamageText", {}, 0);
        ASSERT_TRUE(copy) << "round " << round;
        copy->transform().SetParent(&layer->transform(), false);
        auto* n = copy->GetComponent<DamageText>();
        EXPECT_EQ(n->damageText.get(), copy->GetComponent<engine::Label>());  // its own label, not the template's
        n->SetDamage(7, false, false);
        EXPECT_EQ(DamageText::ActiveCount(), 1);
        Frames(61);
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->transform().parent(), &pools->transform());
        EXPECT_EQ(DamageText::ActiveCount(), 0);
    }
    // Twice is harmless.
    engine::GameObject* copy = pools->SpawnFromPool("DamageText", {}, 0);
    ASSERT_TRUE(copy);
    copy->GetComponent<DamageText>()->ReturnToPool();
    copy->GetComponent<DamageText>()->ReturnToPool();
    EXPECT_EQ(DamageText::ActiveCount(), 0);
    EXPECT_EQ(pools->FreeCountOf("DamageText"), 1);
}

}  // namespace
