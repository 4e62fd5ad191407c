/*
 * Holds the small state steps of an open draw, apart from the dealing itself. Begin numbers a draw
 * so that a routine can later compare its own number, and the Take functions hand a value over
 * once and clear it. The souls note lives in the save store, not in a member, so it outlasts this
 * object.
 */
#include "flask/FlaskOpenDraw.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "cards/Card.h"
#include "engine/ui/RectTransform.h"
#include "flask/FlaskSaveKeys.h"

int FlaskOpenDraw::Begin() {
    dealing_ = true;
    return ++generation_;
}

bool FlaskOpenDraw::ReleaseForMoth() {
    if (mothHoldDepth_ <= 0) return false;
    --mothHoldDepth_;
    return true;
}

bool FlaskOpenDraw::TakeTapStarted() {
    if (!tapStarted_) return false;
    tapStarted_ = false;
    return true;
}

void FlaskOpenDraw::AddCard(Card* card) { cards_.emplace_back(card); }
void FlaskOpenDraw::EraseCard(size_t index) { cards_.erase(cards_.begin() + static_cast<std::ptrdiff_t>(index)); }
void FlaskOpenDraw::ClearCards() { cards_.clear(); }

void FlaskOpenDraw::SetKeepTarget(engine::RectTransform* target) { keepTarget_ = target; }

engine::RectTransform* FlaskOpenDraw::TakeKeepTarget() {
    engine::RectTransform* target = keepTarget_.get();
    keepTarget_ = nullptr;
    return target;
}

void FlaskOpenDraw::ClearKeepTarget() { keepTarget_ = nullptr; }

void FlaskOpenDraw::NoteOwedSouls(int charge) {
    // A negative note counts as 0: with 5 noted a charge of 3 stores 8, with -2 it stores 3.
    // Unlike DropOwed this does not save, so the write belongs to the caller's commit.
    FlaskSaveKeys::OpenDrawSouls.Set(std::max(0, FlaskSaveKeys::OpenDrawSouls.Get()) + charge);
}

void FlaskOpenDraw::Settle() {
    if (!FlaskSaveKeys::OpenDrawSouls.Has()) return;
    DropOwed();
}

bool FlaskOpenDraw::Owed(int& souls) {
    if (!FlaskSaveKeys::OpenDrawSouls.Has()) return false;
    souls = FlaskSaveKeys::OpenDrawSouls.Get();
    return true;
}

void FlaskOpenDraw::DropOwed() {
    FlaskSaveKeys::OpenDrawSouls.Delete();
    MyGame::PPAdapter::Save();
}
