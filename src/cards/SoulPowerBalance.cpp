/*
 * Keeps the label texts in step with the stored total and raises the change event last, after both
 * labels are written.
 */
#include "cards/SoulPowerBalance.h"

#include <string>

#include "app/format/NumberFormatter.h"
#include "engine/ui/Label.h"

void SoulPowerBalance::SetLabels(engine::Label* total, engine::Label* currency) {
    totalLabel_ = total;
    currencyLabel_ = currency;
}

void SoulPowerBalance::Show(const engine::BigDouble& total) {
    Set(total);
    // Formatting is skipped when no label is set.
    if (totalLabel_ || currencyLabel_) {
        const std::string text = NumberFormatter::FormatCurrency(total);
        if (totalLabel_) totalLabel_->SetText(text);
        if (currencyLabel_) currencyLabel_->SetText(text);
    }
    RaiseChanged();
}
