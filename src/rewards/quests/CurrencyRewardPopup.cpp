/*
 * Fills a pooled popup with the amount and icon of one quest reward: Configure sets both for a new
 * payout, and the despawn call blanks the text so the next use does not start with the old amount.
 */
#include "rewards/quests/CurrencyRewardPopup.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

std::string CurrencyRewardPopup::BuildAmountText(int amount, QuestRewardType type) {
    int shown = std::max(0, amount);
    // The singular goes by the raw amount: 1 gives "+1 Ticket", while -1 is clamped and reads "+0
    // Tickets".
    if (type == QuestRewardType::SpinTicket) return fmt::format("+{} {}", shown, amount == 1 ? "Ticket" : "Tickets");
    return fmt::format("+{}", shown);
}

void CurrencyRewardPopup::Configure(QuestRewardType type, int amount) {
    currentType = type;
    if (amountLabel) amountLabel->SetText(BuildAmountText(amount, type));
    if (!icon) return;
    const std::string& sprite = type == QuestRewardType::SpinTicket ? ticketSprite : soulShardSprite;
    if (!sprite.empty()) icon->spriteName = sprite;
    icon->SetEnabled(!icon->spriteName.empty());
}

void CurrencyRewardPopup::OnDespawnedToPool() {
    if (amountLabel) amountLabel->SetText({});
}

void CurrencyRewardPopup::OnCloned(const engine::CloneMap& map) {
    amountLabel = map.Map(amountLabel);
    icon = map.Map(icon);
}
