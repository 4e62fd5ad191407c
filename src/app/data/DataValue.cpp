/*
 * Describes a JSON value by type and text, for refusal warnings.
 */
#include "app/data/DataValue.h"

namespace MyGame {

std::string DataValue::Kind(const nlohmann::json& node) {
    std::string text = node.dump();
    // 37 characters plus three dots make 40.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return std::string(node.type_name()) + " " + text;
}

}  // namespace MyGame
