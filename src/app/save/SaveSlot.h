#pragma once
// The two save slots: the normal run and the eternal-wave run.
#include <string_view>

enum class SaveSlot { Normal = 0, Eternal = 1 };

// "Normal" / "Eternal": the enumeration's own names (they seed hashed key names).
constexpr std::string_view SaveSlotName(SaveSlot slot) { return slot == SaveSlot::Eternal ? "Eternal" : "Normal"; }
// "normal" / "eternal": the form used inside stored key names.
constexpr std::string_view SaveSlotLowerName(SaveSlot slot) { return slot == SaveSlot::Eternal ? "eternal" : "normal"; }
// "save_" / "save_eternal_": what the save store puts before a slot key's name (the one
// place that spells it; PPAdapter::NormalizeKey gives a key's whole stored name).
constexpr std::string_view SaveSlotKeyPrefix(SaveSlot slot) {
    return slot == SaveSlot::Eternal ? "save_eternal_" : "save_";
}
