#include "economy/LootBox.h"

// Opening only marks the chest here; what a chest pays comes with the chest rewards.
void LootBox::CollectBox() { opened = true; }
