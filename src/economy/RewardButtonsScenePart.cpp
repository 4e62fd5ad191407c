// The Shop tab's free reward buttons (data/rewardButtons.json): a card per button with
// its caption and counter, the daily and weekly countdowns above them, and the Shop tab's
// ping, kept up to date from the first frame whether the Shop is open or not. The draws go to the bow, armour, spell and pet managers, free of soul shards.
#include <string>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/PingSignal.h"
#include "armory/ArmorManager.h"
#include "armory/BowManager.h"
#include "economy/CurrencyManager.h"
#include "economy/RewardedAdsButton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "pets/PetManager.h"
#include "spells/SpellManager.h"

namespace {

using engine::Color;
using engine::Vector2;

constexpr int kShopIndex = 6;
constexpr Color kCard{0.2f, 0.14f, 0.32f, 1};
constexpr Color kGold{1.0f, 0.84f, 0.4f, 1};
constexpr Color kCaption{0.92f, 0.9f, 1.0f, 1};

engine::RectTransform* PinTop(engine::GameObject* g, Vector2 position, Vector2 size) {
    auto* rect = engine::RectTransform::Of(g);
    if (!rect) rect = g->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 1};
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

engine::Label* Text(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                    Vector2 position, Vector2 box, Color color) {
    auto* label = engine::UiFactory::CreateLabel(name, parent, text, size);
    auto* rect = label->rectTransform();
    rect->anchoredPosition = position;
    rect->sizeDelta = box;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->color = color;
    return label;
}

template <class E>
E ReadEnum(const MyGame::DataFile& data, const char* path, E fallback, std::initializer_list<std::pair<const char*, E>> names) {
    const std::string text = data.Get(path, std::string());
    if (text.empty()) return fallback;
    for (const auto& [name, value] : names)
        if (text == name) return value;
    engine::Log::Warning("[data] " + data.name() + ": " + path + " \"" + text + "\" is not known; using the default");
    return fallback;
}

// One card: the whole card is the button; its caption on top, the counter below.
AdButtonConfig BuildCard(engine::Transform* parent, const MyGame::DataFile& b, Vector2 position) {
    AdButtonConfig cfg;
    cfg.buttonKey = b.Get("key", std::string());
    cfg.rewardType = ReadEnum(b, "rewardType", RewardType::Bows,
                              {{"Bows", RewardType::Bows}, {"Armor", RewardType::Armor}, {"Spells", RewardType::Spells},
                               {"Currency", RewardType::Currency}, {"Pets", RewardType::Pets}});
    cfg.resetFrequency = ReadEnum(b, "resetFrequency", ResetFrequency::Daily,
                                  {{"Daily", ResetFrequency::Daily}, {"Weekly", ResetFrequency::Weekly},
                                   {"Minutes", ResetFrequency::Minutes}});
    using Table = MyGame::TuningTable<AdButtonConfig>;
    static const Table table{
        Table::Field("dailyLimit", &AdButtonConfig::dailyLimit, 0, 1000, 1),
        Table::Field("minutesInterval", &AdButtonConfig::minutesInterval, 1, 60 * 24 * 7, 30),
        Table::Field("requiresAd", &AdButtonConfig::requiresAd, true),
        // The amount of the card's reward kind (read above the table).
        Table::Custom("amount",
                      [](const MyGame::DataFile& d, const std::string& p, AdButtonConfig& c) {
                          const int amount = d.Get(p, 1, 0, 100000);
                          switch (c.rewardType) {
                              case RewardType::Bows: c.bowAmount = amount; break;
                              case RewardType::Armor: c.armorAmount = amount; break;
                              case RewardType::Spells: c.spellAmount = amount; break;
                              case RewardType::Currency: c.soulShardsAmount = amount; break;
                              case RewardType::Pets: c.petAmount = amount; break;
                          }
                      }),
    };
    MyGame::ApplyTuning(b, table, cfg);

    const std::string name = "RewardButton_" + (cfg.buttonKey.empty() ? std::string("Unnamed") : cfg.buttonKey);
    auto* button = engine::UiFactory::CreateButton(name, parent, "");
    PinTop(button->gameObject(), position, {410, 280});
    if (auto* image = button->GetComponent<engine::Image>()) image->color = kCard;
    if (engine::Transform* blank = button->gameObject()->transform().Find("Label")) engine::Destroy(blank->gameObject());
    cfg.adButton = button;
    cfg.buttonCanvasGroup = button->gameObject()->AddComponent<engine::PanelGroup>();
    // The caption sits below the top-right corner, where a timed card's ready badge reaches in.
    Text(&button->transform(), "Caption", b.Get("caption", std::string("Free Reward")), 36, {0, 40}, {420, 60}, kCaption);
    cfg.counterText = Text(&button->transform(), "Counter", "", 50, {0, -60}, {420, 150}, kGold);
    cfg.counterText->bold = true;
    return cfg;
}

MyGame::ScenePart rewardButtons("TD", 30, "RewardButtons", [](engine::Scene&) {
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    engine::RectTransform* shop = bar ? bar->MainPanelContent(kShopIndex) : nullptr;
    if (!shop) return;
    const MyGame::DataFile data("rewardButtons.json");

    auto* block = engine::UiFactory::CreateNode("FreeRewards", &shop->transform());
    block->StretchToParent();
    // The Shop's content is switched off whenever the Shop closes: the rules, the pings and the
    // daily/weekly reset watcher live on an object of their own so they run all the same.
    engine::GameObject* rules = engine::GameObject::Create("FreeRewardsRules");
    rules->SetActive(false);  // wired before it wakes
    auto* rewards = rules->AddComponent<RewardedAdsButton>();
    using RulesTable = MyGame::TuningTable<RewardedAdsButton>;
    static const RulesTable rulesTable{
        RulesTable::Field("freeCurrencyPingUnlockWorldNumber", &RewardedAdsButton::freeCurrencyPingUnlockWorldNumber, 1,
                          10000000, 11),
    };
    MyGame::ApplyTuning(data, rulesTable, *rewards);

    // The cards take the panel: its placeholder title goes.
    bar->SetMainPanel(kShopIndex, block->gameObject());
    auto* heading = Text(&block->transform(), "Heading", "Free Rewards", 50, {}, {600, 70}, kGold);
    heading->bold = true;
    PinTop(heading->gameObject(), {0, -250}, {600, 70});
    auto* daily = Text(&block->transform(), "DailyCountdown", "", 32, {}, {460, 50}, kCaption);
    PinTop(daily->gameObject(), {-235, -315}, {460, 50});
    auto* weekly = Text(&block->transform(), "WeeklyCountdown", "", 32, {}, {460, 50}, kCaption);
    PinTop(weekly->gameObject(), {235, -315}, {460, 50});
    rewards->dailyCountdownTexts.emplace_back(daily);
    rewards->weeklyCountdownTexts.emplace_back(weekly);

    const std::vector<MyGame::DataFile> buttons = data.Records("buttons");
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Vector2 at{i % 2 == 0 ? -220.0f : 220.0f, -500.0f - 300.0f * static_cast<float>(i / 2)};
        rewards->adButtonConfigs.push_back(BuildCard(&block->transform(), buttons[i], at));
    }

    // The Shop tab's ping; a timed soul-shard button copies it for its own badge.
    if (kShopIndex < static_cast<int>(bar->mainToggles.size()))
        if (engine::Toggle* tab = bar->mainToggles[kShopIndex].get())
            rewards->shopTogglePingSignalGO = PingSignal::Build(&tab->transform(), 30, {-6, -6},
                                                                 Color{0.95f, 0.25f, 0.25f, 1}, "ShopPingSignal");

    rewards->receivers.drawBows = [](int n) { return BowManager::Instance && BowManager::Instance->TryDrawBows(n, 0); };
    rewards->receivers.drawArmors = [](int n) {
        return ArmorManager::Instance && ArmorManager::Instance->TryDrawArmors(n, 0);
    };
    rewards->receivers.drawSpells = [](int n) {
        return SpellManager::Instance && SpellManager::Instance->TryDrawSpells(n, 0);
    };
    rewards->receivers.drawPets = [](int n) { return PetManager::Instance && PetManager::Instance->TryDrawPets(n, 0); };
    // The free pet waits for summoning to open and says when it does.
    rewards->receivers.lockedText = [world = 0, text = std::string()](RewardType type) mutable -> std::string_view {
        if (type != RewardType::Pets) return {};
        const int opensAt = PetManager::SummoningLockedDisplayWorld();
        if (opensAt <= 0) return {};
        if (opensAt != world) {
            world = opensAt;
            text = PetManager::LockedSummoningText(opensAt);
        }
        return text;
    };
    rewards->receivers.addSoulShards = [](int n) {
        CurrencyManager* book = CurrencyManager::Instance;
        if (!book) return false;
        book->AddSoulShards(n);
        return true;
    };
    rules->SetActive(true);
});

}  // namespace
