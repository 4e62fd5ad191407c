#pragma once
// The flask's four timed buffs: soul chance, attack damage, max health and game speed.
// Starting one spends one of its charges, gives +50 % for 15 minutes (longer with the
// skill tree) and raises its level; each level is a permanent +1 % (up to 50). A buff
// holds at most three charges, and one clock on trusted UTC gives every buff below the
// limit a charge back every three hours; without secure UTC nothing recharges. Kept per
// save slot; survives scene loads; the bonuses are pushed into the archer, the castle and
// the game speed, the soul-chance bonus is read by the flask.
#include <array>
#include <functional>
#include <string>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine

class FastForward;

class FlaskBuff : public SingletonBehaviour<FlaskBuff> {
public:
    enum Kind { SoulChance = 0, AttackDamage = 1, MaxHealth = 2, GameSpeed = 3 };
    static constexpr int KindCount = 4;
    static constexpr int MAX_LEVEL = 50;
    static constexpr float TEMPORARY_BONUS_PERCENT = 0.5f;
    static constexpr float PERMANENT_BONUS_PER_LEVEL = 0.01f;
    static constexpr int CHARGE_SYSTEM_VERSION = 1;
    static constexpr const char* GameSpeedPermanentId = "FlaskBuff_GameSpeed_Permanent";
    static constexpr const char* GameSpeedTemporaryId = "FlaskBuff_GameSpeed_Temporary";

    struct Buff {
        int level = 0;
        float timeLeft = 0;
        bool active = false;
        int charges = 3;
        float durationTotal = 0;
        bool firstFreeUsed = false;
    };
    // One buff's row on the panel; any widget may be missing.
    struct View {
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Label> buttonText, chargesText, levelText, descText;
        engine::Ref<engine::Image> fill;
    };

    int dailyLimit = 3;
    int buffDurationMinutes = 15;
    float chargeIntervalHours = 3;
    float activeTimerPersistIntervalSeconds = 5;
    bool isInGame = true;

    std::array<Buff, KindCount> buffs{};
    float durationBonusFromSkills = 0;
    engine::DateTime _nextRechargeUtc = engine::DateTime::MinValue;  // MinValue: unset
    engine::DateTime activeTimerLastUtc = engine::DateTime::MinValue;
    float activeTimerPersistAccumulator = 0;
    bool _isDirty = false;
    bool _stateLoaded = false;
    SaveSlot loadedSaveSlot = SaveSlot::Normal;
    bool warnedMissingSecureTime = false;

    engine::Ref<FastForward> fastForward;
    // Clocks: secure UTC (false without a network sync) and the timer clock. Empty: trusted time.
    std::function<bool(engine::DateTime&)> secureUtc;
    std::function<engine::DateTime()> timerUtcNow;

    engine::Ref<engine::GameObject> flaskPanel;
    std::array<View, KindCount> views{};
    engine::Ref<engine::Image> buffAvailableImage;

    // --- bonuses ---
    static float GetPermanentBonus(int level);
    float PermanentBonus(Kind k) const { return GetPermanentBonus(buffs[k].level); }
    float TemporaryBonus(Kind k) const { return buffs[k].active ? TEMPORARY_BONUS_PERCENT : 0.0f; }
    float Bonus(Kind k) const { return TemporaryBonus(k) + PermanentBonus(k); }
    bool IsActive(Kind k) const { return buffs[k].active; }
    float SoulChanceMultiplier() const { return 1.0f + Bonus(SoulChance); }
    float SoulChanceMultiplierWithoutTemporary() const { return 1.0f + PermanentBonus(SoulChance); }
    float SoulChanceTemporaryRemainingSeconds() const;
    float GetBaseDurationSeconds() const { return static_cast<float>(buffDurationMinutes) * 60.0f; }
    float GetCurrentDurationSeconds() const { return GetBaseDurationSeconds() * (1.0f + durationBonusFromSkills); }
    bool HasAnyActiveBuff() const;
    bool AreAllChargesFull() const;
    void ApplyAllBonuses();

    // --- calls from other rooms ---
    void SetDurationBonusFromSkillTree(float bonus);
    void AdvanceActiveTimersForOffline(engine::TimeSpan elapsed, engine::DateTime currentUtc);
    void AdvanceActiveTimersForOffline(engine::TimeSpan elapsed) { AdvanceActiveTimersForOffline(elapsed, TimerNow()); }
    void ResetForPrestige();
    void ForcePersistCurrentState() { SaveState(); }

    // --- the panel ---
    void StartBuff(Kind k);
    void OnSoulChanceButtonClicked() { StartBuff(SoulChance); }
    void OnAttackDamageButtonClicked() { StartBuff(AttackDamage); }
    void OnMaxHealthButtonClicked() { StartBuff(MaxHealth); }
    void OnGameSpeedButtonClicked() { StartBuff(GameSpeed); }
    void TogglePanel();
    void RefreshPanel();
    // Attaches the four buttons (again, for a rebuilt game scene's panel).
    void BindViews();
    // The panel's texts as they read now.
    std::string ChargesText(Kind k) const;
    std::string LevelText(Kind k) const;
    std::string DescriptionText(Kind k) const;
    std::string ButtonText(Kind k) const;
    std::string NextChargeLine() const;
    static std::string FormatCountdown(float secondsLeft);

    // --- state ---
    void LoadState();
    void SaveState();
    void RunRecharge(engine::DateTime now);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    struct ViewCache {
        int charges = -1, level = -1, buttonKey = -1;
        std::string nextLine;
        bool nextLineSet = false;
    };
    engine::Routine StartupRoutine();
    void PushPermanentBonuses();
    void PushTemporaryBonuses();
    bool FindMissingTargets();
    bool TrySecureUtc(engine::DateTime& now);
    engine::DateTime TimerNow() const;
    void EndBuff(Kind k);
    void HandleSlotChanged(SaveSlot slot);
    void HandleCloudSnapshot();

    std::array<ViewCache, KindCount> cache_{};
    std::string nextLine_;
    int nextLineKey_ = -2;
    engine::Subscription slotSub_, cloudSub_, adLoadedSub_;
    std::array<engine::Subscription, KindCount> clickSubs_{};
    bool duplicate_ = false;
};
