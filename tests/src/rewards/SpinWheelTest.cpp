/*
 * Checks the spin wheel on its own, with its parts built by hand: how a slot is drawn by weight,
 * where the wheel stops, what is paid, and what the labels, buttons and tick sounds do. Make
 * builds a wheel around the slots a test passes in, and Script replaces the global random source
 * so that a spin's draws are known ahead. A spin takes its ticket on the press, turns over many
 * frames and pays at the end. Tickets and the unlock live in the prefs, so they can be changed
 * while no wheel exists and are read by the next one made.
 */
#include "rewards/wheel/DailySpinWheel.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

using Type = DailySpinWheel::RewardType;
using Slot = DailySpinWheel::RewardSlot;
using MyGame::PPAdapter;

// The id is the same for every slot unless one is given, so a test that must tell slots apart by
// lastRewardId has to pass its own.
Slot MakeSlot(Type type, int amount, float weight, std::string id = "reward") {
    Slot s;
    s.id = std::move(id);
    s.rewardType = type;
    s.rewardAmount = amount;
    s.weight = weight;
    return s;
}

class Wheel : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        book = MakeBook();
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        EconomyTest::TearDown();
    }
    // The object stays inactive until its slots, graphic and buttons are set, because switching it
    // on starts the component, which uses them and loads the saved state. Tests therefore read
    // that state right after Make, without running a frame. The open button has no parent, so
    // hiding the panel does not hide it.
    DailySpinWheel* Make(std::vector<Slot> slots) {
        auto* go = engine::GameObject::Create("DailySpinWheel");
        go->SetActive(false);
        auto* w = go->AddComponent<DailySpinWheel>();
        w->rewardSlots = std::move(slots);
        w->wheelGraphic = engine::UiFactory::CreateNode("Wheel", &go->transform());
        w->panelRoot = engine::GameObject::Create("Panel");
        w->spinButton = engine::UiFactory::CreateButton("SpinButton", &w->panelRoot->transform(), "Spin");
        w->openPanelButton = engine::UiFactory::CreateButton("OpenButton", nullptr, "");
        go->SetActive(true);
        return w;
    }
    // The scripted values are handed out in the order the code asks for them, so a test has to
    // queue them in the order a spin draws.
    std::shared_ptr<engine::ScriptedRandom> Script() {
        auto r = std::make_shared<engine::ScriptedRandom>();
        engine::Random::SetSource(r);
        return r;
    }
    // Stops after 1000 frames at the latest, so a spin that hangs fails the checks that follow
    // instead of blocking the run.
    void SpinToEnd(DailySpinWheel* w) {
        for (int i = 0; i < 1000 && w->isSpinning; ++i) Frame();
    }
    CurrencyManager* book = nullptr;
};

// The weights 1, 0 and 3 add up to 4, so slot 0 covers r up to 1 and slot 2 the rest up to 4. The
// value 0.2501 gives r = 1.0004, just past the boundary, and passes over the slot without weight.
TEST_F(Wheel, WeightsPickBySliceAndAWeightlessSlotIsNeverChosen) {
    DailySpinWheel* w = Make({MakeSlot(Type::SoulShards, 1, 1), MakeSlot(Type::SoulShards, 2, 0),
                              MakeSlot(Type::SoulShards, 3, 3)});
    auto script = Script();
    script->Values({0.0f, 0.25f, 0.2501f, 1.0f});  // r = 4 x value
    EXPECT_EQ(w->GetRandomRewardIndex(), 0);
    EXPECT_EQ(w->GetRandomRewardIndex(), 0);  // on the boundary: the earlier slot
    EXPECT_EQ(w->GetRandomRewardIndex(), 2);
    EXPECT_EQ(w->GetRandomRewardIndex(), 2);

    // A fixed seed repeats the same 4000 draws in each run, so the tolerance of 0.03 around 3 / 4
    // cannot fail by chance now and then.
    engine::Random::SetSource(std::make_shared<engine::SeededRandom>(7));
    int counts[3] = {};
    for (int i = 0; i < 4000; ++i) ++counts[w->GetRandomRewardIndex()];
    EXPECT_EQ(counts[1], 0);
    EXPECT_NEAR(counts[2] / 4000.0, 0.75, 0.03);

    // With no positive weight there is nothing to draw from and the index is -1, which callers
    // must check before using it.
    w->rewardSlots = {MakeSlot(Type::SoulShards, 1, 0), MakeSlot(Type::SoulShards, 1, -2)};
    EXPECT_EQ(w->GetRandomRewardIndex(), -1);
}

TEST_F(Wheel, ASpinLandsOnItsSlotsCentreAfterWholeTurnsAndPaysIt) {
    std::vector<Slot> slots;
    for (int i = 0; i < 8; ++i) slots.push_back(MakeSlot(Type::SoulShards, 10 * (i + 1), 1));
    DailySpinWheel* w = Make(slots);
    // Switches off the extra movement at the stop, so the final angle can be worked out exactly.
    w->surpriseDegrees = 0;
    DailySpinWheel::AddTicketsStatic(1);
    auto script = Script();
    // curve choice, the slot (r = 2.5 of 8: slot 2), the jitter's middle
    script->Values({0.9f, 2.5f / 8, 0.5f}).Ints({3});
    const int before = book->soulShards;
    w->RequestSpin();
    // The ticket is gone as soon as the spin is requested, before the wheel has moved.
    EXPECT_EQ(w->TicketBalance(), 0);
    SpinToEnd(w);
    // Eight slots are 45 degrees wide, so the centre of slot 2 is at 2.5 x 45 = 112.5, and three
    // whole turns add 1080. The angle is kept as a running total and not wrapped to one turn.
    EXPECT_FLOAT_EQ(w->WheelAngle(), 1192.5f);
    EXPECT_FLOAT_EQ(w->wheelGraphic->transform().localRotationZ(), 1192.5f);
    // Slot 2 is the third, and its amount is 10 x 3 = 30.
    EXPECT_EQ(book->soulShards, before + 30);
    EXPECT_EQ(w->lastRewardId, "reward");
    EXPECT_EQ(PPAdapter::GetString("DailySpin.LastRewardSummary"), "<sprite name=\"SoulShardCurrency\"/> +30");
}

TEST_F(Wheel, ASecondPressFinishesTheSpinAtOnceWithoutASecondTicket) {
    // Both slots pay 25, so the expected balance holds whichever one is drawn.
    DailySpinWheel* w = Make({MakeSlot(Type::SoulShards, 25, 1), MakeSlot(Type::SoulShards, 25, 1)});
    DailySpinWheel::AddTicketsStatic(2);
    const int before = book->soulShards;
    w->RequestSpin();
    Frames(10);
    ASSERT_TRUE(w->isSpinning);
    w->RequestSpin();
    Frame();
    EXPECT_FALSE(w->isSpinning);
    EXPECT_EQ(w->TicketBalance(), 1);
    EXPECT_EQ(book->soulShards, before + 25);
    // More frames after the early finish give the cut-off spin time to pay again if it were still
    // running.
    Frames(5);
    EXPECT_EQ(book->soulShards, before + 25);  // paid once
}

// Both weights are 0, so the draw gives no slot. The ticket already taken is returned and the spin
// ends before the wheel turns.
TEST_F(Wheel, NothingToWinGivesTheTicketBackAndLeavesTheWheelStill) {
    DailySpinWheel* w = Make({MakeSlot(Type::SoulShards, 25, 0), MakeSlot(Type::SpinTickets, 1, 0)});
    DailySpinWheel::AddTicketsStatic(1);
    w->RequestSpin();
    Frames(3);
    EXPECT_FALSE(w->isSpinning);
    EXPECT_EQ(w->TicketBalance(), 1);
    EXPECT_EQ(w->WheelAngle(), 0);
}

// Minutes split into hours from 60 up, and a part that is zero is left out: 90 reads "1h 30min",
// 120 just "2h". Shards get a thousands separator in their label, while the ticket summary prints
// 1200 without one and leaves the word to the icon.
TEST_F(Wheel, SlotTextsReadAsTheWheelShowsThem) {
    struct Case {
        Slot slot;
        const char* label;
    } cases[] = {{MakeSlot(Type::GoldMinutes, 0, 1), "0min"},    {MakeSlot(Type::GoldMinutes, 45, 1), "45min"},
                 {MakeSlot(Type::GoldMinutes, 90, 1), "1h 30min"}, {MakeSlot(Type::GoldMinutes, 120, 1), "2h"},
                 {MakeSlot(Type::SpinTickets, 1, 1), "1 Ticket"},  {MakeSlot(Type::SpinTickets, 2, 1), "2 Tickets"},
                 {MakeSlot(Type::SoulShards, 1500, 1), "x1,500"}};
    for (const Case& c : cases) EXPECT_EQ(c.slot.GetDisplayLabel(), c.label);
    EXPECT_EQ(MakeSlot(Type::GoldMinutes, 90, 1).GetSummary(), "<sprite name=\"goldcoin_0\"/> +1h 30min");
    EXPECT_EQ(MakeSlot(Type::SpinTickets, 1200, 1).GetSummary(), "<sprite name=\"TicketSymbol\"/> +1200");
}

TEST_F(Wheel, EverySixthTickIsLouderAndLower) {
    engine::GameObject::Create("Sound")->AddComponent<DualVolumeControl>();
    DailySpinWheel* w = Make({MakeSlot(Type::SoulShards, 1, 1)});
    w->pointer = engine::UiFactory::CreateNode("Pointer", nullptr);
    // Without the random part the pitch is exactly the base value, so it can be compared directly.
    w->bounceRandomPitchJitter = 0;
    float deflection = 0, velocity = 0, peg = 0;
    for (int tick = 1; tick <= 12; ++tick) {
        peg = 40;  // the peg wrapped since the last frame
        // The peg's position drops from 40 to 5 within a segment of 45 degrees, which reads as one
        // peg having passed and gives one tick. The earlier position is set anew in each round so
        // that every call ticks.
        w->UpdatePointerSpring(1 / 60.0f, 45, 5, deflection, velocity, peg, 0);
        const bool accent = tick % 6 == 0;
        // Ticks 6 and 12 are the accented ones, at 0.85 x 1.25 = 1.0625 in volume and 0.95 in
        // pitch.
        EXPECT_FLOAT_EQ(w->lastTickVolume, accent ? 0.85f * 1.25f : 0.85f) << tick;
        EXPECT_FLOAT_EQ(w->lastTickPitch, accent ? 0.95f : 1.0f) << tick;
    }
    EXPECT_EQ(w->bounceCount, 12);
}

TEST_F(Wheel, TicketsAndTheOpenButtonReachTheStoreWithoutAWheel) {
    // A first start with no wheel keys stays locked; tickets without the key unlock it.
    DailySpinWheel* w = Make({MakeSlot(Type::SoulShards, 1, 1)});
    EXPECT_FALSE(w->isOpenPanelUnlocked);
    // The wheel is removed first, so that the static call below has only the store to work on.
    engine::Destroy(w->gameObject());
    Frame();
    PPAdapter::SetInt("DailySpin.TicketBalance", -3);
    DailySpinWheel::AddTicketsStatic(2);
    // A negative balance counts as none: -3 and 2 give 2, not -1.
    EXPECT_EQ(PPAdapter::GetInt("DailySpin.TicketBalance"), 2);
    w = Make({MakeSlot(Type::SoulShards, 1, 1)});
    EXPECT_TRUE(w->isOpenPanelUnlocked);
    EXPECT_TRUE(w->openPanelButton->gameObject()->activeSelf());

    w->lastRewardId = "SoulShards_1";
    w->spinsUsedToday = 4;
    // The two fields were set directly, so they reach the store only through this call; the wheel
    // made after the restart can know them from nowhere else.
    w->SaveState();
    Restart();
    book = MakeBook();
    w = Make({MakeSlot(Type::SoulShards, 1, 1)});
    EXPECT_EQ(w->TicketBalance(), 2);
    EXPECT_EQ(w->lastRewardId, "SoulShards_1");
    EXPECT_EQ(w->spinsUsedToday, 4);
    EXPECT_TRUE(w->isOpenPanelUnlocked);
}

TEST_F(Wheel, TheTicketLineFollowsTheBalanceAndTheSpinButtonSaysWhatAPressDoes) {
    // The unlock is stored before the wheel is made, so the wheel finds it when it starts.
    DailySpinWheel::UnlockOpenPanelFromQuestStatic();
    DailySpinWheel* w = Make({MakeSlot(Type::SoulShards, 25, 1)});
    w->spinsRemainingLabel = engine::UiFactory::CreateLabel("Tickets", &w->panelRoot->transform(), "");
    w->ShowPanel(true);
    auto* spinText = w->spinButton->gameObject()->GetComponentInChildren<engine::Label>(true);
    ASSERT_NE(spinText, nullptr);
    EXPECT_EQ(w->spinsRemainingLabel->text(), "Tickets: <sprite name=\"TicketSymbol\"/> 0");
    DailySpinWheel::AddTicketsStatic(2);
    // The line follows at once, with no frame in between.
    EXPECT_EQ(w->spinsRemainingLabel->text(), "Tickets: <sprite name=\"TicketSymbol\"/> 2");
    w->RequestSpin();
    Frame();
    EXPECT_EQ(w->spinsRemainingLabel->text(), "Tickets: <sprite name=\"TicketSymbol\"/> 1");
    // While the wheel turns, a press finishes the spin instead of starting one, and the button's
    // text says so until the spin is over.
    EXPECT_EQ(spinText->text(), "Quick Spin");
    SpinToEnd(w);
    Frame();
    EXPECT_EQ(spinText->text(), "Spin");
    EXPECT_EQ(w->spinsRemainingLabel->text(), "Tickets: <sprite name=\"TicketSymbol\"/> 1");
}

TEST_F(Wheel, WithoutATicketOrInTheEternalSlotNothingShows) {
    DailySpinWheel::UnlockOpenPanelFromQuestStatic();
    DailySpinWheel* w = Make({MakeSlot(Type::SoulShards, 1, 1)});
    w->ShowPanel(true);
    // The unlock alone is not enough: with a balance of 0 both buttons stay hidden, even with the
    // panel shown.
    EXPECT_FALSE(w->openPanelButton->gameObject()->activeSelf());
    EXPECT_FALSE(w->spinButton->gameObject()->activeSelf());
    DailySpinWheel::AddTicketsStatic(1);
    Frame();
    EXPECT_TRUE(w->openPanelButton->gameObject()->activeSelf());
    EXPECT_TRUE(w->spinButton->gameObject()->activeSelf());

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // Tickets are added after the change of slot too, so the buttons are tested against the slot
    // and not just an empty balance.
    DailySpinWheel::AddTicketsStatic(5);
    Frame();
    EXPECT_FALSE(w->openPanelButton->gameObject()->activeSelf());
    EXPECT_FALSE(w->panelRoot->activeSelf());
    // The panel was closed by the change of slot, and asking for it directly does not open it
    // either.
    w->TogglePanel();
    EXPECT_FALSE(w->panelRoot->activeSelf());
}

}  // namespace
