// Soul card records: the armory writes and reads its whole inventory as card records
// on every save and load, so 500 cards must stay far below a frame (the whole save and
// load of 500 cards with three loadouts too).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "cards/InventoryCardUI.h"
#include "cards/ItemData.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/LeaderboardManagerBody.h"

namespace {

constexpr int kCards = 500;

// Builds the same 500 cards on each call, with no random source, so runs can be compared. Type
// cycles every 3 cards and rarity every 5, so any 15 cards in a row hold each pairing of the two
// once. Some fields are filled only for armor, spell or legendary cards, which makes the records
// differ in size and content.
std::vector<Item> Inventory() {
    std::vector<Item> cards;
    cards.reserve(kCards);
    for (int i = 0; i < kCards; ++i) {
        const auto type = static_cast<CardType>(i % 3);
        Item card(10 + i % 40, 3, 1.5f, 20, 2.5f, static_cast<Rarity>(i % 5), engine::BigDouble(100.0 + i), type, 1);
        card.ratingAttack = "A";
        card.soulPowerChance = 0.002f;
        if (type == CardType::Armor) card.flatHP = engine::BigDouble(25000.0 + i);
        if (type == CardType::Spell) card.singleSpellExtraCharges = {{"Meteor", 1}};
        if (card.rarity == Rarity::Legendary) card.legendaryAffixes = {{LegendaryPrefix::ArrowHaste, 12, "SS"}};
        card.statToUpgradeNext = StatType::Attack;
        cards.push_back(std::move(card));
    }
    return cards;
}

// One inventory save: every card into a record, the records into one JSON text.
void BM_Write500CardRecords(benchmark::State& state) {
    // The cards are built once, outside the timing; the loop measures only turning them into
    // records and text.
    std::vector<Item> cards = Inventory();
    {
        // An untimed trial run: a wrong record count stops the benchmark before it reports a
        // figure. The inner scope frees this list before the timed loop starts.
        engine::json::Json list = engine::json::Json::array();
        for (Item& card : cards) list.push_back(SoulArmoryManagerBody::CreateItemData(card, -1));
        if (list.size() != static_cast<size_t>(kCards)) {
            state.SkipWithError("not 500 records");
            return;
        }
    }
    for (auto _ : state) {
        engine::json::Json list = engine::json::Json::array();
        for (Item& card : cards) list.push_back(SoulArmoryManagerBody::CreateItemData(card, -1));
        std::string text = list.dump();
        benchmark::DoNotOptimize(text);
    }
    // Counts cards rather than iterations, so the reported rate is cards per second.
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_Write500CardRecords)->Unit(benchmark::kMillisecond);

// One inventory load: the text back into records, each record into a card.
void BM_Read500CardRecords(benchmark::State& state) {
    std::vector<Item> cards = Inventory();
    engine::json::Json list = engine::json::Json::array();
    for (Item& card : cards) list.push_back(SoulArmoryManagerBody::CreateItemData(card, -1));
    const std::string text = list.dump();
    // Parses the text once before timing. The loop below dereferences records.value without a
    // check and relies on this one, as it parses the very same text.
    auto check = engine::json::FromText<std::vector<ItemData>>(text);
    if (!check.value || check.value->size() != static_cast<size_t>(kCards)) {
        state.SkipWithError("the 500 records do not read back");
        return;
    }
    for (auto _ : state) {
        auto records = engine::json::FromText<std::vector<ItemData>>(text);
        // The cards are built afresh and destroyed in each iteration, so the figure includes
        // freeing them.
        std::vector<Item> read;
        read.reserve(kCards);
        for (const ItemData& d : *records.value) read.push_back(SoulArmoryManagerBody::CreateItemFromData(d));
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_Read500CardRecords)->Unit(benchmark::kMillisecond);

}  // namespace

// The whole armory save and load: 500 cards, three loadouts naming nine of them by id.
void BM_SaveAndLoad500CardsInThreeLoadouts(benchmark::State& state) {
    // Reset here and again at the end, so that objects of one benchmark do not carry over into the
    // next.
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    auto* armory = engine::GameObject::Create("SoulArmoryManager")->AddComponent<SoulArmoryManagerBody>();
    // The temporary inventory lives until the loop ends, so its cards can be moved into the shared
    // pointers instead of copied.
    for (Item& card : Inventory()) armory->Inventory().Add(std::make_shared<Item>(std::move(card)));
    for (int l = 0; l < 3; ++l)
        for (int s = 0; s < 3; ++s)
            armory->Loadouts().SetSlot(static_cast<size_t>(l), static_cast<size_t>(s), armory->InventoryItems()[static_cast<size_t>(s + 3 * ((l + s) % 5))]);
    armory->SaveAllCardLoadouts();
    for (auto _ : state) {
        // Each round saves what the armory holds and loads it straight back, so the figure is the
        // sum of both.
        armory->SaveAllCardLoadouts();
        armory->LoadAllCardLoadouts();
        benchmark::DoNotOptimize(armory->InventoryItems().data());
    }
    // Checked once after the loop, outside the timing; too many cards fail it as well as too few.
    if (armory->InventoryItems().size() != kCards) state.SkipWithError("the load lost cards");
    state.SetItemsProcessed(state.iterations() * kCards);
    engine::Application::ResetForTests();
}
BENCHMARK(BM_SaveAndLoad500CardsInThreeLoadouts)->Unit(benchmark::kMillisecond);

// One grid rebuild of the armory screen over 500 cards, 9 of them in loadouts.
void BM_RebuildGridFor500Cards(benchmark::State& state) {
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    engine::Canvas* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::RectTransform* content = engine::UiFactory::CreateNode("Content", &canvas->transform());
    content->sizeDelta = {680, 800};
    auto* grid = content->gameObject()->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {120, 160};
    grid->spacing = {12, 48};
    // Replaces only the third padding value and keeps the other three as the grid had them.
    grid->padding = {grid->padding.left, grid->padding.right, 40, grid->padding.bottom};
    auto* go = engine::GameObject::Create("SoulArmoryManager");
    // The object stays inactive while the component is added and given its content, cell template
    // and tuning; it is switched on only when all three are in place.
    go->SetActive(false);
    auto* armory = go->AddComponent<SoulArmoryManagerBody>();
    armory->Grid().SetContent(content);
    armory->Grid().SetCellTemplate(InventoryCardUI::CreateTemplate("Cell"));
    // The tuning is copied, changed in one field and set back whole, so the other values stay as
    // they were.
    SoulArmoryTuning tuning = armory->Tuning();
    tuning.disableInventoryCardsWhenPanelInactive = false;
    armory->SetTuning(tuning);
    go->SetActive(true);
    for (Item& card : Inventory()) armory->Inventory().Add(std::make_shared<Item>(std::move(card)));
    for (int l = 0; l < 3; ++l)
        for (int s = 0; s < 3; ++s)
            armory->Loadouts().SetSlot(static_cast<size_t>(l), static_cast<size_t>(s), armory->InventoryItems()[static_cast<size_t>(s + 3 * ((l + s) % 5))]);
    for (auto _ : state) {
        // The figure covers the rebuild plus one engine step. Without the step the replaced cells
        // would pile up from one iteration to the next.
        armory->UpdateInventoryDisplay(false);
        engine::Engine::Step(1.0f / 60.0f);  // the old cells go at the frame's end
        benchmark::DoNotOptimize(armory->Grid().Cells().data());
    }
    if (armory->Grid().Cells().size() != kCards) state.SkipWithError("the grid lost cells");
    state.SetItemsProcessed(state.iterations() * kCards);
    engine::Application::ResetForTests();
}
BENCHMARK(BM_RebuildGridFor500Cards)->Unit(benchmark::kMillisecond);

// ---- a board row's build read back (leaderboards) ----
// Every row a player opens reads another player's build from its metadata: the compact form
// the writer falls back to (near its 1024-byte limit) and the full JSON of 12 cards.

namespace {

// Makes the metadata text for a build of the first 12 inventory cards, with the payload form
// chosen by mode. Each card gets the same legendary and mythic values whatever its rarity, so that
// all twelve entries carry those fields.
std::string TwelveCardMetadata(LeaderboardMetadataCodec::LeaderboardBossCardPayloadMode mode) {
    LeaderboardBossCardMetadata s;
    s.cardMetaVersion = 1;
    s.bossWorldNumber = 40;
    std::vector<Item> cards = Inventory();
    for (int i = 0; i < 12; ++i) {
        Item& card = cards[static_cast<size_t>(i)];
        card.accuracy = 5;
        card.attackDamagePercent = 2.25f;
        card.legendaryPrefix = LegendaryPrefix::ArrowHaste;
        card.legendaryPrefixValue = 4;
        card.isMythicEffectCard = true;
        card.mythicEffect = EternalMythicEffect::DoubleDamage;
        card.mythicEffectValue = 2;
        s.bossCards.push_back(*LeaderboardMetadataCodec::CreateBossCardMetadataEntry(&card, 75));
    }
    // Must come after the loop, since it serializes the entries collected there.
    s.bossCardsJson = LeaderboardMetadataCodec::SerializeBossCardEntries(s.bossCards);
    s.legendaryOrbs = std::vector<LeaderboardLegendaryOrbMetadata>{{0, "ArrowHaste", 12}, {1, "BurningWounds", 3}};
    s.equippedSpells = std::vector<LeaderboardEquippedSpellMetadata>{{0, "Meteor", -1, 5, "Epic"}};
    s.equippedPets = std::vector<LeaderboardEquippedPetMetadata>{{0, "Fox", 10, 3, 2, "Epic"}};
    s.orbSlotCount = 3;
    // 7 is binary 111: three bits set, as many as orbSlotCount.
    s.orbSlotUnlockMask = 7;
    LeaderboardMetadataMap m = LeaderboardMetadataMap::object();
    LeaderboardMetadataCodec::AddBossCardMetadataPayload(m, s, mode);
    return m.dump();
}

// Shared body of the two read benchmarks. It parses the text once untimed and refuses to measure
// unless that gives 12 cards and the text has at least minBytes, so a build that lost content
// cannot pass as a faster read.
void ReadBuild(benchmark::State& state, const std::string& text, size_t minBytes) {
    auto first = LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(text);
    if (!first || first->bossCards.size() != 12 || text.size() < minBytes) {
        state.SkipWithError("not a 12-card build of the expected size");
        return;
    }
    state.SetLabel(std::to_string(text.size()) + " bytes");
    // Read after the trial parse and the label, so their allocations stay out of the count.
    const uint64_t before = vbench::AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(text));
    // Average per parse: 3,000 allocations over 100 iterations would show as 30. The counter
    // covers the whole process, so allocations of other threads in that time would be included.
    state.counters["allocs/read"] =
        static_cast<double>(vbench::AllocationCount() - before) / static_cast<double>(state.iterations());
}

void BM_ReadCompactBuildOf12Cards(benchmark::State& state) {
    std::string text = TwelveCardMetadata(LeaderboardMetadataCodec::LeaderboardBossCardPayloadMode::Compact);
    // With the 900-byte minimum passed below, only a text of 900 to 1024 bytes is measured: within
    // the limit, yet close to it.
    if (text.size() > 1024) {
        state.SkipWithError(("over the metadata limit: " + std::to_string(text.size())).c_str());
        return;
    }
    ReadBuild(state, text, 900);
}
BENCHMARK(BM_ReadCompactBuildOf12Cards);

void BM_ReadFullJsonBuildOf12Cards(benchmark::State& state) {
    std::string text = TwelveCardMetadata(LeaderboardMetadataCodec::LeaderboardBossCardPayloadMode::FullJson);
    // The full form has only a lower bound of 2000 bytes; the 1024-byte limit is not applied here.
    ReadBuild(state, text, 2000);
}
BENCHMARK(BM_ReadFullJsonBuildOf12Cards);

}  // namespace
