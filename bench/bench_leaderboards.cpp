// The board client's work inside the game: the boss fight credits every worn card each
// frame (it must cost nothing next to the frame and allocate nothing once the fight's
// cards are known), and a won fight builds its metadata, stepping down from the full JSON
// until it fits 1024 bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "app/save/PPAdapter.h"
#include "cards/Card.h"
#include "cards/Item.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/RectTransform.h"
#include "leaderboards/LeaderboardBuildViewer.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardRowUI.h"

namespace {

using LB = LeaderboardManagerBody;

std::shared_ptr<Item> Card(int i, CardType type) {
    auto c = std::make_shared<Item>(20 + i, 3, 0.05f, 1.5f, 2.5f, Rarity::Legendary, engine::BigDouble(1500.0 + i), type, 3);
    c->ratingAttack = "S";
    c->legendaryPrefix = LegendaryPrefix::ArrowHaste;
    c->legendaryPrefixValue = 4;
    c->legendaryAffixes = {{LegendaryPrefix::ArrowHaste, 12, "SS"}, {LegendaryPrefix::BurningWounds, 5, "A"}};
    if (type == CardType::Armor) c->flatHP = engine::BigDouble(25000.0 + i);
    return c;
}

LeaderboardManagerBody* FreshBoard() {
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
    engine::Log::SetEchoToStderr(false);  // each build logs its step
    return engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
}

// One frame of a boss fight with three worn cards.
void BM_BossFightCardTrackingFrame(benchmark::State& state) {
    LeaderboardManagerBody* lb = FreshBoard();
    static std::array<std::shared_ptr<Item>, 3> worn;
    worn = {Card(1, CardType::Bow), Card(2, CardType::Armor), Card(3, CardType::Spell)};
    lb->bossBuild().equippedCardsSource = [] { return std::span<const std::shared_ptr<Item>>(worn); };
    lb->HandleLeaderboardBossSpawned(10);
    lb->bossBuild().AccumulateEquippedCards(0.016f);  // the fight's cards are now known
    if (!lb->bossBuild().bossCardTrackingActive()) {
        state.SkipWithError("no fight is tracked");
        return;
    }
    const uint64_t before = vbench::AllocationCount();
    for (auto _ : state) lb->bossBuild().AccumulateEquippedCards(0.016f);
    state.counters["allocs/frame"] =
        static_cast<double>(vbench::AllocationCount() - before) / static_cast<double>(state.iterations());
    lb->HandleLeaderboardBossFightAborted();
}
BENCHMARK(BM_BossFightCardTrackingFrame);

// The metadata of a won fight: `cards` rich cards, so it steps down past the full form.
void BM_ScoreMetadataWithFallback(benchmark::State& state) {
    LeaderboardManagerBody* lb = FreshBoard();
    LeaderboardBossCardMetadata s;
    s.cardMetaVersion = 1;
    s.bossWorldNumber = 40;
    s.saveSlot = "Normal";
    for (int i = 0; i < state.range(0); ++i) {
        const auto card = Card(i, static_cast<CardType>(i % 3));
        s.bossCards.push_back(*LeaderboardMetadataCodec::CreateBossCardMetadataEntry(card.get(), 100));
    }
    s.bossCardsJson = LeaderboardMetadataCodec::SerializeBossCardEntries(s.bossCards);
    s.equippedPets = std::vector<LeaderboardEquippedPetMetadata>{{0, "Fox", 10, 3, 2, "Epic"}, {1, "Hawk", 8, 2, 1, "Rare"}};
    s.equippedSpells = std::vector<LeaderboardEquippedSpellMetadata>{{0, "Meteor", 2, 5, "Epic"}};
    s.orbSlotCount = 3;
    s.orbSlotUnlockMask = 7;
    MyGame::PPAdapter::SetString("lb.lastBossCardMetadata_Normal", LeaderboardMetadataCodec::SerializeBossCardMetadataSnapshot(s));
    lb->HandleLeaderboardSaveSlotChanged(SaveSlot::Normal);
    const std::string first = lb->bossBuild().BuildScoreMetadataForWorld(40, lb->submitter().MetadataBuildNote());
    if (first.empty() || first.size() > 1024 || !LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(first)) {
        state.SkipWithError("no metadata within 1024 bytes");
        return;
    }
    state.SetLabel(lb->submitter().status().metadataBuild.substr(lb->submitter().status().metadataBuild.find("payload=")));
    const uint64_t before = vbench::AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(lb->bossBuild().BuildScoreMetadataForWorld(40, lb->submitter().MetadataBuildNote()));
    state.counters["allocs/build"] =
        static_cast<double>(vbench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScoreMetadataWithFallback)->Arg(1)->Arg(6)->Arg(12);

}  // namespace

// ---- the board panel ----
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/LeaderboardPanelBuilder.h"
#include "leaderboards/LeaderboardUI.h"

namespace {

// A page of 100 rows drawn: each row spawned, its name cut to its width and escaped, the
// list laid out, and one frame drawn headless.
void BM_DrawBoardPageOf100Rows(benchmark::State& state) {
    LeaderboardManagerBody* lb = FreshBoard();
    engine::Canvas* canvas = engine::UiFactory::CreateCanvas("Canvas");
    auto* holder = engine::GameObject::Create("RankPanel", &canvas->transform());
    auto* board = engine::GameObject::Create("LeaderboardPanel", &holder->transform());
    LeaderboardUI* ui = leaderboardpanel::Build(holder, board);
    lb->BindPanel(ui);
    std::vector<BoardEntry> page;
    for (int i = 0; i < 100; ++i) {
        BoardEntry e;
        e.playerId = "p" + std::to_string(i);
        e.playerName = i % 3 == 0 ? "WWWWWWWWWWWW" : i % 3 == 1 ? "<b>Ada</b>" : "Player_" + std::to_string(i);
        e.rank = i;
        e.score = 500 - i;
        page.push_back(std::move(e));
    }
    lb->boardPanel().DrawStandardPageForBenchmark(*lb, page, 0);
    if (lb->boardPanel().spawnedRows().size() != 100) {
        state.SkipWithError("not 100 rows");
        return;
    }
    const uint64_t before = vbench::AllocationCount();
    for (auto _ : state) {
        lb->boardPanel().DrawStandardPageForBenchmark(*lb, page, 0);
        engine::Engine::Step(1.0f / 60.0f);
    }
    state.counters["allocs/page"] =
        static_cast<double>(vbench::AllocationCount() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_DrawBoardPageOf100Rows)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- the build viewer ----

namespace {

// The card view (this file's Card() makes soul cards).
using CardView = class Card;

// A row's build opened over the board: the metadata parsed, three cards rebuilt and drawn
// with the game's card view, the orb, pet and spell slots made and the panel laid out. The
// panel's tree is kept between openings; only its contents are made again.
void BM_OpenBuildViewerWithThreeCards(benchmark::State& state) {
    LeaderboardManagerBody* lb = FreshBoard();
    engine::Canvas* canvas = engine::UiFactory::CreateCanvas("Canvas");
    auto* layer = engine::UiFactory::CreateNode("RankPanelLayer", &canvas->transform());
    layer->StretchToParent();
    auto* holder = engine::GameObject::Create("RankPanel", &layer->transform());
    auto* board = engine::GameObject::Create("LeaderboardPanel", &holder->transform());
    LeaderboardUI* ui = leaderboardpanel::Build(holder, board);
    lb->BindPanel(ui);
    LeaderboardBuildViewer* viewer = lb->buildViewer();
    viewer->rankPanel = holder;
    engine::GameObject* templ = CardView::CreateTemplate("FlaskManagerEquippeCardPreview", nullptr);
    viewer->RegisterCardTemplate("FlaskManagerEquippeCardPreview", templ);
    const nlohmann::json build = {
        {"cmv", 1},
        {"bw", 25},
        {"bc", nlohmann::json::array({{{"type", "Bow"}, {"rarity", "Legendary"}, {"level", 3}, {"attack", 120}, {"critChance", 0.05}},
                                      {{"type", "Armor"}, {"rarity", "Epic"}, {"level", 2}, {"flatHP", "2500"}},
                                      {{"type", "Spell"}, {"rarity", "Rare"}, {"spellDamageGlobal", 12}}})},
        {"lo", "0,7,12;1,3,4"},
        {"ep", "0,Fox,3,2,1,R;1,Owl,1,1,0,C"},
        {"es", "0,Meteor,2,E;1,Lightning,1,R"},
        {"osc", 3}, {"ssc", 6}, {"ssm", 15}, {"psc", 3},
    };
    const std::string metadata = build.dump();
    BoardEntry entry;
    entry.playerId = "p1";
    entry.playerName = "Ada";
    entry.metadata = metadata;
    lb->boardPanel().DrawStandardPageForBenchmark(*lb, {entry}, 0);
    auto* row = lb->boardPanel().spawnedRows().empty() ? nullptr : lb->boardPanel().spawnedRows()[0]->GetComponent<LeaderboardRowUI>();
    if (!row) {
        state.SkipWithError("no row");
        return;
    }
    viewer->ShowLeaderboardCardDetailPanel(row, entry.playerName, 1, metadata);
    if (!viewer->IsOpen() || viewer->cardsRow()->GetComponentsInChildren<CardView>().size() != 3 ||
        viewer->spellsRow()->transform().childCount() != 6) {
        state.SkipWithError("the viewer does not show three cards and six spell slots");
        return;
    }
    const uint64_t before = vbench::AllocationCount();
    for (auto _ : state) {
        viewer->ShowLeaderboardCardDetailPanel(row, entry.playerName, 1, metadata);
        engine::Engine::Step(1.0f / 60.0f);
    }
    state.counters["allocs/open"] =
        static_cast<double>(vbench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenBuildViewerWithThreeCards)->Unit(benchmark::kMillisecond);

}  // namespace
