#pragma once
// One change of the game's state that touches several keys (a purchase, a draw, a summon,
// a claim, a slot switch): what is written while it is open is committed together, once,
// after its last key, whatever the code inside asks for (PPAdapter::Save, CommitStore);
// a kill leaves the change whole or absent.
//
//   MyGame::SaveChange change;        // before the first key
//   ...writes, deletes, saves...
//   // the commit comes when the outermost change closes
//
// A change can be moved into a routine that finishes it over a few frames (a draw's
// reveal); nothing is committed meanwhile, so such a change stays short.
#include <optional>
#include <utility>

namespace engine {
class PrefStore;
}

namespace MyGame {

class SaveChange {
public:
    SaveChange();
    SaveChange(SaveChange&& other) noexcept;
    SaveChange& operator=(SaveChange&& other) noexcept;
    SaveChange(const SaveChange&) = delete;
    SaveChange& operator=(const SaveChange&) = delete;
    ~SaveChange();
    // Closes the change now (the destructor then does nothing).
    void End();
    // Whether a change is open on the store: what is read now may be half of it (a cloud
    // snapshot taken meanwhile would carry the half).
    static bool AnyOpen();

private:
    engine::PrefStore* store_;
    unsigned long long storeStamp_;
};

// A change kept by a component until a later frame: a copy of the component (a clone of a
// template) does not take it.
class HeldSaveChange {
public:
    HeldSaveChange() = default;
    HeldSaveChange(const HeldSaveChange&) {}
    HeldSaveChange& operator=(const HeldSaveChange&) { return *this; }
    void Hold(SaveChange change) { change_.emplace(std::move(change)); }
    void Release() { change_.reset(); }
    bool Holding() const { return change_.has_value(); }

private:
    std::optional<SaveChange> change_;
};

}  // namespace MyGame
