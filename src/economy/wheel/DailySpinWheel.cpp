/*
 * Reads, changes and saves the two wheel values directly in the store, without needing a wheel
 * object.
 */
#include "economy/wheel/DailySpinWheel.h"

#include <algorithm>

#include "app/save/PPAdapter.h"

using MyGame::PPAdapter;

void DailySpinWheel::AddTicketsStatic(int amount) {
    if (amount <= 0) return;
    int stored = PPAdapter::GetInt(TicketBalanceKey, 0);
    // A stored -3 plus 5 tickets gives 5, not 2.
    int balance = stored < 0 ? amount : stored + amount;
    PPAdapter::SetInt(TicketBalanceKey, std::max(0, balance));
    PPAdapter::Save();
}

void DailySpinWheel::UnlockOpenPanelFromQuestStatic() {
    if (PPAdapter::GetInt(OpenPanelUnlockedKey, 0) == 1) return;
    PPAdapter::SetInt(OpenPanelUnlockedKey, 1);
    PPAdapter::Save();
}
