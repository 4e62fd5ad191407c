/*
 * Checks the celebration shown when a won boss lets the run skip waves: a streak line with a
 * particle burst, then a skip line, then the banner of the wave entered. The first tests need no
 * scene and cover how the designer's texts are cleaned and how the label times are scaled. The
 * others run a real spawner with a banner on a canvas. There a skip is queued for one world and
 * wave, and the entry text of that same wave plays it before showing its banner. The lines appear
 * on labels made at run time, on labels handed by the scene, or on pooled floating texts when the
 * banner has no UI box around it.
 */
#include "run/WaveSkipFeedback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "economy/GoldGainText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PanelGroup.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

using MyGame::PPAdapter;

namespace {

TEST(WaveSkipTexts, TheSkipLineNeverShowsTheWaveNumber) {
    // A usable format keeps its own words, trimmed and in capitals, and loses only the number:
    // "next wave {0}" becomes "NEXT WAVE". Doubled braces are literal ones. The default line
    // stands in when nothing is left, when the format is malformed, and for the "skipping to wave"
    // wording in either case.
    struct Case {
        const char* format;
        const char* shown;
    } cases[] = {
        {"SKIPPING WAVE {0}", "SKIPPING WAVE"},
        {"Skipping to Wave {0}", "SKIPPING WAVE"},
        {"  skipping to wave {0} ", "SKIPPING WAVE"},
        {"next wave {0}", "NEXT WAVE"},
        {"Go {0}", "GO"},
        {"Level 5 {0}", "LEVEL 5"},  // a number not after "wave" stays
        {"{{Skip}} {0}", "{SKIP}"},
        {"", "SKIPPING WAVE"},
        {"{0}", "SKIPPING WAVE"},
        {"Skip {1}", "SKIPPING WAVE"},  // malformed: no second value
        {"Wave {", "SKIPPING WAVE"},
        {"Wave }", "SKIPPING WAVE"},
    };
    WaveSkipFeedback f;
    for (const Case& c : cases) {
        // Starts from the current tuning so that only the format differs from one row to the next;
        // SetTuning takes the whole record.
        WaveSkipFeedbackTuning t = f.Tuning();
        t.waveSkipToWaveFormat = c.format;
        f.SetTuning(t);
        EXPECT_EQ(f.BuildWaveSkipText(), c.shown) << '"' << c.format << '"';
    }
}

TEST(WaveSkipTexts, StreakLineAndNumberStripping) {
    WaveSkipFeedback f;
    // A blank text falls back to the default, "win streak" is drawn together into one word, and
    // any other text is only trimmed and put in capitals.
    for (auto [text, shown] : {std::pair{"WINSTREAK +1", "WINSTREAK +1"}, std::pair{" ", "WINSTREAK +1"},
                               std::pair{" win streak +1 ", "WINSTREAK +1"}, std::pair{"Streak!", "STREAK!"}}) {
        WaveSkipFeedbackTuning t = f.Tuning();
        t.waveSkipWinStreakText = text;
        f.SetTuning(t);
        EXPECT_EQ(f.BuildWaveSkipWinStreakText(), shown) << '"' << text << '"';
    }
    // Digits go only when they follow "wave", in either case and with or without a space between,
    // so "Round 3" keeps its number. The letters keep their case here; the capitals come from the
    // Build methods.
    EXPECT_EQ(WaveSkipFeedback::StripWaveSkipTargetNumber("  Skipping wave 12 "), "Skipping wave");
    EXPECT_EQ(WaveSkipFeedback::StripWaveSkipTargetNumber("Round 3"), "Round 3");
    EXPECT_EQ(WaveSkipFeedback::StripWaveSkipTargetNumber("WAVE3"), "WAVE");
    EXPECT_EQ(WaveSkipFeedback::StripWaveSkipTargetNumber("   "), "");
}

TEST(WaveSkipTimings, DefaultsAndTheMinimumLength) {
    WaveSkipFeedback f;
    auto t = f.GetWaveSkipLabelTimings();
    // Times are divided by the playback speed. These are the scaled defaults, and they add up to
    // 0.12 + 0.7667 + 0.3 = 1.1867 s a label, the length the frame-by-frame test below measures.
    EXPECT_NEAR(t.pop, 0.12f, 1e-5f);
    EXPECT_NEAR(t.hold, 0.7667f, 1e-4f);
    EXPECT_NEAR(t.fade, 0.3f, 1e-5f);
    EXPECT_NEAR(f.GetScaledWaveSkipTime(f.Tuning().waveSkipLabelSequenceGap), 0.0533f, 1e-4f);
    // Too short a label is held longer until it lasts the scaled minimum.
    WaveSkipFeedbackTuning tuning = f.Tuning();
    // With all three parts at 0, pop and fade are each raised to 0.05 s. The minimum of 1.5 s at
    // the default speed of 1.5 scales to 1 s, so the hold has to grow to 0.9 s to make up the
    // rest.
    tuning.waveSkipLabelPopDuration = tuning.waveSkipLabelHoldDuration = tuning.waveSkipLabelFadeOutDuration = 0;
    tuning.waveSkipLabelAnimDuration = 1.5f;
    f.SetTuning(tuning);
    t = f.GetWaveSkipLabelTimings();
    EXPECT_NEAR(t.pop, 0.05f, 1e-6f);
    EXPECT_NEAR(t.fade, 0.05f, 1e-6f);
    EXPECT_NEAR(t.Total(), 1.0f, 1e-5f);
    tuning.waveSkipLabelPlaybackSpeed = 0;  // counts as 0.1, never a division by zero
    f.SetTuning(tuning);
    EXPECT_NEAR(f.GetScaledWaveSkipTime(1), 10.0f, 1e-4f);
}

// The run with a banner on a canvas, as the game builds it.
class WaveSkip : public runtest::RunField {
protected:
    // The spawner is made inactive and activated last, so the banner and the burst are in place
    // before it wakes. The banner's box and font size are the base of the label sizes checked
    // further down.
    void SetUp() override {
        RunField::SetUp();
        PPAdapter::SetInt("FirstBossTutorialDone", 1);
        MakeSpawner(false);
        AddBossButton();
        canvas = engine::GameObject::Create("MainCanvas");
        canvas->AddComponent<engine::RectTransform>()->sizeDelta = {1080, 1920};
        canvas->AddComponent<engine::Canvas>();
        auto* wave = engine::GameObject::Create("WaveText", &canvas->transform());
        auto* rect = wave->AddComponent<engine::RectTransform>();
        rect->anchoredPosition = {0, 420};
        rect->sizeDelta = {800, 120};
        spawnerprobe::SceneRefsOf(spawner).waveText = wave->AddComponent<engine::Label>();
        spawner->SceneRefs().waveText->fontSize = 80;
        // Hidden at first, so that seeing the banner means an entry text has switched it on.
        wave->SetActive(false);
        auto* fx = engine::GameObject::Create("Burst");
        burst = fx->AddComponent<engine::ParticleSystem>();
        // The burst must play only when the celebration starts it, and its short duration and
        // lifetime without a loop make it stop soon after. Watch can then tie it to the line on
        // screen at that moment.
        burst->main.playOnAwake = false;
        burst->main.loop = false;
        burst->main.duration = 0.05f;
        burst->main.startLifetime = 0.05f;
        burst->emission.rateOverTime = 0;
        burst->emission.bursts = {{0.0f, 5}};
        WaveSkipFeedback::SceneObjects objects;
        objects.winningStreakEffect = burst;
        spawner->waveSkip.SetSceneObjects(objects);
        Activate();
    }

    // Looks below the canvas only and returns null when no label of that name was made there,
    // which several tests use as proof that none was needed.
    engine::Label* Runtime(const char* name) const {
        engine::Transform* t = canvas->transform().FindDeep(name);
        return t ? t->gameObject()->GetComponent<engine::Label>() : nullptr;
    }
    // A null label counts as not shown, so the result of Runtime can be passed straight in. A
    // label under a hidden parent is not shown either.
    static bool Shown(const engine::Label* l) { return l && l->gameObject()->activeInHierarchy(); }

    // What the screen shows each frame, one entry per change.
    std::vector<std::string> Watch(float seconds, float dt) {
        // Whatever is visible in one frame is joined into one string, in the fixed order burst,
        // streak line, skip line, banner. Two lines on screen together therefore end up in the
        // same entry, and a frame that shows nothing gives an empty one. Targets are killed every
        // frame, so that a boss fight gets won while watching.
        std::vector<std::string> seen;
        for (float t = 0; t < seconds; t += dt) {
            Frame(dt);
            KillTargetable();
            std::string now;
            if (burst->isPlaying()) now += "[burst]";
            for (const char* name : {WaveSkipFeedback::WinStreakLabelName, WaveSkipFeedback::SkippingWaveLabelName})
                if (engine::Label* l = Runtime(name); Shown(l)) now += l->text();
            if (Shown(spawner->SceneRefs().waveText.get())) now += spawner->SceneRefs().waveText->text();
            if (seen.empty() || seen.back() != now) seen.push_back(now);
        }
        return seen;
    }

    // Flag and wave are set first because the fight starts from the state it finds.
    void FightNow() {
        spawner->flow.SetBattleBoss(false);
        spawner->runPosition.SetWave(4);
        spawner->StartBossFightFromCurrentState();
    }

    engine::GameObject* canvas = nullptr;
    engine::ParticleSystem* burst = nullptr;
};

TEST_F(WaveSkip, AWonBossWithStreakTwoCelebratesBeforeTheWaveThreeBanner) {
    spawner->runPosition.SetWorld(4);
    // With a streak of 2 the win in world 4 leads to world 5 at wave 3, so waves 1 and 2 are
    // skipped and there is something to celebrate.
    spawner->winStreak.Set(2);
    FightNow();
    std::vector<std::string> seen = Watch(8.0f, 0.01f);
    // Drops the empty frames between the lines and joins what is then equal side by side, leaving
    // just the order of what was shown.
    std::vector<std::string> steps;
    for (const std::string& s : seen)
        if (!s.empty() && (steps.empty() || steps.back() != s)) steps.push_back(s);
    // The burst plays as the first line pops; the lines follow each other on one spot.
    auto at = [&](const std::string& what) { return std::find(steps.begin(), steps.end(), what) - steps.begin(); };
    // A missing string gets the index steps.size(), so this first makes sure that the burst and
    // the streak line shared a frame.
    ASSERT_LT(at("[burst]WINSTREAK +1"), static_cast<long>(steps.size())) << ::testing::PrintToString(steps);
    EXPECT_LT(at("[burst]WINSTREAK +1"), at("SKIPPING WAVE"));
    EXPECT_LT(at("SKIPPING WAVE"), at("Wave 3"));
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [](const std::string& s) { return s.find("WINSTREAK") != std::string::npos && s.find("SKIPPING") != std::string::npos; }),
              0)
        << "never both lines at once";
    EXPECT_EQ(spawner->WorldNumber(), 5);
    EXPECT_EQ(spawner->WaveInWorld(), 3);
}

TEST_F(WaveSkip, EachLinePopsForItsTimingsOnTheBannersSpot) {
    spawner->runPosition.SetWorld(4);
    // World 4 and wave 3 have to match the world set above and the wave passed to ShowWaveEntry;
    // an entry text for another wave would drop the celebration.
    spawner->skipQueue.Queue(true, 4, 3);
    Frame(0.001f);  // the first step of an animation is the frame it starts in
    spawner->StartRoutine(spawner->texts.ShowWaveEntry(*spawner, 3));
    // No frame has passed since StartRoutine, so the routine's first stretch, which makes this
    // label, runs within that call.
    engine::Label* win = Runtime(WaveSkipFeedback::WinStreakLabelName);
    ASSERT_NE(win, nullptr);
    float winShown = 0, skipShown = 0, gap = 0, bannerAt = -1;
    for (float t = 0; t < 4.0f; t += 0.001f) {
        Frame(0.001f);
        // Looked up again every frame, since this label may be made only when its line begins.
        engine::Label* skip = Runtime(WaveSkipFeedback::SkippingWaveLabelName);
        if (Shown(win)) winShown += 0.001f;
        if (Shown(skip)) skipShown += 0.001f;
        // Counts only the empty time between the two lines: after the first has been seen and
        // before the second has.
        if (!Shown(win) && !Shown(skip) && winShown > 0 && skipShown == 0) gap += 0.001f;
        if (bannerAt < 0 && Shown(spawner->SceneRefs().waveText.get())) bannerAt = t;
    }
    EXPECT_NEAR(winShown, 1.1867f, 0.005f);
    EXPECT_NEAR(skipShown, 1.1867f, 0.005f);
    EXPECT_NEAR(gap, 0.0533f, 0.005f);
    // Two labels and one gap: 1.1867 * 2 + 0.0533 = 2.4267 s until the banner appears.
    EXPECT_NEAR(bannerAt, 1.1867f * 2 + 0.0533f, 0.01f);
    // Laid over the banner: centred on it, 92 % x 88 % of its box, the font at 78 %.
    auto* rect = engine::RectTransform::Of(win->gameObject());
    EXPECT_EQ(rect->anchoredPosition, (engine::Vector2{0, 420}));
    // From the banner of 800 x 120 with font size 80: 800 * 0.92 = 736, 120 * 0.88 = 105.6 and 80
    // * 0.78 = 62.4.
    EXPECT_NEAR(rect->sizeDelta.x, 736.0f, 1e-3f);
    EXPECT_NEAR(rect->sizeDelta.y, 105.6f, 1e-3f);
    EXPECT_NEAR(win->fontSize, 62.4f, 1e-3f);
}

TEST_F(WaveSkip, LabelsHandedByTheSceneCarryTheLinesAndNoneAreMade) {
    auto make = [&](const char* name) {
        auto* holder = engine::GameObject::Create(name, &canvas->transform());
        holder->AddComponent<engine::RectTransform>();
        auto* label = holder->AddComponent<engine::Label>();
        holder->SetActive(false);
        return label;
    };
    engine::Label* win = make("SceneWinStreak");
    engine::Label* skip = make("SceneSkipping");
    // Starts from the set already handed, so that the burst goes back in together with the two
    // labels.
    WaveSkipFeedback::SceneObjects objects = spawner->waveSkip.HandedSceneObjects();
    objects.waveSkipWinStreakLabel = win;
    objects.waveSkipSkippingWaveLabel = skip;
    spawner->waveSkip.SetSceneObjects(objects);
    ASSERT_EQ(spawner->waveSkip.HandedSceneObjects().winningStreakEffect.get(), burst);

    spawner->skipQueue.Queue(true, spawner->WorldNumber(), 2);
    spawner->StartRoutine(spawner->texts.ShowWaveEntry(*spawner, 2));
    // 0.3 s falls within the first line, which lasts 1.1867 s. The further 1.2 s lead to 1.5 s,
    // within the second line, which begins at 1.24 s.
    Run(0.3f, false);
    EXPECT_TRUE(Shown(win));
    EXPECT_EQ(win->text(), "WINSTREAK +1");
    EXPECT_EQ(Runtime(WaveSkipFeedback::WinStreakLabelName), nullptr);
    Run(1.2f, false);
    EXPECT_FALSE(Shown(win));
    EXPECT_TRUE(Shown(skip));
    EXPECT_EQ(skip->text(), "SKIPPING WAVE");
    EXPECT_EQ(Runtime(WaveSkipFeedback::SkippingWaveLabelName), nullptr);
    // A new entry text hides the scene's labels too.
    spawner->StartRoutine(spawner->texts.ShowWaveEntry(*spawner, 3));
    // Checked without a frame in between: the labels are hidden as the new entry text starts, not
    // at its next step.
    EXPECT_FALSE(Shown(skip));
}

TEST_F(WaveSkip, WithoutLabelsTwoFloatingTextsCarryTheLines) {
    // A banner outside any UI box: no place for the labels.
    auto* loose = engine::GameObject::Create("Loose");
    // The new parent has no RectTransform and stands outside the canvas, which is what sends the
    // lines to the floating texts.
    spawner->SceneRefs().waveText->transform().SetParent(&loose->transform(), false);
    auto* t = engine::GameObject::CreateTemplate("Floating");
    t->AddComponent<PooledId>()->tag = "SoulPowerFloatingText";
    t->AddComponent<engine::RectTransform>();
    t->AddComponent<engine::PanelGroup>();
    t->AddComponent<engine::Label>();
    t->AddComponent<GoldGainText>();
    // Two copies, one for each line, since the first may still be floating when the second is due.
    PoolManager::Instance->EnsurePool("SoulPowerFloatingText", t, 2, true);

    spawner->StartRoutine(RunTexts::ShowWaveSkipFeedback(*spawner));
    // Only texts in use turn up here: the pool holds two copies, yet the check below finds a
    // single line.
    auto lines = [&] {
        std::vector<std::string> out;
        for (auto* g : engine::FindObjectsOfType<GoldGainText>())
            if (auto* l = g->GetComponent<engine::Label>()) out.push_back(l->text());
        return out;
    };
    EXPECT_EQ(lines(), (std::vector<std::string>{"WINSTREAK +1"}));
    Run(1.1f, false);  // the second waits a label's length and the gap: 1.24 s
    EXPECT_EQ(lines().size(), 1u);
    Run(0.2f, false);
    auto both = lines();
    // Searched for instead of comparing the whole list, as the order of the objects found is left
    // open.
    EXPECT_NE(std::find(both.begin(), both.end(), "SKIPPING WAVE"), both.end());
    EXPECT_EQ(Runtime(WaveSkipFeedback::WinStreakLabelName), nullptr);
}

TEST_F(WaveSkip, TheEternalSlotQueuesAndShowsNothing) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // Both ways in are tried: queuing a skip, and below it playing the feedback directly without
    // the queue.
    spawner->QueueNormalWaveSkipFeedback(3);
    EXPECT_FALSE(spawner->skipQueue.Pending());
    spawner->StartRoutine(RunTexts::ShowWaveSkipFeedback(*spawner));
    Run(3.0f, false);
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_EQ(Runtime(WaveSkipFeedback::WinStreakLabelName), nullptr);
}

TEST_F(WaveSkip, ANewEntryTextStopsTheCelebrationAndHidesItsLabels) {
    spawner->skipQueue.Queue(true, spawner->WorldNumber(), 2);
    spawner->StartRoutine(spawner->texts.ShowWaveEntry(*spawner, 2));
    Run(0.3f, false);
    engine::Label* win = Runtime(WaveSkipFeedback::WinStreakLabelName);
    ASSERT_TRUE(Shown(win));
    // The first entry text has already taken the queued skip, so this one has nothing to
    // celebrate. It shows its banner within 0.1 s instead of after the 2.43 s that both lines
    // would take.
    spawner->StartRoutine(spawner->texts.ShowWaveEntry(*spawner, 3));
    EXPECT_FALSE(Shown(win));
    Run(0.1f, false);
    EXPECT_EQ(spawner->SceneRefs().waveText->text(), "Wave 3");
    EXPECT_FALSE(Shown(Runtime(WaveSkipFeedback::SkippingWaveLabelName)));
}

}  // namespace
