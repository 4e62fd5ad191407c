// Soul card records: the armory writes and reads its whole inventory as card records
// on every save and load, so 500 cards must stay far below a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cards/ItemData.h"
#include "cards/SoulArmoryManager.h"
#include "engine/data/JsonRecord.h"

namespace {

constexpr int kCards = 500;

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
    std::vector<Item> cards = Inventory();
    for (auto _ : state) {
        engine::json::Json list = engine::json::Json::array();
        for (Item& card : cards) list.push_back(SoulArmoryManager::CreateItemData(card, -1));
        std::string text = list.dump();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_Write500CardRecords)->Unit(benchmark::kMillisecond);

// One inventory load: the text back into records, each record into a card.
void BM_Read500CardRecords(benchmark::State& state) {
    std::vector<Item> cards = Inventory();
    engine::json::Json list = engine::json::Json::array();
    for (Item& card : cards) list.push_back(SoulArmoryManager::CreateItemData(card, -1));
    const std::string text = list.dump();
    for (auto _ : state) {
        auto records = engine::json::FromText<std::vector<ItemData>>(text);
        std::vector<Item> read;
        read.reserve(kCards);
        for (const ItemData& d : *records.value) read.push_back(SoulArmoryManager::CreateItemFromData(d));
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_Read500CardRecords)->Unit(benchmark::kMillisecond);

}  // namespace
