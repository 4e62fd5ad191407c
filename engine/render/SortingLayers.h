#pragma once
// Named sorting layers, drawn in the order they were defined. The game
// defines its list at start-up; until then there is only "Default".
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    // Replaces the list; "Default" is added first when missing.
    static void Define(std::vector<std::string> namesInDrawOrder);
    static const std::vector<std::string>& Names();
    static bool Exists(std::string_view name);
    // Draw rank of a layer; an unknown name ranks as "Default" (warned once).
    static int Value(std::string_view name);
    static void Reset();
};

}  // namespace engine
