// The wave-skip celebration's tuning and its two pools: the streak burst
// ("WinningStreakEffect") and the floating texts of the fallback
// ("SoulPowerFloatingText", the gain text the soul-power notices share).
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/pools/PooledVfxAutoReturn.h"
#include "economy/GoldGainText.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "run/EnemySpawnerBody.h"
#include "run/WaveSkipFeedbackTuning.h"

namespace {

using engine::Color;
using engine::GameObject;
using MyGame::DataFile;

// Takes a colour as exactly four numbers between 0 and 1, in the order red, green, blue, alpha. A
// list of any other length gives the fallback whole, so a three-number colour without alpha is not
// completed with an alpha of 1.
Color ReadColor(const DataFile& data, const std::string& key, const Color& fallback) {
    auto c = data.Numbers<float>(key, 0.0f, 1.0f);
    if (c.size() != 4) return fallback;
    return Color{c[0], c[1], c[2], c[3]};
}

// Ties each json key to the tuning member it fills, with the range for the numbers. The start
// scale's range ends at 1, where the pop scale's begins, so values inside both ranges cannot make
// a label shrink during its pop. The two pool keys and the burst's object name have no entry here
// and so keep the record's own values.
const MyGame::TuningTable<WaveSkipFeedbackTuning>& FeedbackTable() {
    using Table = MyGame::TuningTable<WaveSkipFeedbackTuning>;
    // Built on the first call and shared by later ones; the entries hold member pointers and
    // functions, not a record, so one table serves any tuning object.
    static const Table table{
        Table::Field("winStreakText", &WaveSkipFeedbackTuning::waveSkipWinStreakText),
        Table::Field("toWaveFormat", &WaveSkipFeedbackTuning::waveSkipToWaveFormat),
        Table::Field("labelAnimDuration", &WaveSkipFeedbackTuning::waveSkipLabelAnimDuration, 0.0f, 10.0f),
        Table::Field("labelPopDuration", &WaveSkipFeedbackTuning::waveSkipLabelPopDuration, 0.0f, 10.0f),
        Table::Field("labelHoldDuration", &WaveSkipFeedbackTuning::waveSkipLabelHoldDuration, 0.0f, 10.0f),
        Table::Field("labelFadeOutDuration", &WaveSkipFeedbackTuning::waveSkipLabelFadeOutDuration, 0.0f, 10.0f),
        Table::Field("labelSequenceGap", &WaveSkipFeedbackTuning::waveSkipLabelSequenceGap, 0.0f, 10.0f),
        Table::Field("labelPlaybackSpeed", &WaveSkipFeedbackTuning::waveSkipLabelPlaybackSpeed, 0.1f, 10.0f),
        Table::Field("labelStartScale", &WaveSkipFeedbackTuning::waveSkipLabelStartScale, 0.05f, 1.0f),
        Table::Field("labelPopScale", &WaveSkipFeedbackTuning::waveSkipLabelPopScale, 1.0f, 3.0f),
        Table::Field("labelFontSizeMultiplier", &WaveSkipFeedbackTuning::waveSkipLabelFontSizeMultiplier, 0.1f, 3.0f),
        Table::Field("labelMinWidth", &WaveSkipFeedbackTuning::waveSkipLabelMinWidth, 0.0f, 2000.0f),
        Table::Field("labelMinHeight", &WaveSkipFeedbackTuning::waveSkipLabelMinHeight, 0.0f, 2000.0f),
        Table::Read("winStreakLabelColor", &WaveSkipFeedbackTuning::waveSkipWinStreakLabelColor, ReadColor),
        Table::Read("skippingWaveLabelColor", &WaveSkipFeedbackTuning::waveSkipSkippingWaveLabelColor, ReadColor),
        Table::Field("floatingStepDelay", &WaveSkipFeedbackTuning::waveSkipFloatingStepDelay, 0.0f, 10.0f),
        // Either half missing reads as 0, not as the code's offset.
        Table::Field("floatingAnchorOffset.x",
                     [](WaveSkipFeedbackTuning& w) -> float& { return w.waveSkipFloatingAnchorOffset.x; }, -2000.0f, 2000.0f,
                     0.0f),
        Table::Field("floatingAnchorOffset.y",
                     [](WaveSkipFeedbackTuning& w) -> float& { return w.waveSkipFloatingAnchorOffset.y; }, -2000.0f, 2000.0f,
                     0.0f),
    };
    return table;
}

// The on/off flag has its own small record because it belongs to the spawner's skip queue and not
// to the feedback tuning, although both are read from the same json.
struct WaveSkipSwitch {
    bool enabled = true;
};
const MyGame::TuningTable<WaveSkipSwitch>& WaveSkipSwitchTable() {
    using Table = MyGame::TuningTable<WaveSkipSwitch>;
    static const Table table{Table::Field("enabled", &WaveSkipSwitch::enabled)};
    return table;
}

// Builds the object the burst pool copies. The key goes into the tag, while the object's name
// stays fixed whatever the key is.
GameObject* StreakBurstTemplate(const std::string& key) {
    auto* t = GameObject::CreateTemplate("WinningStreakEffect");
    auto* id = t->AddComponent<PooledId>();
    id->tag = key;
    id->prewarm = 1;
    id->expandable = true;
    // A short golden burst: the streak in one flash.
    auto* ps = t->AddComponent<engine::ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.3f;
    // A copy waiting in the pool must not burst by itself when it becomes active; it plays when
    // told to.
    ps->main.playOnAwake = false;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.45f, 0.8f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(1.4f, 3.2f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.08f, 0.18f);
    ps->main.startColor = engine::MinMaxColor::TwoColors({1.0f, 0.92f, 0.35f, 1}, {1.0f, 0.62f, 0.18f, 1});
    // With no steady rate, the 28 particles at time 0 are the whole effect. The longest of them
    // live 0.8 s, so the effect outlasts its 0.3 s duration by about half a second.
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 28}};
    ps->shape.radius = 0.15f;
    ps->colorOverLifetime.enabled = true;
    // White to transparent white leaves the golden start colours as they are and fades just their
    // alpha.
    ps->colorOverLifetime.color = engine::Gradient::Between(Color::White(), Color::White().WithAlpha(0));
    ps->sortingLayerName = "New Layer 3";
    t->AddComponent<PooledVfxAutoReturn>();
    return t;
}

// Builds the object the floating-text pool copies. Two are made ahead because the fallback shows
// two lines, which may be on screen together.
GameObject* FloatingTextTemplate(const std::string& key) {
    auto* t = GameObject::CreateTemplate("SoulPowerFloatingText");
    auto* id = t->AddComponent<PooledId>();
    id->tag = key;
    id->prewarm = 2;
    id->expandable = true;
    auto* rect = t->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {640, 80};
    // The text floats over the interface, so neither the group nor the label may catch touches
    // meant for what lies beneath.
    t->AddComponent<engine::PanelGroup>()->blocksRaycasts = false;
    auto* label = t->AddComponent<engine::Label>();
    label->fontSize = 56;
    label->bold = true;
    label->alignment = engine::TextAnchor::MiddleCenter;
    // Without wrapping, a message wider than the 640 box stays on one line.
    label->wordWrap = false;
    label->raycastTarget = false;
    label->color = Color{0.75f, 0.9f, 1.0f, 1};
    t->AddComponent<GoldGainText>();
    return t;
}

// After the run's field and interface (200).
MyGame::ScenePart waveSkip("TD", 210, "WaveSkipFeedback", [](engine::Scene&) {
    EnemySpawnerBody* spawner = EnemySpawnerBody::Running();
    // Without a running spawner there is nobody to hand the tuning to, so neither the data nor the
    // pools are touched.
    if (!spawner) return;
    DataFile data("waveSkip.json");
    // Starts from the value the queue holds now, so the table works on the current state and the
    // result is written back.
    WaveSkipSwitch skipSwitch{spawner->skipQueue.Enabled()};
    MyGame::ApplyTuning(data, WaveSkipSwitchTable(), skipSwitch);
    spawner->skipQueue.SetEnabled(skipSwitch.enabled);
    // Works on a copy and hands it back whole, so the feedback does not see a half-filled record.
    WaveSkipFeedbackTuning tuning = spawner->waveSkip.Tuning();
    MyGame::ApplyTuning(data, FeedbackTable(), tuning);
    spawner->waveSkip.SetTuning(tuning);
    // The tuning is already in place here, so a scene without a pool manager still gets its texts
    // and timings.
    if (PoolManager* pools = PoolManager::Instance) {
        // A pool that already exists under the key is kept, and no template is built for it. This
        // matters most for the floating texts, whose key is shared with other notices. The count
        // and flag passed along repeat those in the template's PooledId, so change them together.
        if (!pools->HasPool(tuning.winningStreakEffectPoolKey))
            pools->EnsurePool(tuning.winningStreakEffectPoolKey, StreakBurstTemplate(tuning.winningStreakEffectPoolKey), 1, true);
        if (!pools->HasPool(tuning.waveSkipFloatingPoolKey))
            pools->EnsurePool(tuning.waveSkipFloatingPoolKey, FloatingTextTemplate(tuning.waveSkipFloatingPoolKey), 2, true);
    }
});

}  // namespace
