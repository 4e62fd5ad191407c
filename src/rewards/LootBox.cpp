/*
 * Runs a chest from the first touch to its payout: a press, or a held pointer moving onto it,
 * starts a routine that plays the opening, picks a reward row, pays it and destroys the chest.
 * Rows are filtered by tier, daily caps and what other managers can accept; a gold chest then
 * checks its artifact pity before the weighted draw, while a silver one may release a thief
 * instead of paying. Soul power stands in when the chosen reward can't be paid. Daily counts and
 * pity are saved, so they carry over from chest to chest, and expired counts are cleared before
 * rows are filtered.
 */
#include "rewards/LootBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/SaveTable.h"
#include "app/time/TrustedTime.h"
#include "cards/SoulArmoryManager.h"
#include "economy/CurrencyManager.h"
#include "rewards/LootBoxManager.h"
#include "rewards/SandglassManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/data/WallClock.h"
#include "engine/math/Mathf.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetManager.h"
#include "state/ProgressView.h"
#include "state/RunRequests.h"
#include "state/RunView.h"

using engine::BigDouble;
using Type = LootBox::LootBoxRewardType;

namespace {

std::string CountKey(Type t) { return std::string(LootBox::RewardDailyCountPrefix) + std::string(LootBox::KindName(t)); }
std::string AmountKey(Type t) {
    return std::string(LootBox::RewardDailyAmountPrefix) + std::string(LootBox::KindName(t));
}

// The daily counts and the pity count are declared as families because their full keys are built
// at run time, from a prefix plus the kind's name or the save slot's name.
const MyGame::SaveTable<> saves("LootBox",
                                {MyGame::SaveKey<std::string_view>{LootBox::RewardDailyResetKey, ""},
                                 MyGame::SaveKeyFamily{LootBox::RewardDailyCountPrefix, MyGame::SaveType::Int},
                                 MyGame::SaveKeyFamily{LootBox::RewardDailyAmountPrefix, MyGame::SaveType::Int},
                                 MyGame::SaveKeyFamily{LootBox::GoldArtifactPityMissedOpensKey, MyGame::SaveType::Int}});

// The flag is static and shared by the chests, so it is cleared at startup rather than by any one
// of them.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "LootBox.Reset",
                              [] { LootBox::pointerIsDown = false; });

// The daily reset walks this list. A kind left out would keep its counts after the day has turned,
// and a capped one would stay blocked.
const Type kAllKinds[] = {Type::SoulPower, Type::SoulShards, Type::BondingStones, Type::AwakeningStones,
                          Type::ArtifactCard};

}  // namespace

// --- tables ----------------------------------------------------------------------------------

std::vector<LootBox::SlotRewardEntry> LootBox::DefaultRewards() {
    using C = engine::Color;
    // Values are given by position, so they have to follow the order in which SlotRewardEntry
    // takes them.
    return {
        {Type::SoulPower, 40, 1, 1, 0, 0, true, true, true, "", "Soulpower", C{1, 1, 1, 1}},
        {Type::SoulShards, 25, 20, 20, 0, 60, false, true, true, "", "Diamonds", C{0.45f, 0.8f, 1, 1}},
        {Type::BondingStones, 25, 20, 100, 0, 1000, true, true, true, "", "Bonding Stones", C{0.78f, 0.95f, 0.62f, 1}},
        {Type::AwakeningStones, 10, 1, 2, 0, 5, true, true, true, "", "Awakening Stones", C{0.95f, 0.58f, 1, 1}},
        {Type::ArtifactCard, 10, 1, 1, 0, 5, false, true, false, "", "Artifact Card", C{1, 0.86f, 0.32f, 1}},
    };
}

LootBox::SlotRewardEntry LootBox::FallbackSoulPowerRow() {
    return {Type::SoulPower, 1, 1, 1, 0, 0, true, true, true, "", "Soulpower", engine::Color::White()};
}

// These names are part of the saved daily keys, so renaming one abandons the counts stored under
// the old name. A value outside the switch's cases also comes back as ArtifactCard.
std::string_view LootBox::KindName(Type type) {
    switch (type) {
        case Type::SoulPower: return "SoulPower";
        case Type::SoulShards: return "SoulShards";
        case Type::BondingStones: return "BondingStones";
        case Type::AwakeningStones: return "AwakeningStones";
        case Type::ArtifactCard: break;
    }
    return "ArtifactCard";
}

// Divides by 1000 until the value is below 1000 and uses the number of divisions as the suffix
// index: 1,234,567 takes two divisions and gives "1.23M". Below 1000 the number is floored and
// gets no suffix.
std::string LootBox::FormatBigNumber(const BigDouble& number) {
    static constexpr const char* kSuffixes[] = {
        "",    "K",    "M",    "B",    "T",    "Qa",   "Qi",   "Sx",   "Sp",   "Oc",   "No",  "Dc",  "Ud",  "Dd",
        "Td",  "Qad",  "Qid",  "Sxd",  "Spd",  "Od",   "Nd",   "Vg",   "Uv",   "Dv",   "Tv",  "Qav", "Qiv", "Sxv",
        "Spv", "Ov",   "Nv",   "Tg",   "Utg",  "Dtg",  "Ttg",  "Qatg", "Qitg", "Sxtg", "Sptg", "Octg", "Nontg"};
    if (number < BigDouble(1000)) return BigDouble::Floor(number).ToString();
    BigDouble value = number;
    int divisions = 0;
    // The limit of 40 is the last index of the 41 suffixes. Larger numbers keep the last suffix
    // and simply show more digits; adding a suffix means raising the limit too.
    while (value >= BigDouble(1000) && divisions < 40) {
        value = value / BigDouble(1000);
        ++divisions;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value.ToDouble());
    return std::string(buffer) + kSuffixes[divisions];
}

// --- look ------------------------------------------------------------------------------------

void LootBox::Initialize(LootBoxTier tier) {
    chestTier = tier;
    ApplyTierVisuals();
}

void LootBox::ApplyTierVisuals() {
    const float k = chestTier == LootBoxTier::Gold ? goldChestScaleMultiplier : 1.0f;
    // The untiered scale is captured once, so repeated calls don't compound: with a multiplier of
    // 1.5 a base of 1 stays at 1.5 on the second call instead of growing to 2.25.
    if (!hasTierBaseScale_) {
        tierBaseScale_ = transform().localScale();
        hasTierBaseScale_ = true;
    }
    transform().SetLocalScale(tierBaseScale_ * k);
    originalScale_ = transform().localScale();
    if (auto* look = chestSpriteRenderer.get()) {
        look->color = chestTier == LootBoxTier::Gold ? goldChestTint : silverChestTint;
        // Chests lower on the screen are drawn in front: a bottom edge at 1.25 gives order -125,
        // one at -0.5 gives 50. The bounds are read after the scale is set, because scaling moves
        // that edge.
        look->sortingOrder = -static_cast<int>(look->bounds().yMin() * 100);
    }
    if (auto* glow = groundShineLight.get(); glow && tintGroundShineWithChestTier)
        glow->color = chestTier == LootBoxTier::Gold ? goldGroundShineColor : silverGroundShineColor;
}

void LootBox::Awake() {
    // References that are already set are kept; the children are searched only for missing ones,
    // including children that are switched off.
    if (!chestSpriteRenderer) chestSpriteRenderer = GetComponentInChildren<engine::SpriteRenderer>(true);
    if (!groundShineLight) groundShineLight = GetComponentInChildren<engine::Light2D>(true);
    ApplyTierVisuals();
}

// A copy tints its own sprite and glow, not the template's.
void LootBox::OnCloned(const engine::CloneMap& map) {
    chestSpriteRenderer = map.Map(chestSpriteRenderer);
    groundShineLight = map.Map(groundShineLight);
    // Without this, opening the copy would trigger the template's animator.
    chestAnimator = map.Map(chestAnimator);
    rollingAudioSource = map.Map(rollingAudioSource);
}

void LootBox::Start() {
    lootBoxManager_ = LootBoxManager::Instance;
    if (!mainCanvas) mainCanvas = engine::GameObject::FindWithTag("MainCanvas");
    // A copy made from a template already carries its tier's scale.
    const float k = chestTier == LootBoxTier::Gold ? goldChestScaleMultiplier : 1.0f;
    // Divides the tier's factor back out so that ApplyTierVisuals can multiply it in again: a gold
    // copy at 1.5 with a multiplier of 1.5 gets a base of 1. A zero or negative multiplier is not
    // divided by.
    if (k > std::numeric_limits<float>::min()) tierBaseScale_ = transform().localScale() * (1.0f / k);
    originalScale_ = transform().localScale();
    ApplyTierVisuals();
}

// --- opening ---------------------------------------------------------------------------------

void LootBox::OnPointerDown(engine::PointerEventData&) {
    pointerIsDown = true;
    TryOpen();
}

void LootBox::OnPointerEnter(engine::PointerEventData&) {
    // Lets a player open several chests in one sweep of a held pointer.
    if (pointerIsDown) TryOpen();
}

void LootBox::TryOpen() {
    if (alreadyOpened) return;
    // Set before the routine starts, because opening takes several frames and a second press in
    // that time would otherwise start a second payout.
    alreadyOpened = true;
    StartRoutine(OpenSequence());
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayLootboxSound();
}

engine::Routine LootBox::OpenSequence() {
    engine::Tweens::Scale(transform(), originalScale_ * 1.12f, 0.12f).SetEase(engine::Ease::OutBack);
    // Each wait is as long as the tween before it, so the next one starts from a finished scale;
    // change the two numbers together.
    co_await engine::WaitForSeconds(0.12f);
    engine::Tweens::Scale(transform(), originalScale_, 0.11f).SetEase(engine::Ease::InQuad);
    co_await engine::WaitForSeconds(0.11f);
    if (auto* anim = chestAnimator.get()) anim->SetTrigger("Open");
    if (lootSpawnDelay > 0) co_await engine::WaitForSeconds(lootSpawnDelay);
    co_await OpenBoxCoroutine();
}

engine::Routine LootBox::OpenBoxCoroutine() {
    // The chest leaves the manager's list before anything is awaited, so it is no longer listed
    // there while its slot animation plays.
    if (LootBoxManager* manager = lootBoxManager_ ? lootBoxManager_.get() : LootBoxManager::Instance)
        manager->RemoveLootBox(gameObject());
    const std::vector<const SlotRewardEntry*> eligible = BuildEligibleRewardList();
    const SlotRewardEntry fallback = FallbackSoulPowerRow();
    // Pity goes first, then the weighted draw, then the fallback row, so from here on reward
    // points at something. The fallback is a local of this coroutine and stays valid across the
    // awaits.
    const SlotRewardEntry* reward = ChooseGoldArtifactPityReward(eligible);
    if (!reward) reward = ChooseWeightedReward(eligible);
    if (!reward) reward = &fallback;
    int m = ClampSelectedRewardMultiplier(*reward, RollChestRewardMultiplier(*reward));
    // A card multiplier of 0 means that no card can be accepted now, so the chest switches to soul
    // power before the animation shows a result.
    if (reward->rewardType == Type::ArtifactCard && m <= 0) {
        reward = &fallback;
        m = RollChestRewardMultiplier(fallback);
    }
    if (chestTier == LootBoxTier::Gold) {
        co_await PlaySlotAnimation(*reward, eligible, m, nullptr);
        // Paid after the animation has finished, with the multiplier that was handed to it. The
        // result goes into the pity count, which needs to know whether the card itself was paid.
        const bool paid = GrantSelectedRewardOrFallback(*reward, m);
        RecordGoldArtifactPityResult(eligible, reward, paid);
    } else {
        std::optional<EvilLootboxStealState> steal = PrepareEvilLootboxSteal();
        // A thief that really appears takes the place of the reward. In the other cases the silver
        // chest pays with a multiplier of 1.
        if (!TryTriggerEvilLootboxSteal(steal ? &*steal : nullptr)) GrantSelectedRewardOrFallback(*reward, 1);
    }
    engine::Destroy(gameObject());
    co_return;
}

std::optional<LootBox::EvilLootboxStealState> LootBox::PrepareEvilLootboxSteal() {
    if (chestTier != LootBoxTier::Silver || !enableEvilLootboxSteal) return std::nullopt;
    LootBoxManager* manager = lootBoxManager_ ? lootBoxManager_.get() : LootBoxManager::Instance;
    if (!manager || !specialEnemyPrefab) return std::nullopt;
    EvilLootboxStealState state;
    // Asked last, because a yes is given back through RefundSpecialEnemySpawn when the spawn
    // fails, and a later early return here would skip that refund.
    if (!manager->ShouldSpawnSpecialEnemy(state.streakSnapshot)) return std::nullopt;
    state.shouldSpawn = true;
    return state;
}

bool LootBox::TryTriggerEvilLootboxSteal(EvilLootboxStealState* state) {
    if (!state || !state->shouldSpawn || state->attempted) return false;
    // Marked before spawning, so the same state can't spawn a second thief. The result is true
    // only when the thief appeared, which tells the caller not to pay.
    state->attempted = true;
    state->spawned = SpawnSpecialEnemy(state->streakSnapshot);
    if (state->spawned) return true;
    if (LootBoxManager* manager = lootBoxManager_ ? lootBoxManager_.get() : LootBoxManager::Instance)
        manager->RefundSpecialEnemySpawn(state->streakSnapshot);
    return false;
}

// The run places and registers the thief; the chest only hands it the template and the streak.
bool LootBox::SpawnSpecialEnemy(int spawnSnapshot) {
    RunRequests* run = RunRequests::Current();
    // With no current run there is nowhere to place the thief; returning false leads to the refund
    // and then to a normal reward.
    if (!specialEnemyPrefab || !run) return false;
    return run->SpawnChestThief(specialEnemyPrefab.get(), transform().position(), spawnSnapshot);
}

// --- choosing --------------------------------------------------------------------------------

std::vector<const LootBox::SlotRewardEntry*> LootBox::BuildEligibleRewardList() {
    // Has to come before the cap checks below, which would otherwise compare against the counts of
    // a day that is over.
    RefreshRewardDailyState();
    // A chest without rows gets a minimal pair, which is stored in the chest itself and so is
    // still there for later calls.
    if (slotRewards.empty()) {
        SlotRewardEntry shards{Type::SoulShards, 1, 20, 20, 0, 60, false, true, true, "", "Diamonds", currencyTextColor};
        slotRewards = {FallbackSoulPowerRow(), shards};
    }
    // Holds pointers into slotRewards, so that vector must not be changed while the chosen reward
    // is still in use, including during the slot animation.
    std::vector<const SlotRewardEntry*> out;
    for (const SlotRewardEntry& row : slotRewards) {
        if (row.weight <= 0) continue;
        if (!(chestTier == LootBoxTier::Gold ? row.goldChestEligible : row.silverChestEligible)) continue;
        if (!IsRewardDailyCapAvailable(&row) || !IsRewardDailyAmountCapAvailable(&row)) continue;
        // Pet stones stay out of the draw until pet summoning is open.
        if ((row.rewardType == Type::BondingStones || row.rewardType == Type::AwakeningStones) &&
            !ProgressView::PetSummoningOpen())
            continue;
        if (row.rewardType == Type::ArtifactCard) {
            SandglassManager* sandglass = SandglassManager::Instance;
            // Asks whether one more card would be accepted, so a card that can't be granted takes
            // no share of the draw.
            if (!sandglass || !SoulArmoryManager::Instance || !sandglass->CanGrantArtifactCardRewardDirect(1)) continue;
        }
        out.push_back(&row);
    }
    return out;
}

// Gold chests shift the odds towards awakening stones and cards: a soul power weight of 40 becomes
// 35, a card weight of 10 becomes 14. The result is rounded to a whole number for the draw.
int LootBox::GetEffectiveRewardWeight(const SlotRewardEntry& reward) const {
    double w = std::max(0, reward.weight);
    if (chestTier == LootBoxTier::Gold) {
        switch (reward.rewardType) {
            case Type::SoulPower: w *= 0.875; break;
            case Type::SoulShards: w *= 0.88; break;
            case Type::BondingStones: w *= 0.92; break;
            case Type::AwakeningStones:
            case Type::ArtifactCard: w *= 1.4; break;
        }
    }
    const double r = engine::Mathf::RoundHalfToEven(w);
    // A weight too large for an int counts as 0, which takes the row out of the draw.
    if (!(r >= 0) || r > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(r);
}

const LootBox::SlotRewardEntry* LootBox::ChooseWeightedReward(const std::vector<const SlotRewardEntry*>& rewards) const {
    long long total = 0;
    for (const SlotRewardEntry* r : rewards) total += GetEffectiveRewardWeight(*r);
    if (rewards.empty() || total <= 0) return nullptr;
    // Draws from 0 up to but not including the total. With weights 35 and 22, picks 0 to 34 take
    // the first row and 35 to 56 the second; a row of weight 0 can't be hit.
    const int pick = engine::Random::Range(0, static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max())));
    long long running = 0;
    for (const SlotRewardEntry* r : rewards) {
        running += GetEffectiveRewardWeight(*r);
        if (running > pick) return r;
    }
    return rewards.back();
}

std::string LootBox::PityKey() const {
    // The slot name is part of the key, so each save slot counts its own missed opens.
    return std::string(GoldArtifactPityMissedOpensKey) + "_" + std::string(SaveSlotName(SaveSlotManager::CurrentSlot()));
}

const LootBox::SlotRewardEntry* LootBox::ChooseGoldArtifactPityReward(
    const std::vector<const SlotRewardEntry*>& rewards) const {
    if (chestTier != LootBoxTier::Gold || !enableGoldArtifactPity) return nullptr;
    const SlotRewardEntry* artifact = nullptr;
    for (const SlotRewardEntry* r : rewards)
        if (r->rewardType == Type::ArtifactCard) {
            artifact = r;
            break;
        }
    // Pity works only on a card that passed the eligibility checks, so it can't get past a daily
    // cap or a full card collection.
    if (!artifact) return nullptr;
    // The threshold is one less than the guaranteed open, since the count holds misses: with 10,
    // nine misses force the tenth open. Below 2 the threshold is 0, so each gold chest that can
    // give a card does.
    const int t = goldArtifactPityGuaranteedOpen < 2 ? 0 : goldArtifactPityGuaranteedOpen - 1;
    return std::max(0, MyGame::PPAdapter::GetInt(PityKey(), 0)) >= t ? artifact : nullptr;
}

void LootBox::RecordGoldArtifactPityResult(const std::vector<const SlotRewardEntry*>& rewards,
                                           const SlotRewardEntry* selected, bool granted) {
    if (chestTier != LootBoxTier::Gold || !enableGoldArtifactPity) return;
    // An open in which no card was possible doesn't count as a miss.
    if (std::none_of(rewards.begin(), rewards.end(), [](const SlotRewardEntry* r) { return r->rewardType == Type::ArtifactCard; }))
        return;
    const int t = goldArtifactPityGuaranteedOpen < 2 ? 0 : goldArtifactPityGuaranteedOpen - 1;
    // The count is cleared only when a card was both chosen and paid. Otherwise it rises by one
    // and stops at the threshold, so a forced card that failed is forced again next time.
    if (selected && selected->rewardType == Type::ArtifactCard && granted)
        MyGame::PPAdapter::SetInt(PityKey(), 0);
    else
        MyGame::PPAdapter::SetInt(PityKey(), std::min(std::max(0, MyGame::PPAdapter::GetInt(PityKey(), 0)) + 1, t));
    MyGame::PPAdapter::Save();
}

int LootBox::RollGoldRewardMultiplier() const {
    // Each level is raised to at least the one below it and the lowest to 1, so a jackpot can't
    // come out smaller than a bonus.
    const float normal = std::max(1.0f, goldRewardNormalMultiplier);
    const float bonus = std::max(normal, goldRewardBonusMultiplier);
    const float jackpot = std::max(bonus, goldRewardJackpotMultiplier);
    const float j = std::clamp(goldRewardJackpotMultiplierChance, 0.0f, 1.0f);
    float b = std::clamp(goldRewardBonusMultiplierChance, 0.0f, 1.0f);
    // The jackpot chance has priority: with 0.3 and 0.9 the bonus is cut to 0.7 and nothing is
    // left for the normal level. With 0.1 and 0.25, a roll of 0.08 is a jackpot, 0.3 a bonus and
    // 0.6 normal.
    if (j + b > 1) b = 1 - j;
    const float r = engine::Random::value();
    const float pick = r < j ? jackpot : (r < j + b ? bonus : normal);
    // Fractions are dropped, so a multiplier of 2.5 pays double.
    return static_cast<int>(pick);
}

int LootBox::RollChestRewardMultiplier(const SlotRewardEntry& reward) const {
    if (chestTier != LootBoxTier::Gold || !reward.appliesChestMultiplier) return 1;
    const int roll = RollGoldRewardMultiplier();
    return reward.rewardType == Type::ArtifactCard || roll < 2 ? 1 : roll;
}

int LootBox::ClampSelectedRewardMultiplier(const SlotRewardEntry& reward, int m) const {
    if (reward.rewardType != Type::ArtifactCard) return std::max(1, m);
    SandglassManager* sandglass = SandglassManager::Instance;
    // For cards the rolled multiplier is replaced by how many of one card can be granted. A
    // missing manager gives 1 here, and the grant then fails and falls back to soul power.
    return sandglass ? sandglass->GetGrantableArtifactCardRewardAmount(1) : 1;
}

int LootBox::RollIntAmount(const SlotRewardEntry& reward) {
    const int low = std::max(0, reward.minAmount);
    // A maximum below the minimum is lifted to it, so 20 and 5 always give 20. The upper bound of
    // Range is exclusive, hence the + 1 below.
    const int high = std::max(low, reward.maxAmount);
    if (high == 0) return 0;
    return engine::Random::Range(low, high + 1);
}

BigDouble LootBox::CalculateSoulPowerAmount() const {
    const int base = std::max(1, soulPowerAmount);
    const RunView* run = RunView::Current();
    const int world = run ? std::max(1, run->WorldNumber()) : 1;
    const float r = engine::Random::Range(0.5f, 1.0f);
    const double p = 1.0;  // the eternal run's soul-power bonus comes with its stats
    BigDouble amount(std::ceil(static_cast<double>(base) * world * r * p));
    // Never less than the base. With base 10, world 3 and a roll of 0.5 the amount is 15; in world
    // 1 the same roll gives 5 and is raised to 10.
    return BigDouble::Max(amount, BigDouble(base));
}

// --- paying ----------------------------------------------------------------------------------

bool LootBox::GrantSlotReward(const SlotRewardEntry& reward, int m) {
    if (m < 2) m = 1;
    std::string text;
    int counted = 0;
    switch (reward.rewardType) {
        case Type::SoulPower: {
            SoulArmoryManager* armory = SoulArmoryManager::Instance;
            if (!armory) return false;
            const BigDouble amount = CalculateSoulPowerAmount() * static_cast<double>(m);
            armory->AddSoulPower(amount);
            text = "+" + FormatBigNumber(amount);
            // Soul power amounts can exceed an int, so one payment counts as 1 in the daily amount
            // whatever its size.
            counted = 1;
            lastPayment_ = {reward.rewardType, amount, true};
            break;
        }
        case Type::SoulShards: {
            int amount = std::max(0, RollIntAmount(reward) * m);
            // The cap applies after the multiplier: 20 times 3 is 60, but with 45 of a daily 60
            // already paid only 15 are left to grant.
            if (reward.maxDailyAmount > 0) amount = ClampRewardAmountToDailyCap(&reward, amount);
            CurrencyManager* book = CurrencyManager::Instance;
            if (amount < 1 || !book) return false;
            book->AddSoulShards(amount);
            text = "+" + std::to_string(amount);
            counted = amount;
            lastPayment_ = {reward.rewardType, BigDouble(amount), true};
            break;
        }
        case Type::BondingStones:
        case Type::AwakeningStones: {
            int amount = std::max(0, RollIntAmount(reward) * m);
            if (reward.maxDailyAmount > 0) amount = ClampRewardAmountToDailyCap(&reward, amount);
            if (amount < 1) return false;
            const bool bonding = reward.rewardType == Type::BondingStones;
            if (PetManager* pets = PetManager::Instance)
                bonding ? pets->AddBondingStones(amount) : pets->AddAwakeningStones(amount);
            else
                bonding ? PetManager::AddBondingStonesStatic(amount) : PetManager::AddAwakeningStonesStatic(amount);
            text = "+" + std::to_string(amount);
            counted = amount;
            lastPayment_ = {reward.rewardType, BigDouble(amount), true};
            break;
        }
        case Type::ArtifactCard: {
            SandglassManager* sandglass = SandglassManager::Instance;
            int granted = 0;
            if (!sandglass || !sandglass->TryGrantArtifactCardRewardDirect(std::max(1, m * RollIntAmount(reward)), granted) ||
                granted < 1)
                return false;
            // Text and daily count use the number really granted, which may differ from the number
            // asked for.
            text = granted == 1 ? "+1 Card" : "+" + std::to_string(granted) + " Cards";
            counted = granted;
            lastPayment_ = {reward.rewardType, BigDouble(granted), true};
            break;
        }
    }
    ShowRewardFloatingText(text, ResolveRewardIcon(reward), ResolveRewardColor(reward));
    MarkRewardClaimed(reward, counted);
    return true;
}

bool LootBox::GrantSelectedRewardOrFallback(const SlotRewardEntry& reward, int m) {
    const bool paid = GrantSlotReward(reward, m);
    // Soul power isn't tried twice, because the fallback is soul power too and needs the same
    // armory.
    if (paid || reward.rewardType == Type::SoulPower) return paid;
    const SlotRewardEntry fallback = FallbackSoulPowerRow();
    GrantSlotReward(fallback, chestTier == LootBoxTier::Gold ? RollChestRewardMultiplier(fallback) : 1);
    // False even though the fallback may have been paid: the result says whether the chosen reward
    // was, and the pity count must not be cleared by soul power.
    return false;
}

std::string LootBox::ResolveRewardIcon(const SlotRewardEntry& reward) const {
    if (!reward.icon.empty()) return reward.icon;
    switch (reward.rewardType) {
        case Type::SoulPower: return soulPowerSprite;
        case Type::SoulShards: return currencySprite;
        case Type::BondingStones: return bondingStoneSprite;
        case Type::AwakeningStones: return awakeningStoneSprite;
        case Type::ArtifactCard: break;
    }
    return artifactCardSprite;
}

engine::Color LootBox::ResolveRewardColor(const SlotRewardEntry& reward) const {
    const engine::Color c = reward.textColor;
    // A colour whose four channels are all about zero counts as not set and gets the kind's own
    // colour. Opaque black has an alpha of 1, so it is used as it is.
    if (c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a >= 1e-10f) return c;
    switch (reward.rewardType) {
        case Type::SoulPower: return soulPowerTextColor;
        case Type::SoulShards: return currencyTextColor;
        case Type::ArtifactCard: return {1, 0.86f, 0.32f, 1};
        default: return engine::Color::White();
    }
}

void LootBox::ShowRewardFloatingText(const std::string& text, const std::string& icon, engine::Color color) {
    engine::GameObject* canvas = mainCanvas.get();
    if (!floatingTextPrefab || !canvas) return;
    // Parented to the canvas and not to the chest, so the text outlives the chest, which is
    // destroyed right after paying.
    engine::GameObject* shown = engine::Instantiate(floatingTextPrefab.get(), &canvas->transform());
    auto* rect = shown ? shown->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        if (shown) engine::Destroy(shown);
        return;
    }
    // Starts a little above the chest in world space, then goes through screen coordinates into
    // the canvas's own space, where the rect is placed.
    engine::Vector3 at = transform().position() + engine::Vector3{0, 0.42f, 0};
    if (engine::Camera* camera = engine::Camera::main()) at = camera->WorldToScreenPoint(at);
    engine::Vector2 local;
    if (auto* canvasRect = canvas->GetComponent<engine::RectTransform>();
        canvasRect && canvasRect->ScreenPointToLocalPoint({at.x, at.y}, local))
        rect->anchoredPosition = local;
    if (auto* label = shown->GetComponentInChildren<engine::Label>(true)) {
        label->SetText(text);
        label->color = color;
    }
    if (auto* image = shown->GetComponentInChildren<engine::Image>(true)) {
        image->spriteName = icon;
        image->color = engine::Color::White();
        image->SetEnabled(!icon.empty());
    }
    auto* group = shown->GetComponent<engine::PanelGroup>();
    if (!group) group = shown->AddComponent<engine::PanelGroup>();
    const float d = std::max(0.2f, rewardTextLifetime);
    shown->transform().SetLocalScale({0.78f, 0.78f, 0.78f});
    engine::Tweens::MoveLocalY(shown->transform(), shown->transform().localPosition().y + rewardTextRiseDistance, d)
        .SetEase(engine::Ease::OutCubic);
    engine::Tweens::Scale(shown->transform(), 1.0f, 0.12f).SetEase(engine::Ease::OutBack);
    engine::Tweens::PunchScale(shown->transform(), {0.2f, 0.2f, 0}, 0.25f, 8, 0.8f);
    engine::Tweens::PunchRotation(shown->transform(), {0, 0, 5}, 0.22f, 8, 0.7f);
    // Fading starts at 62% of the lifetime and takes 36% of it, so the text is gone at 98%, just
    // before the object is destroyed.
    engine::Tweens::Fade(*group, 0, 0.36f * d).SetDelay(0.62f * d).SetEase(engine::Ease::InQuad);
    engine::Destroy(shown, d);
}

// --- daily caps ------------------------------------------------------------------------------

engine::DateTime LootBox::GetCurrentUtc() {
    engine::DateTime now;
    if (TrustedTime::TryGetSecureUtc(now, warnedMissingRewardTime_, "LootBox", false)) return now;
    if (TrustedTime::TryGetUtcNow(now, false)) return now;
    return engine::WallClock::UtcNow();
}

engine::DateTime LootBox::NextRewardReset(engine::DateTime t) const {
    // Cuts the time down to midnight and adds the reset time. With a reset at 08:00, 07:30 gives
    // 08:00 the same day, while 08:00 exactly already gives the next day.
    const int64_t day = t.Ticks() / engine::TimeSpan::TicksPerDay * engine::TimeSpan::TicksPerDay;
    engine::DateTime boundary(day + rewardResetHourUtc * engine::TimeSpan::TicksPerHour +
                                  rewardResetMinuteUtc * engine::TimeSpan::TicksPerMinute,
                              engine::DateTimeKind::Utc);
    if (t >= boundary) boundary = boundary + engine::TimeSpan::FromDays(1);
    return boundary;
}

void LootBox::RefreshRewardDailyState() {
    const engine::DateTime now = GetCurrentUtc();
    const auto last = engine::DateTime::ParseRoundTrip(MyGame::PPAdapter::GetString(RewardDailyResetKey));
    if (last) {
        // A stored local time is converted; any other kind is taken as UTC without shifting it.
        const engine::DateTime utc = last->Kind() == engine::DateTimeKind::Local
                                         ? last->ToUniversalTime()
                                         : last->SpecifyKind(engine::DateTimeKind::Utc);
        // The saved stamp is the time of the last refresh, not of the next one. Stamped Monday at
        // 09:00 with a reset at 08:00, the counts hold until Tuesday 08:00.
        if (now < NextRewardReset(utc)) return;
        for (Type t : kAllKinds) {
            MyGame::PPAdapter::DeleteKey(CountKey(t));
            MyGame::PPAdapter::DeleteKey(AmountKey(t));
        }
    }
    // Also reached when no stamp could be read: the day then starts now, and the counts already
    // stored are left as they are.
    MyGame::PPAdapter::SetString(RewardDailyResetKey, now.ToRoundTripString());
    MyGame::PPAdapter::Save();
}

bool LootBox::IsRewardDailyCapAvailable(const SlotRewardEntry* reward) {
    // A limit below 1 means no cap; the amount cap below follows the same rule.
    if (!reward || reward->maxDailyClaims < 1) return true;
    return MyGame::PPAdapter::GetInt(CountKey(reward->rewardType), 0) < reward->maxDailyClaims;
}

int LootBox::GetRemainingDailyAmount(const SlotRewardEntry* reward) {
    // An uncapped reward reports the largest int, so taking the minimum with it leaves the amount
    // unchanged.
    if (!reward || reward->maxDailyAmount < 1) return std::numeric_limits<int>::max();
    return std::max(0, reward->maxDailyAmount - std::max(0, MyGame::PPAdapter::GetInt(AmountKey(reward->rewardType), 0)));
}

bool LootBox::IsRewardDailyAmountCapAvailable(const SlotRewardEntry* reward) {
    return !reward || reward->maxDailyAmount < 1 || GetRemainingDailyAmount(reward) > 0;
}

int LootBox::ClampRewardAmountToDailyCap(const SlotRewardEntry* reward, int amount) {
    if (reward && reward->maxDailyAmount >= 1) return std::min(std::max(0, amount), GetRemainingDailyAmount(reward));
    return std::max(0, amount);
}

void LootBox::MarkRewardClaimed(const SlotRewardEntry& reward, int grantedAmount) {
    const std::string count = CountKey(reward.rewardType);
    // Counted per kind and not per row, so two rows of the same kind share their caps. Kinds
    // without a cap are counted as well.
    MyGame::PPAdapter::SetInt(count, std::max(0, MyGame::PPAdapter::GetInt(count, 0)) + 1);
    if (grantedAmount >= 1) {
        const std::string amount = AmountKey(reward.rewardType);
        MyGame::PPAdapter::SetInt(amount, std::max(0, MyGame::PPAdapter::GetInt(amount, 0)) + grantedAmount);
    }
    MyGame::PPAdapter::Save();
}
