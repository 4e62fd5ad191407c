#pragma once
// Whether some widgets were shown before a view hid them: remembered at the first hide,
// given back once when the view goes. The armory keeps one for the equipped row under the
// card preview and one for the buttons the compare view covers; included only by the soul
// cards' own sources (and their tests).
//
//   shown.Remember({row->activeSelf()});            // again while hidden: kept as first seen
//   if (auto was = shown.Take()) row->SetActive((*was)[0]);
#include <array>
#include <cstddef>
#include <optional>

template <std::size_t N>
class RememberedVisibility {
public:
    using Shown = std::array<bool, N>;

    // Kept unless something is remembered already.
    void Remember(const Shown& shown) {
        if (stored_) return;
        shown_ = shown;
        stored_ = true;
    }
    // What was remembered, once; none when nothing was.
    std::optional<Shown> Take() {
        if (!stored_) return std::nullopt;
        stored_ = false;
        return shown_;
    }
    bool Stored() const { return stored_; }

private:
    Shown shown_{};
    bool stored_ = false;
};
