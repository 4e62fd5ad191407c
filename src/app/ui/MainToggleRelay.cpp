/*
 * Passes pointer presses and clicks on to the bar with this toggle's index, if the bar still
 * exists.
 */
#include "app/ui/MainToggleRelay.h"

#include "app/ui/ButtonHighlightManager.h"

void MainToggleRelay::OnPointerDown(engine::PointerEventData&) {
    if (auto* b = bar.get()) b->NotePointerDown(index);
}

void MainToggleRelay::OnPointerClick(engine::PointerEventData&) {
    if (auto* b = bar.get()) b->NotePointerClick(index);
}
