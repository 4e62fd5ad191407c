/*
 * Runs a prize wheel paid for with tickets: a press spends one, a weighted draw picks the slot,
 * and a coroutine turns the wheel to that slot before paying the prize out. The prize is fixed
 * before the wheel moves, so the animation, its random curves and a quick stop change only what
 * the player sees. Balance, unlock flag and last prize live in the instance while a wheel exists
 * and are written to the store together; the static entry points work on the store directly when
 * there is none. Button and panel visibility is derived again from that state every frame, and the
 * prize announcement runs as a second coroutine that can be stopped on its own.
 */
#include "rewards/wheel/DailySpinWheel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyBalance.h"
#include "economy/CurrencyManager.h"
#include "economy/GoldManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetManager.h"

using MyGame::PPAdapter;

namespace {
// Installs the callback during startup, so CurrencyManager can hand out tickets without a wheel in
// the scene. The unlock goes first, so the refresh that follows the new balance already sees an
// open wheel and can show its buttons.
engine::StartupHook questTickets{engine::StartupPhase::SubsystemRegistration, "DailySpinWheel.QuestTickets", [] {
    CurrencyManager::GrantSpinTickets = [](int tickets) {
        DailySpinWheel::UnlockOpenPanelFromQuestStatic();
        DailySpinWheel::AddTicketsStatic(tickets);
    };
}};

// Touches the object only when its state differs, which matters because the button update calls
// this every frame. A null object is accepted, so optional scene parts need no check at the call.
void Show(engine::GameObject* go, bool visible) {
    if (go && go->activeSelf() != visible) go->SetActive(visible);
}

// "N0": thousands with a comma.
std::string N0(int value) {
    // Widened before the sign is flipped, because the lowest int has no positive counterpart in
    // int. A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
    // one before the 2 and one before the 5, giving 1,234,567.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// A missing or unreadable date becomes MinValue, which LoadState treats as "never happened". The
// kind is forced to UTC so that a date saved by SaveState comes back as the same moment.
engine::DateTime ReadDate(std::string_view key) {
    const std::string text = PPAdapter::GetString(key, "");
    if (text.empty()) return engine::DateTime::MinValue;
    auto parsed = engine::DateTime::ParseRoundTrip(text);
    return parsed ? parsed->SpecifyKind(engine::DateTimeKind::Utc) : engine::DateTime::MinValue;
}

engine::AnimationCurve Curve(std::initializer_list<engine::Keyframe> keys) { return engine::AnimationCurve(keys); }

// Returns one of its arguments by reference, so both must outlive the use. The fallbacks passed in
// this code are function statics and do.
const engine::AnimationCurve& OrDefault(const engine::AnimationCurve& c, const engine::AnimationCurve& fallback) {
    return c.length() > 0 ? c : fallback;
}

}  // namespace

// --- slots ---------------------------------------------------------------------------------

const char* DailySpinWheel::RewardTypeName(RewardType type) {
    // These names also end up in stored reward ids and in segment object names, so renaming one
    // changes what is written for slots without an id.
    switch (type) {
        case RewardType::SoulShards: return "SoulShards";
        case RewardType::SpinTickets: return "SpinTickets";
        case RewardType::SummoningScrolls: return "SummoningScrolls";
        case RewardType::BondingStones: return "BondingStones";
        case RewardType::GoldMinutes: return "GoldMinutes";
        case RewardType::AwakeningStones: return "AwakeningStones";
    }
    return "Unknown";
}

std::string DailySpinWheel::RewardSlot::FormatGoldDurationLabel(int m) {
    if (m < 1) return "0min";
    // The cases are ordered so that zero parts are never printed: 45 gives 45min, 120 gives 2h and
    // 90 gives 1h 30min.
    if (m < 60) return std::to_string(m) + "min";
    if (m % 60 == 0) return std::to_string(m / 60) + "h";
    return std::to_string(m / 60) + "h " + std::to_string(m % 60) + "min";
}

std::string DailySpinWheel::RewardSlot::GetDisplayLabel() const {
    switch (rewardType) {
        case RewardType::SpinTickets: return N0(rewardAmount) + (rewardAmount == 1 ? " Ticket" : " Tickets");
        case RewardType::GoldMinutes: return FormatGoldDurationLabel(rewardAmount);
        case RewardType::SoulShards:
        case RewardType::SummoningScrolls:
        case RewardType::BondingStones:
        case RewardType::AwakeningStones: return "x" + N0(rewardAmount);
    }
    return std::to_string(rewardAmount);
}

// The text with its sprite tags is stored as the last reward, so a save keeps the wording it was
// written with even if the slot is changed afterwards.
std::string DailySpinWheel::RewardSlot::GetSummary() const {
    switch (rewardType) {
        case RewardType::SoulShards:
        case RewardType::SummoningScrolls: return "<sprite name=\"SoulShardCurrency\"/> +" + N0(rewardAmount);
        case RewardType::SpinTickets: return "<sprite name=\"TicketSymbol\"/> +" + std::to_string(rewardAmount);
        case RewardType::BondingStones: return "<sprite name=\"BondingStoneSymbol\"/> +" + N0(rewardAmount);
        case RewardType::GoldMinutes: return "<sprite name=\"goldcoin_0\"/> +" + FormatGoldDurationLabel(rewardAmount);
        case RewardType::AwakeningStones: return "<sprite name=\"AwakeningSoulPowerIcon\"/> +" + N0(rewardAmount);
    }
    return "+" + N0(rewardAmount);
}

// Most of the turn happens early: a fifth of the way through the time the wheel has covered 65
// percent of its path, and the last 15 percent of the time is left for the final 2 percent. The
// alternative curve brakes later, with half the path done at a quarter of the time.
const engine::AnimationCurve& DailySpinWheel::DefaultSpinCurve() {
    static const engine::AnimationCurve c =
        Curve({{0, 0, 0, 10}, {0.2f, 0.65f, 0, 0}, {0.55f, 0.92f, 0, 0}, {0.85f, 0.98f, 0, 0}, {1, 1, 0, 0}});
    return c;
}
const engine::AnimationCurve& DailySpinWheel::DefaultSpinCurveAlt() {
    static const engine::AnimationCurve c =
        Curve({{0, 0, 0, 12}, {0.25f, 0.5f, 0, 0}, {0.6f, 0.82f, 0, 0}, {0.9f, 0.97f, 0, 0}, {1, 1, 0, 0}});
    return c;
}
const engine::AnimationCurve& DailySpinWheel::DefaultRewardScaleCurve() {
    static const engine::AnimationCurve c = Curve({{0, 0.35f, 0, 0}, {0.12f, 1.2f, 0, 0}, {0.3f, 0.95f, 0, 0}, {1, 1, 0, 0}});
    return c;
}
const engine::AnimationCurve& DailySpinWheel::DefaultRewardAlphaCurve() {
    static const engine::AnimationCurve c = Curve({{0, 0, 0, 0}, {0.1f, 1, 0, 0}, {0.8f, 1, 0, 0}, {1, 0, 0, 0}});
    return c;
}
// Stays at zero for the first 92 percent of the spin, peaks at 97 percent and is back at zero at
// the end. The added swing therefore shows just before the stop and does not move the landing
// point.
const engine::AnimationCurve& DailySpinWheel::DefaultSurpriseCurve() {
    static const engine::AnimationCurve c = Curve({{0, 0, 0, 0}, {0.92f, 0, 0, 0}, {0.97f, 1, 0, 0}, {1, 0, 0, 0}});
    return c;
}

// --- statics ---------------------------------------------------------------------------------

void DailySpinWheel::AddTicketsStatic(int amount) {
    if (amount <= 0) return;
    // While a wheel is alive its own balance is the one that counts. Writing only to the store
    // here would be lost, because the wheel's next SaveState overwrites the stored number with its
    // own.
    if (DailySpinWheel* wheel = Instance; wheel && wheel->IsAlive()) {
        wheel->ticketBalance = std::max(0, wheel->ticketBalance + amount);
        wheel->SaveState();
        wheel->RefreshUI();
        return;
    }
    // Without a wheel the stored balance passes through the same CurrencyBalance::Loaded step as
    // in LoadState, so both paths start from the same number.
    const int balance = CurrencyBalance::Loaded(TicketBalanceKey, PPAdapter::GetInt(TicketBalanceKey, 0)) + amount;
    PPAdapter::SetInt(TicketBalanceKey, std::max(0, balance));
    PPAdapter::Save();
}

// The unlock goes one way, from closed to open. Repeated calls return before saving, so a quest
// that grants tickets many times does not cause an extra write for the flag each time.
void DailySpinWheel::UnlockOpenPanelFromQuestStatic() {
    if (DailySpinWheel* wheel = Instance; wheel && wheel->IsAlive()) {
        if (wheel->isOpenPanelUnlocked) return;
        wheel->isOpenPanelUnlocked = true;
        wheel->SaveState();
        wheel->RefreshUI();
        return;
    }
    if (PPAdapter::GetInt(OpenPanelUnlockedKey, 0) == 1) return;
    PPAdapter::SetInt(OpenPanelUnlockedKey, 1);
    PPAdapter::Save();
}

// --- state -------------------------------------------------------------------------------------

bool DailySpinWheel::IsEternalSlot() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }

void DailySpinWheel::LoadState() {
    lastResetUtc = ReadDate(LastResetKey);
    lastSpinTicketRewardResetUtc = ReadDate(LastSpinTicketRewardResetKey);
    spinsUsedToday = std::max(0, PPAdapter::GetInt(SpinsUsedKey, 0));
    ticketBalance = CurrencyBalance::Loaded(TicketBalanceKey, PPAdapter::GetInt(TicketBalanceKey, 0));
    lastRewardId = PPAdapter::GetString(LastRewardKey, "");
    lastRewardSummary = PPAdapter::GetString(LastRewardSummaryKey, "");
    // -1 stands for "no flag stored", which is different from a stored 0 that means locked.
    const int unlocked = PPAdapter::HasKey(OpenPanelUnlockedKey) ? PPAdapter::GetInt(OpenPanelUnlockedKey, -1) : -1;
    if (unlocked >= 0) {
        isOpenPanelUnlocked = unlocked == 1;
    } else {
        // Without a stored flag the unlock is worked out from traces of earlier use, so every
        // field tested here must have been loaded already. A save holding 3 tickets but no flag
        // opens the wheel; one with no tickets, spins, reward or dates leaves it locked.
        const bool neverUsed = ticketBalance < 1 && spinsUsedToday < 1 && lastRewardId.empty() &&
                               lastRewardSummary.empty() && lastSpinTicketRewardResetUtc == engine::DateTime::MinValue;
        isOpenPanelUnlocked = !neverUsed || lastResetUtc != engine::DateTime::MinValue;
    }
}

// Writes every field and then calls Save once. Changes to the balance or the last reward exist
// only in memory until this runs, so code that alters them has to call it afterwards.
void DailySpinWheel::SaveState() {
    auto dateText = [](engine::DateTime d) { return d.SpecifyKind(engine::DateTimeKind::Utc).ToRoundTripString(); };
    PPAdapter::SetInt(SpinsUsedKey, std::max(0, spinsUsedToday));
    PPAdapter::SetInt(TicketBalanceKey, std::max(0, ticketBalance));
    PPAdapter::SetString(LastResetKey, dateText(lastResetUtc));
    PPAdapter::SetString(LastSpinTicketRewardResetKey, dateText(lastSpinTicketRewardResetUtc));
    PPAdapter::SetString(LastRewardKey, lastRewardId);
    PPAdapter::SetString(LastRewardSummaryKey, lastRewardSummary);
    PPAdapter::SetInt(OpenPanelUnlockedKey, isOpenPanelUnlocked ? 1 : 0);
    PPAdapter::Save();
}

void DailySpinWheel::AddTicketsInternal(int amount) {
    if (amount > 0) ticketBalance = std::max(0, ticketBalance + amount);
}

// Spending more than is there empties the balance instead of going negative: 2 tickets minus 5
// leaves 0. Zero and negative amounts are ignored. Saving and refreshing are left to the caller.
void DailySpinWheel::ConsumeTickets(int amount) {
    if (amount > 0) ticketBalance = std::max(0, ticketBalance - amount);
}

// A running spin blocks another one even with tickets left, so a single coroutine at a time owns
// the wheel angle.
bool DailySpinWheel::CanSpin() const {
    return ticketBalance >= 1 && !isSpinning && !rewardSlots.empty() && wheelGraphic;
}

// With no panel assigned the wheel counts as visible, so the spin button stays usable in a scene
// that has none.
bool DailySpinWheel::IsPanelVisible() const { return !panelRoot || panelRoot->activeSelf(); }

float DailySpinWheel::GetEffectiveSlotWeight(const RewardSlot* slot) {
    return slot && slot->weight > 0 ? slot->weight : 0;
}

// Draws a point on a line made of all weights laid end to end and returns the slot it falls in.
// With weights 1, 0 and 3 the total is 4: a draw of 0.5 gives slot 0, and 2.5 passes the running
// sums 1 and 1 and gives slot 2. The result is -1 when the list is empty or no slot has a positive
// weight.
int DailySpinWheel::GetRandomRewardIndex() const {
    if (rewardSlots.empty()) return -1;
    float total = 0;
    int first = -1;
    for (size_t i = 0; i < rewardSlots.size(); ++i) {
        const float w = GetEffectiveSlotWeight(&rewardSlots[i]);
        total += w;
        if (w > 0 && first < 0) first = static_cast<int>(i);
    }
    if (total <= 0) return first;
    const float r = engine::Random::Range(0.0f, total);
    float running = 0;
    for (size_t i = 0; i < rewardSlots.size(); ++i) {
        const float w = GetEffectiveSlotWeight(&rewardSlots[i]);
        running += w;
        // A slot without weight never takes a draw, not even one on its boundary.
        if (w > 0 && r <= running) return static_cast<int>(i);
    }
    // Catches a draw that no running sum reached, so a caller still gets a slot that can be won.
    return first >= 0 ? first : static_cast<int>(rewardSlots.size()) - 1;
}

// Pays out and updates the labels but does not save; SpinRoutine does that right after. The slot
// must be an element of rewardSlots, because its index is found by subtracting the start of the
// vector.
void DailySpinWheel::Award(const RewardSlot* slot) {
    if (!slot) return;
    // An id made only of blanks counts as missing and is replaced by type and amount, for example
    // GoldMinutes_30.
    lastRewardId = slot->id.find_first_not_of(" \t\r\n") == std::string::npos
                       ? std::string(RewardTypeName(slot->rewardType)) + "_" + std::to_string(slot->rewardAmount)
                       : slot->id;
    lastRewardSummary = slot->GetSummary();
    // The player may have closed the panel while the wheel was turning, so it is opened again for
    // the result unless the wheel is locked or the slot is Eternal.
    ShowPanel(true);
    switch (slot->rewardType) {
        case RewardType::SoulShards:
            if (CurrencyManager* book = CurrencyManager::Instance) book->AddSoulShards(slot->rewardAmount);
            break;
        case RewardType::SpinTickets:
            if (slot->rewardAmount > 0) ticketBalance = std::max(0, ticketBalance + slot->rewardAmount);
            break;
        case RewardType::SummoningScrolls: PetManager::AddSummoningScrollsStatic(slot->rewardAmount); break;
        case RewardType::BondingStones: PetManager::AddBondingStonesStatic(slot->rewardAmount); break;
        case RewardType::AwakeningStones: PetManager::AddAwakeningStonesStatic(slot->rewardAmount); break;
        case RewardType::GoldMinutes:
            // The prize is minutes of income at the rate of this moment: 30 minutes at 200 gold
            // per minute pays 6000.
            if (GoldManager* gold = GoldManager::Instance)
                gold->AddImmediateGold(gold->GetGoldPerMinute() * engine::BigDouble(static_cast<double>(slot->rewardAmount)));
            break;
    }
    if (lastRewardLabel) lastRewardLabel->SetText("Gewonnen:\n" + lastRewardSummary);
    const int index = static_cast<int>(slot - rewardSlots.data());
    if (index >= 0 && index < static_cast<int>(rewardSlots.size())) ShowRewardAnnouncement(slot);
}

// --- labels, buttons, panel ---------------------------------------------------------------------

void DailySpinWheel::RefreshSegments() {
    for (RewardSlot& slot : rewardSlots) {
        if (slot.segmentRoot) {
            const bool blank = slot.id.find_first_not_of(" \t\r\n") == std::string::npos;
            slot.segmentRoot->gameObject()->SetName(
                blank ? "Reward_" + std::string(RewardTypeName(slot.rewardType)) + "_" + std::to_string(slot.rewardAmount)
                      : slot.id);
        }
        if (slot.amountLabel) slot.amountLabel->SetText(slot.GetDisplayLabel());
        if (!slot.icon) continue;
        slot.icon->color = slot.iconColor;
        std::string sprite = slot.iconSpriteOverride;
        if (sprite.empty()) {
            switch (slot.rewardType) {
                case RewardType::SoulShards: sprite = soulShardsIcon; break;
                case RewardType::SpinTickets: sprite = spinTicketIcon; break;
                case RewardType::SummoningScrolls:
                    sprite = !soulShardsIcon.empty() ? soulShardsIcon : summoningScrollIcon;
                    break;
                case RewardType::BondingStones: sprite = bondingStoneIcon; break;
                case RewardType::GoldMinutes: sprite = !goldTimeIcon.empty() ? goldTimeIcon : soulShardsIcon; break;
                case RewardType::AwakeningStones: sprite = awakeningStoneIcon; break;
            }
        }
        // When neither an override nor a type icon is set, the sprite already on the image stays.
        if (!sprite.empty()) slot.icon->spriteName = sprite;
        const float scale =
            rewardIconScaleMultiplier * (slot.rewardType == RewardType::GoldMinutes ? goldIconScaleMultiplier : 1.0f);
        slot.icon->transform().SetLocalScale({scale, scale, 1});
    }
}

void DailySpinWheel::RefreshUI() {
    // Formatted only when the balance moved: this runs every second.
    if (spinsRemainingLabel && TicketBalance() != shownTickets_) {
        shownTickets_ = TicketBalance();
        spinsRemainingLabel->SetText("Tickets: <sprite name=\"TicketSymbol\"/> " + std::to_string(shownTickets_));
    }
    // Filled only while empty, so the text Award has just written is not replaced by the next
    // refresh a second later.
    if (lastRewardLabel && lastRewardLabel->text().empty())
        lastRewardLabel->SetText(lastRewardSummary.empty() ? "Noch kein Gewinn" : "Letzter Gewinn:\n" + lastRewardSummary);
    UpdateSpinButtonState();
}

// Remembers the button's own caption the first time a button is there, before
// UpdateSpinButtonState can replace it with the quick spin text. It returns a reference to lasting
// storage because the caller keeps only a string_view of it; a temporary would leave that view
// dangling.
const std::string& DailySpinWheel::DefaultSpinLabel() {
    static const std::string fallback = "Spin";
    if (!defaultLabelRead_ && spinButton) {
        defaultLabelRead_ = true;
        if (auto* label = spinButton->gameObject()->GetComponentInChildren<engine::Label>(true))
            defaultSpinLabel_ = label->text();
        if (defaultSpinLabel_.find_first_not_of(" \t\r\n") == std::string::npos) defaultSpinLabel_ = "Spin";
    }
    return defaultSpinLabel_.empty() ? fallback : defaultSpinLabel_;
}

void DailySpinWheel::UpdateSpinButtonState() {
    engine::GameObject* spinObject = spinButton ? spinButton->gameObject() : nullptr;
    engine::GameObject* openObject = openPanelButton ? openPanelButton->gameObject() : nullptr;
    // This branch also closes a panel that is already open, so a switch to the Eternal slot takes
    // effect on the next frame.
    if (IsEternalSlot() || !isOpenPanelUnlocked) {
        if (spinButton && IsEternalSlot()) spinButton->interactable = false;
        Show(spinObject, false);
        Show(openObject, false);
        Show(panelRoot.get(), false);
        return;
    }
    // A running spin counts as available, since with the last ticket spent CanSpin is false but
    // the button must stay for the quick stop.
    const bool available = isSpinning || CanSpin();
    Show(spinObject, available);
    if (spinButton) {
        spinButton->interactable = available && IsPanelVisible();
        if (auto* label = spinObject->GetComponentInChildren<engine::Label>(true)) {
            const std::string_view wanted = isSpinning ? std::string_view("Quick Spin") : DefaultSpinLabel();
            if (label->text() != wanted) label->SetText(std::string(wanted));
        }
    }
    Show(openObject, available);
}

// The button update at the end is needed even when refresh is false, because whether the spin
// button reacts depends on the panel being visible.
void DailySpinWheel::ShowPanel(bool refresh) {
    if (IsEternalSlot() || !isOpenPanelUnlocked) {
        Show(panelRoot.get(), false);
    } else {
        Show(panelRoot.get(), true);
        if (refresh) RefreshUI();
    }
    UpdateSpinButtonState();
}

// Hiding does not stop a spin in progress; the prize is still paid and Award opens the panel
// again.
void DailySpinWheel::HidePanel(bool stopEffects) {
    if (!panelRoot) return;
    if (stopEffects) StopRewardAnnouncement(true);
    Show(panelRoot.get(), false);
    UpdateSpinButtonState();
}

// Opens a hidden panel, does nothing when an unlocked wheel has no panel, and hides in all other
// cases, including a locked wheel.
void DailySpinWheel::TogglePanel() {
    const bool usable = !IsEternalSlot() && isOpenPanelUnlocked;
    if (usable && panelRoot && !panelRoot->activeSelf()) {
        ShowPanel(true);
    } else if (usable && !panelRoot) {
        return;
    } else {
        HidePanel(true);
    }
}

void DailySpinWheel::RequestSpin() {
    // A second press during a spin is not an error but the request to skip the animation, which
    // SpinRoutine picks up from this flag.
    if (isSpinning) {
        quickSpinRequested = true;
        return;
    }
    if (!CanSpin()) {
        RefreshUI();
        return;
    }
    // The ticket is taken and saved before the wheel moves, so leaving in the middle of a spin
    // does not bring it back.
    ticketBalance = std::max(0, ticketBalance - 1);
    SaveState();
    RefreshUI();
    quickSpinRequested = false;
    spin_ = StartRoutine(SpinRoutine());
}

// --- life cycle -----------------------------------------------------------------------------------

void DailySpinWheel::ValidateSettings() {
    spinDurationSeconds = std::max(0.5f, spinDurationSeconds);
    minExtraRevolutions = std::max(1, minExtraRevolutions);
    // Must follow the line above, because it uses the corrected minimum: 0 and -2 become 1 and 1,
    // so the random range is never upside down.
    maxExtraRevolutions = std::max(minExtraRevolutions, maxExtraRevolutions);
    pointerMaxDeflection = std::clamp(pointerMaxDeflection, 1.0f, 90.0f);
    pointerSpringStrength = std::max(0.1f, pointerSpringStrength);
    pointerDamper = std::max(0.1f, pointerDamper);
    pointerHitImpulse = std::max(0.0f, pointerHitImpulse);
    pointerImpulseSpeedScale = std::max(0.0001f, pointerImpulseSpeedScale);
    pointerSettleDuration = std::max(0.1f, pointerSettleDuration);
    rewardAnnouncementDuration = std::max(0.05f, rewardAnnouncementDuration);
    bounceBaseVolume = std::clamp(bounceBaseVolume, 0.0f, 2.0f);
    bounceSpeedVolumeScale = std::clamp(bounceSpeedVolumeScale, 0.0f, 2.0f);
    bounceBasePitch = std::clamp(bounceBasePitch, 0.5f, 2.0f);
    bounceSpeedPitchScale = std::clamp(bounceSpeedPitchScale, 0.0f, 2.0f);
    bounceMinPitch = std::clamp(bounceMinPitch, 0.5f, 2.0f);
    bounceAccentPitchMul = std::clamp(bounceAccentPitchMul, 0.5f, 2.0f);
    bounceRandomPitchJitter = std::clamp(bounceRandomPitchJitter, 0.0f, 0.25f);
    bounceAccentEvery = std::max(0, bounceAccentEvery);
    bounceAccentVolumeMul = std::clamp(bounceAccentVolumeMul, 1.0f, 3.0f);
    surpriseDegrees = std::max(0.0f, surpriseDegrees);
    surpriseChance = std::clamp(surpriseChance, 0.0f, 1.0f);
    if (surpriseCurve.length() == 0) surpriseCurve = DefaultSurpriseCurve();
    if (spinCurvePrimary.length() == 0) spinCurvePrimary = DefaultSpinCurve();
    if (spinCurveSecondary.length() == 0) spinCurveSecondary = DefaultSpinCurveAlt();
}

void DailySpinWheel::Awake() {
    // An instance that does not get the claim stops here, before it loads state or subscribes to
    // buttons, so one press is not handled twice.
    if (!ClaimInstance()) return;
    ValidateSettings();
    StopRewardAnnouncement(true);
    ResetPointer();
    // Comes before the refreshes, since RefreshUI decides from the loaded balance and unlock flag
    // what is shown.
    LoadState();
    RefreshSegments();
    buttons_.Clear();
    if (spinButton) buttons_ += spinButton->onClick.Subscribe([this] { RequestSpin(); });
    if (openPanelButton) buttons_ += openPanelButton->onClick.Subscribe([this] { TogglePanel(); });
    if (closeButton) buttons_ += closeButton->onClick.Subscribe([this] { HidePanel(true); });
    RefreshUI();
}

void DailySpinWheel::OnEnable() {
    // The refresh below covers this moment, so the timer starts one full second ahead.
    nextRefresh_ = engine::Time::unscaledTimeAsDouble() + 1.0;
    ResetPointer();
    CacheRewardAnnouncementBaseScale();
    RefreshSegments();
    RefreshUI();
}

void DailySpinWheel::OnDisable() {
    StopRewardAnnouncement(true);
    ResetPointer();
    // SpinRoutine cannot reach its own reset in that case, and a flag left at true would turn each
    // later press into a quick stop request.
    isSpinning = false;  // the spin routine stops with the object
}

void DailySpinWheel::Update() {
    if (engine::Time::unscaledTimeAsDouble() >= nextRefresh_) {
        nextRefresh_ = engine::Time::unscaledTimeAsDouble() + 1.0;
        RefreshUI();
    }
    UpdateSpinButtonState();
}

void DailySpinWheel::OnDestroy() {
    buttons_.Clear();
    ReleaseInstance();
}

// --- motion ---------------------------------------------------------------------------------------

float DailySpinWheel::Repeat(float a, float m) {
    if (m == 0) return 0;
    return std::clamp(a - std::floor(a / m) * m, 0.0f, m);
}

float DailySpinWheel::WheelAngle() const { return wheelAngle_; }

// Keeps the angle unwrapped, so it can grow past 360 and the next spin starts exactly where the
// last one ended.
void DailySpinWheel::SetWheelAngle(float angle) {
    wheelAngle_ = angle;
    if (wheelGraphic) wheelGraphic->transform().SetLocalRotationZ(angle);
}

float DailySpinWheel::EvaluateSpinProgress(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    const engine::AnimationCurve& primary = OrDefault(spinCurvePrimary, DefaultSpinCurve());
    const engine::AnimationCurve& secondary = OrDefault(spinCurveSecondary, DefaultSpinCurveAlt());
    float p = 0;
    switch (spinCurveMode) {
        case SpinCurveMode::RandomBlend: {
            const float a = primary.Evaluate(t);
            // Moves from the primary curve towards the secondary by the share drawn for this spin:
            // with 0.9 and 0.5 and a share of 0.25 the progress is 0.8.
            p = a + (secondary.Evaluate(t) - a) * std::clamp(blendTThisSpin, 0.0f, 1.0f);
            break;
        }
        case SpinCurveMode::RandomPick: p = (useSecondaryCurveThisSpin ? secondary : primary).Evaluate(t); break;
        case SpinCurveMode::SinglePrimary: p = primary.Evaluate(t); break;
    }
    return std::clamp(p, 0.0f, 1.0f);
}

void DailySpinWheel::ResetPointer() {
    if (pointer) pointer->transform().SetLocalRotationZ(pointerRestAngle);
}

// Advances the pointer by one frame as a damped spring that gets a kick when a peg passes.
// Deflection, velocity and peg progress belong to the caller and carry over between frames, so
// they must be the same variables throughout one spin.
void DailySpinWheel::UpdatePointerSpring(float dt, float seg, float wheelAngle, float& deflection, float& velocity,
                                         float& previousPegProgress, float angularSpeed) {
    if (!pointer || std::fabs(dt) < 1e-6f) return;
    const float peg = Repeat(wheelAngle, seg);
    // Peg progress climbs from 0 to seg and drops back when a boundary is crossed, for example
    // from 44 to 2 with 45-degree segments. The threshold keeps a small backward movement from
    // counting as a hit. At most one hit is registered per frame, however far the wheel turned.
    if (previousPegProgress > peg + PointerPegWrapThreshold) {
        const float s = std::clamp(std::fabs(angularSpeed) * pointerImpulseSpeedScale, 0.0f, 1.0f);
        const float dir = std::fabs(pointerImpulseDirection) < 1e-6f ? 0.0f : (pointerImpulseDirection > 0 ? 1.0f : -1.0f);
        // Even the slowest hit gives 35 percent of the impulse and the fastest gives all of it; s
        // = 0.5 gives 67.5 percent.
        velocity += dir * pointerHitImpulse * (0.35f + 0.65f * s);
        if (DualVolumeControl* sound = DualVolumeControl::Instance) {
            ++bounceCount;
            float pitch = bounceBasePitch + s * bounceSpeedPitchScale +
                          engine::Random::Range(-bounceRandomPitchJitter, bounceRandomPitchJitter);
            float volume = bounceBaseVolume + s * bounceSpeedVolumeScale;
            // Values of 0 and 1 switch accents off; with 4, every fourth tick is louder and has
            // its pitch multiplied.
            if (bounceAccentEvery > 1 && bounceCount % bounceAccentEvery == 0) {
                pitch *= bounceAccentPitchMul;
                volume *= bounceAccentVolumeMul;
            }
            volume = std::clamp(volume, 0.0f, 2.0f);
            pitch = std::clamp(std::max(pitch, bounceMinPitch), 0.5f, 2.0f);
            lastTickVolume = volume;
            lastTickPitch = pitch;
            sound->PlaySpinWheelBounceSound(volume, pitch);
        }
    }
    previousPegProgress = peg;
    const float maxVelocity = std::max(10.0f, 25.0f * pointerMaxDeflection);
    // Velocity is updated first and the new value then moves the deflection, which keeps a spring
    // steadier than the reverse order. From deflection 10 at rest, with strength 100, damper 10
    // and dt 0.01, velocity becomes -10 and deflection 9.9.
    velocity = std::clamp(velocity + (-pointerSpringStrength * deflection - pointerDamper * velocity) * dt, -maxVelocity,
                          maxVelocity);
    deflection = std::clamp(deflection + velocity * dt, -pointerMaxDeflection, pointerMaxDeflection);
    pointer->transform().SetLocalRotationZ(deflection + pointerRestAngle);
}

engine::Routine DailySpinWheel::SpinRoutine() {
    quickSpinRequested = false;
    isSpinning = true;
    // RequestSpin's refresh has hidden the button if that was the last ticket; now that isSpinning
    // is set, it returns as the quick spin button.
    UpdateSpinButtonState();

    switch (spinCurveMode) {
        case SpinCurveMode::RandomBlend: {
            const float u = engine::Random::value();
            // Spreads the draw around an even mix. A randomness of 0.4 keeps the share between 0.3
            // and 0.7, so u = 0.9 gives 0.66, while 0 always gives 0.5.
            blendTThisSpin = std::clamp((u - 0.5f) * spinCurveBlendRandomness + 0.5f, 0.0f, 1.0f);
            useSecondaryCurveThisSpin = blendTThisSpin >= 0.5f;
            break;
        }
        case SpinCurveMode::RandomPick:
            useSecondaryCurveThisSpin = engine::Random::value() < 0.5f;
            blendTThisSpin = useSecondaryCurveThisSpin ? 1.0f : 0.0f;
            break;
        case SpinCurveMode::SinglePrimary:
            useSecondaryCurveThisSpin = false;
            blendTThisSpin = 0;
            break;
    }

    const int index = GetRandomRewardIndex();
    if (index < 0) {
        ticketBalance += 1;  // nothing can be won: the ticket comes back
        SaveState();
        RefreshUI();
        quickSpinRequested = false;
        isSpinning = false;
        UpdateSpinButtonState();
        co_return;
    }

    const float start = WheelAngle();
    const float seg = 360.0f / static_cast<float>(rewardSlots.size());
    const float centre = seg * static_cast<float>(index) + seg * 0.5f;
    // The forward distance from the present angle to the middle of the chosen segment. With 8
    // slots, index 2 and start 350, seg is 45, centre 112.5 and delta 122.5. Four extra turns then
    // end at 1912.5, which is 112.5 after whole turns are removed.
    const float delta = Repeat(Repeat(centre, 360) - Repeat(start, 360), 360);
    const int k = engine::Random::Range(minExtraRevolutions, maxExtraRevolutions + 1);
    // The ratio has to stay below 0.5 for the wheel to stop inside the chosen segment: 0.3 of 45
    // degrees moves it by up to 13.5, while the edge is 22.5 from the centre.
    const float jitter = engine::Random::Range(-seg * landingJitterRatio, seg * landingJitterRatio);
    const float end = start + static_cast<float>(k) * 360.0f + delta + jitter;

    PlayOneShot(spinSfx);
    float elapsed = 0, deflection = 0, velocity = 0, previous = start;
    float pegProgress = Repeat(Repeat(start, 360), seg);

    const bool surpriseOn = surpriseDegrees > 0 && surpriseCurve.length() > 0 && engine::Random::value() <= surpriseChance;
    float sign = 1;
    if (surpriseRandomDirection)
        sign = engine::Random::value() < 0.5f ? -1.0f : 1.0f;
    else
        sign = std::fabs(surpriseDirection) < 1e-6f ? 1.0f : (surpriseDirection > 0 ? 1.0f : -1.0f);
    const float amplitude = surpriseOn ? surpriseDegrees : 0.0f;

    while (elapsed < spinDurationSeconds && !quickSpinRequested) {
        co_await engine::NextFrame{};
        // The request can arrive during the wait for the frame, so it is tested again before the
        // wheel is moved another step.
        if (quickSpinRequested) break;
        const float dt = engine::Time::unscaledDeltaTime();
        elapsed += dt;
        const float t = spinDurationSeconds < 1e-6f ? 1.0f : std::clamp(elapsed / spinDurationSeconds, 0.0f, 1.0f);
        const float angle = start + (end - start) * EvaluateSpinProgress(t) + amplitude * surpriseCurve.Evaluate(t) * sign;
        SetWheelAngle(angle);
        if (pointer) {
            float step = Repeat(angle - previous, 360);
            // Turns the wrapped difference into a signed step, because the surprise swing can move
            // the wheel backwards: -5 wraps to 355 and becomes -5 again.
            if (step > 180) step -= 360;
            const float speed = std::fabs(dt) < 1e-6f ? 0.0f : step / dt;
            UpdatePointerSpring(dt, seg, Repeat(angle, 360), deflection, velocity, pegProgress, speed);
            previous = angle;
        }
    }
    // Sets the exact end angle, which the loop may miss through a quick stop or through a custom
    // surprise curve that does not finish at zero.
    SetWheelAngle(end);
    if (pointer) {
        if (quickSpinRequested) {
            ResetPointer();
        } else {
            float settle = 0;
            // Lets the spring swing out while the wheel stands still; another press cuts this
            // short as well.
            while (settle < pointerSettleDuration && !quickSpinRequested) {
                co_await engine::NextFrame{};
                const float dt = engine::Time::unscaledDeltaTime();
                settle += dt;
                UpdatePointerSpring(dt, seg, Repeat(end, 360), deflection, velocity, pegProgress, 0);
            }
            ResetPointer();
        }
    }
    // Frames have passed since the index was drawn, so it is checked against the present size of
    // the list.
    if (index < static_cast<int>(rewardSlots.size())) Award(&rewardSlots[static_cast<size_t>(index)]);
    SaveState();
    RefreshUI();
    PlayOneShot(rewardSfx);
    // Cleared only after the prize is paid and saved, so a press up to this point counts for the
    // old spin and cannot start a new one.
    quickSpinRequested = false;
    isSpinning = false;
    UpdateSpinButtonState();
}

void DailySpinWheel::PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip) return;
    engine::AudioSource* source = audioSource.get();
    // Falls back to a source on this object and adds one only if none exists. The result is
    // stored, so the search is done once.
    if (!source) {
        source = gameObject()->GetComponent<engine::AudioSource>();
        if (!source) {
            source = gameObject()->AddComponent<engine::AudioSource>();
            source->playOnAwake = false;
        }
        audioSource = source;
    }
    source->PlayOneShot(clip);
}

// --- announcement ---------------------------------------------------------------------------------

void DailySpinWheel::CacheRewardAnnouncementBaseScale() {
    rewardAnnouncementBaseScale = rewardAnnouncementRoot ? rewardAnnouncementRoot->transform().localScale()
                                                         : engine::Vector3{1, 1, 1};
}

void DailySpinWheel::UpdateRewardAnnouncementVisuals(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float scale = std::max(0.0f, OrDefault(rewardAnnouncementScaleCurve, DefaultRewardScaleCurve()).Evaluate(t));
    if (rewardAnnouncementRoot)
        rewardAnnouncementRoot->transform().SetLocalScale(
            {rewardAnnouncementBaseScale.x * scale, rewardAnnouncementBaseScale.y * scale, rewardAnnouncementBaseScale.z});
    if (rewardAnnouncementCanvasGroup)
        rewardAnnouncementCanvasGroup->alpha =
            std::clamp(OrDefault(rewardAnnouncementAlphaCurve, DefaultRewardAlphaCurve()).Evaluate(t), 0.0f, 1.0f);
}

void DailySpinWheel::StopRewardAnnouncement(bool deactivateRoot) {
    // Comes first, because a routine still running would write scale and alpha again on its next
    // frame. The method is also called when nothing is being announced, as from Awake.
    StopRoutine(announcement_);
    if (rewardAnnouncementParticles) {
        rewardAnnouncementParticles->Stop(true, engine::StopBehavior::StopEmittingAndClear);
    }
    if (rewardAnnouncementCanvasGroup) rewardAnnouncementCanvasGroup->alpha = 0;
    if (rewardAnnouncementLabel) rewardAnnouncementLabel->SetText("");
    if (rewardAnnouncementRoot) {
        if (deactivateRoot) Show(rewardAnnouncementRoot->gameObject(), false);
        rewardAnnouncementRoot->transform().SetLocalScale(rewardAnnouncementBaseScale);
    }
}

void DailySpinWheel::ShowRewardAnnouncement(const RewardSlot* slot) {
    if (!slot || (!rewardAnnouncementRoot && !rewardAnnouncementLabel && !rewardAnnouncementParticles)) return;
    // Ends an earlier announcement and restores the base scale, which the new routine then reads
    // as its resting size.
    StopRewardAnnouncement(true);
    const int index = static_cast<int>(slot - rewardSlots.data());
    if (index < 0 || index >= static_cast<int>(rewardSlots.size())) return;
    announcement_ = StartRoutine(AnnouncementRoutine(index));
}

engine::Routine DailySpinWheel::AnnouncementRoutine(int slotIndex) {
    // This reference is used only before the first wait, so later changes to rewardSlots do not
    // affect a running announcement.
    const RewardSlot& slot = rewardSlots[static_cast<size_t>(slotIndex)];
    if (rewardAnnouncementLabel) rewardAnnouncementLabel->SetText(slot.GetAnnouncementText());
    if (DualVolumeControl* sound = DualVolumeControl::Instance) {
        if (slot.rewardType == RewardType::SoulShards || slot.rewardType == RewardType::GoldMinutes)
            sound->PlayCurrencyRewardSound();
        else
            sound->PlayNewRewardSound();
    }
    CacheRewardAnnouncementBaseScale();
    if (rewardAnnouncementRoot) {
        Show(rewardAnnouncementRoot->gameObject(), true);
        rewardAnnouncementRoot->transform().SetLocalScale(rewardAnnouncementBaseScale);
    }
    // Applies the first curve values before any frame passes, so the root does not appear at full
    // size for a moment.
    UpdateRewardAnnouncementVisuals(0);
    if (rewardAnnouncementParticles) {
        rewardAnnouncementParticles->Stop(true, engine::StopBehavior::StopEmittingAndClear);
        rewardAnnouncementParticles->Play();
    }
    const float duration = std::max(0.05f, rewardAnnouncementDuration);
    float elapsed = 0;
    while (elapsed < duration) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::unscaledDeltaTime();
        UpdateRewardAnnouncementVisuals(std::clamp(elapsed / duration, 0.0f, 1.0f));
    }
    UpdateRewardAnnouncementVisuals(1);
    // Stops new particles but lets those in the air finish, unlike the start of the routine, where
    // leftovers are cleared.
    if (rewardAnnouncementParticles) rewardAnnouncementParticles->Stop(true, engine::StopBehavior::StopEmitting);
    if (rewardAnnouncementCanvasGroup) rewardAnnouncementCanvasGroup->alpha = 0;
    if (rewardAnnouncementRoot) {
        Show(rewardAnnouncementRoot->gameObject(), false);
        rewardAnnouncementRoot->transform().SetLocalScale(rewardAnnouncementBaseScale);
    }
}
