#pragma once
// Spin tickets and the wheel's open button, kept in the current slot's store so quest
// rewards reach them whether or not a wheel is on screen.
#include <string_view>

#include "economy/EconomySaveKeys.h"

class DailySpinWheel {
public:
    static constexpr std::string_view TicketBalanceKey = EconomySaveKeys::SpinTicketBalance;
    static constexpr std::string_view OpenPanelUnlockedKey = EconomySaveKeys::SpinOpenPanelUnlocked;

    // Adds tickets (nothing for 0 or less); a damaged negative balance counts as none.
    static void AddTicketsStatic(int amount);
    // Unlocks the wheel's open button for good.
    static void UnlockOpenPanelFromQuestStatic();
};
