#pragma once
// One JSON value read as a designer's field: the kind rules DataFile applies.
//
// A whole-number field takes only a whole number inside its type (no 2.5, no
// 1e12 for an int); a float field only a finite number inside its type; text
// and true/false only their own JSON kinds. A refusal says why, for the warning.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/math/Mathf.h"

namespace MyGame {

class DataValue {
public:
    template <class T>
    static constexpr bool IsNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

    // Reads node into out; false with the reason in why when it is not a usable T.
    template <class T>
    static bool Convert(const nlohmann::json& node, T& out, std::string& why) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!node.is_boolean()) return Wrong("true or false", node, why);
            out = node.get<bool>();
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            if (!node.is_number()) return Wrong("a number", node, why);
            std::optional<T> v;
            using L = std::numeric_limits<T>;
            if (node.is_number_unsigned()) {
                auto u = node.get<uint64_t>();
                if (u <= static_cast<uint64_t>(L::max())) v = static_cast<T>(u);
            } else if (node.is_number_integer()) {
                auto i = node.get<int64_t>();
                if (std::cmp_greater_equal(i, L::min()) && std::cmp_less_equal(i, L::max())) v = static_cast<T>(i);
            } else {
                v = engine::Mathf::ExactCast<T>(node.get<double>());
            }
            if (!v) {
                why = "expected a whole number from " + std::to_string(L::min()) + " to " + std::to_string(L::max()) +
                      ", found " + node.dump();
                return false;
            }
            out = *v;
            return true;
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!node.is_number()) return Wrong("a number", node, why);
            double d = node.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
                why = "number out of range: " + node.dump();
                return false;
            }
            out = static_cast<T>(d);
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!node.is_string()) return Wrong("text", node, why);
            out = node.get<std::string>();
            return true;
        } else {
            try {
                out = node.get<T>();
                return true;
            } catch (const std::exception& e) {
                why = std::string("wrong type (") + e.what() + ")";
                return false;
            }
        }
    }

    // "<type> <value>" for a warning, the value cut to 40 characters.
    static std::string Kind(const nlohmann::json& node);

private:
    static bool Wrong(const char* expected, const nlohmann::json& node, std::string& why) {
        why = std::string("expected ") + expected + ", found " + Kind(node);
        return false;
    }
};

}  // namespace MyGame
