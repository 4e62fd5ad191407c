/*
 * Opens a change on the default store and closes it once, with a non-null store_ marking the
 * object that still owes the close. Moving hands that duty over and leaves the source empty.
 */
#include "app/save/SaveChange.h"

#include "engine/data/PrefStore.h"

namespace MyGame {

SaveChange::SaveChange() : store_(&engine::PrefStore::Default()), storeStamp_(engine::PrefStore::DefaultGeneration()) {
    store_->BeginChange();
}

SaveChange::SaveChange(SaveChange&& other) noexcept : store_(other.store_), storeStamp_(other.storeStamp_) {
    other.store_ = nullptr;
}

SaveChange& SaveChange::operator=(SaveChange&& other) noexcept {
    if (this != &other) {
        // Closes the change held here first; overwriting store_ would leave its BeginChange
        // without an EndChange.
        End();
        store_ = other.store_;
        storeStamp_ = other.storeStamp_;
        other.store_ = nullptr;
    }
    return *this;
}

SaveChange::~SaveChange() { End(); }

void SaveChange::End() {
    engine::PrefStore* store = store_;
    // Cleared before the close, so a second End or the destructor finds nothing to do.
    store_ = nullptr;
    // A store replaced meanwhile (tests swap it) took its open change with it.
    if (store && storeStamp_ == engine::PrefStore::DefaultGeneration()) store->EndChange();
}

bool SaveChange::AnyOpen() { return engine::PrefStore::Default().InChange(); }

}  // namespace MyGame
