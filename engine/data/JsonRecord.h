#pragma once
// Declarative JSON for plain record structs, on nlohmann's order-keeping ordered_json.
//
//   struct Bow { std::string id; int level = 1; float damage = 2.5f; };
//   VELLISK_RECORD(Bow, id, level, damage)        // at namespace scope, fields in declaration order
//
//   std::string text = engine::json::ToText(bow);                          // {"id":"x","level":1,"damage":2.5}
//   auto read = engine::json::FromText<Bow>(text);  if (!read) log(read.error);
//
// Writing puts every listed field, in the listed order. Enums are written as ints,
// nested records as objects, vectors as arrays, floats with their shortest float digits
// (0.1f is written 0.1), BigDouble as {"mantissa","exponent"}.
// Reading starts from a default-constructed record: a missing or null field keeps its
// default, unknown fields are skipped. Invalid JSON, a wrong type or an out-of-range
// number is reported in the result (naming the field, e.g. "bows[2].level"), never thrown
// at the caller. Up to 63 fields per record.
#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::json {

using Json = nlohmann::ordered_json;

enum class Layout { Compact, Indented };

// What went wrong reading a record; Path() names the field ("bows[2].level").
class ReadError : public std::runtime_error {
public:
    ReadError(std::string path, std::string reason)
        : std::runtime_error(path.empty() ? reason : "field '" + path + "': " + reason),
          path_(std::move(path)),
          reason_(std::move(reason)) {}
    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

namespace detail {

template <typename T>
void Write(Json& j, const T& value);
void Write(Json& j, float value);
template <typename T>
void Write(Json& j, const std::vector<T>& values);

template <typename T>
void Read(const Json& j, T& out);
template <std::integral T>
    requires(!std::same_as<T, bool>)
void Read(const Json& j, T& out);
template <std::floating_point T>
void Read(const Json& j, T& out);
template <typename T>
    requires std::is_enum_v<T>
void Read(const Json& j, T& out);
template <typename T>
void Read(const Json& j, std::vector<T>& out);

inline std::string JoinPath(const std::string& outer, const std::string& inner) {
    if (inner.empty()) return outer;
    if (inner.front() == '[') return outer + inner;
    return outer + "." + inner;
}

// A float's shortest digits as the double nlohmann will print (0.1f -> 0.1, not 0.10000000149).
inline double FloatAsDouble(float value) {
    if (!std::isfinite(value)) return value;
    std::array<char, 32> buf;
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    double d = value;
    std::from_chars(buf.data(), r.ptr, d);
    return d;
}

template <typename T>
void Write(Json& j, const T& value) {
    j = value;
}

inline void Write(Json& j, float value) { j = FloatAsDouble(value); }

template <typename T>
void Write(Json& j, const std::vector<T>& values) {
    j = Json::array();
    for (const auto& v : values) {
        Json item;
        Write(item, v);
        j.push_back(std::move(item));
    }
}

template <typename T>
void Read(const Json& j, T& out) {
    j.get_to(out);
}

template <std::integral T>
    requires(!std::same_as<T, bool>)
void Read(const Json& j, T& out) {
    using Limits = std::numeric_limits<T>;
    if (j.is_number_unsigned()) {
        const auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(Limits::max())) throw ReadError("", "number out of range");
        out = static_cast<T>(v);
    } else if (j.is_number_integer()) {
        const auto v = j.get<int64_t>();
        if (v < static_cast<int64_t>(Limits::min()) ||
            (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(Limits::max()))) {
            throw ReadError("", "number out of range");
        }
        out = static_cast<T>(v);
    } else if (j.is_number_float()) {
        const double v = j.get<double>();
        const double upper = std::ldexp(1.0, Limits::digits);  // exclusive
        const double lower = Limits::is_signed ? -upper : 0.0;
        if (std::trunc(v) != v) throw ReadError("", "expected a whole number");
        if (!(v >= lower && v < upper)) throw ReadError("", "number out of range");
        out = static_cast<T>(v);
    } else {
        throw ReadError("", std::string("expected a number, got ") + j.type_name());
    }
}

template <std::floating_point T>
void Read(const Json& j, T& out) {
    if (!j.is_number()) throw ReadError("", std::string("expected a number, got ") + j.type_name());
    const double v = j.get<double>();
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) throw ReadError("", "number out of range");
    out = static_cast<T>(v);
}

template <typename T>
    requires std::is_enum_v<T>
void Read(const Json& j, T& out) {
    std::underlying_type_t<T> raw{};
    Read(j, raw);
    out = static_cast<T>(raw);
}

template <typename T>
void Read(const Json& j, std::vector<T>& out) {
    if (!j.is_array()) throw ReadError("", std::string("expected an array, got ") + j.type_name());
    std::vector<T> result;
    result.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        std::string index(1, '[');
        index.append(std::to_string(i)).push_back(']');
        T item{};
        try {
            Read(j[i], item);
        } catch (const ReadError& e) {
            throw ReadError(JoinPath(index, e.Path()), e.Reason());
        } catch (const std::exception& e) {
            throw ReadError(index, e.what());
        }
        result.push_back(std::move(item));
    }
    out = std::move(result);
}

inline void ExpectObject(const Json& j) {
    if (!j.is_object()) throw ReadError("", std::string("expected an object, got ") + j.type_name());
}

template <typename T>
void ReadField(const Json& j, const char* name, T& field) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    try {
        Read(*it, field);
    } catch (const ReadError& e) {
        throw ReadError(JoinPath(name, e.Path()), e.Reason());
    } catch (const std::exception& e) {
        throw ReadError(name, e.what());
    }
}

}  // namespace detail

template <typename T>
Json ToJson(const T& record) {
    Json j;
    detail::Write(j, record);
    return j;
}

// Compact: no white space. Indented: four spaces per level. Invalid UTF-8 in a string is
// written as U+FFFD rather than failing.
template <typename T>
std::string ToText(const T& record, Layout layout = Layout::Compact) {
    return ToJson(record).dump(layout == Layout::Indented ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

template <typename T>
struct ReadResult {
    std::optional<T> value;
    std::string error;  // empty on success
    explicit operator bool() const { return value.has_value(); }
};

template <typename T>
ReadResult<T> FromJson(const Json& j) {
    T out{};
    try {
        detail::Read(j, out);
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    }
    return {std::move(out), std::string()};
}

template <typename T>
ReadResult<T> FromText(std::string_view text) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    }
    return FromJson<T>(j);
}

}  // namespace engine::json

#define VELLISK_RECORD_WRITE_FIELD(field) ::engine::json::detail::Write(vellisk_j[#field], vellisk_r.field);
#define VELLISK_RECORD_READ_FIELD(field) ::engine::json::detail::ReadField(vellisk_j, #field, vellisk_r.field);

// Declares the JSON mapping of a record; list the fields in declaration order.
#define VELLISK_RECORD(Type, ...)                                                                 \
    inline void to_json(::engine::json::Json& vellisk_j, const Type& vellisk_r) {                  \
        vellisk_j = ::engine::json::Json::object();                                                \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VELLISK_RECORD_WRITE_FIELD, __VA_ARGS__))         \
    }                                                                                              \
    inline void from_json(const ::engine::json::Json& vellisk_j, Type& vellisk_r) {                \
        ::engine::json::detail::ExpectObject(vellisk_j);                                           \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VELLISK_RECORD_READ_FIELD, __VA_ARGS__))          \
    }
