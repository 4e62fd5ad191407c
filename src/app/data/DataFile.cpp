#include "app/data/DataFile.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"

namespace MyGame {

namespace {
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;
}  // namespace

std::string DataFile::ContentFolder() {
    const std::string& p = engine::Application::contentPath();
    return p.empty() ? std::string("data") : p;
}

DataFile::DataFile(std::string name) : name_(std::move(name)) {
    if (name_.find('/') != std::string::npos || name_.find("..") != std::string::npos) {
        engine::Log::Error("[data] refusing data file name '" + name_ + "'");
        return;
    }
    std::string why;
    auto text = engine::ReadRegularFile(ContentFolder() + "/" + name_, kMaxFileBytes, &why);
    if (!text) {
        // No file: the code's defaults stand.
        if (!why.empty()) engine::Log::Warning("[data] " + name_ + ": " + why + "; using defaults");
        return;
    }
    Parse(*text);
}

DataFile DataFile::FromText(std::string name, std::string_view text) {
    DataFile f;
    f.name_ = std::move(name);
    f.Parse(text);
    return f;
}

void DataFile::Parse(std::string_view text) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        engine::Log::Warning("[data] " + name_ + ": not valid JSON (" + e.what() + "); using defaults");
        return;
    }
    if (!parsed.is_object()) {
        engine::Log::Warning("[data] " + name_ + ": top level must be an object; using defaults");
        return;
    }
    root_ = std::move(parsed);
    loaded_ = true;
}

const nlohmann::json* DataFile::Find(std::string_view path) const {
    if (!loaded_) return nullptr;
    const nlohmann::json* node = &root_;
    while (!path.empty()) {
        auto dot = path.find('.');
        std::string key(path.substr(0, dot));
        if (!node->is_object()) return nullptr;
        auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
        if (dot == std::string_view::npos) break;
        path.remove_prefix(dot + 1);
    }
    return node;
}

std::vector<nlohmann::json> DataFile::Array(std::string_view path) const {
    const nlohmann::json* node = Find(path);
    if (!node) return {};
    if (!node->is_array()) {
        Warn(path, "expected an array, found " + DataValue::Kind(*node));
        return {};
    }
    return std::vector<nlohmann::json>(node->begin(), node->end());
}

std::vector<DataFile> DataFile::Records(std::string_view path) const {
    std::vector<DataFile> out;
    const nlohmann::json* node = Find(path);
    if (!node) return out;
    if (!node->is_array()) {
        Warn(path, "expected an array, found " + DataValue::Kind(*node));
        return out;
    }
    for (size_t i = 0; i < node->size(); ++i) {
        std::string at = std::string(path) + "." + std::to_string(i);
        const auto& entry = (*node)[i];
        if (!entry.is_object()) {
            Note(at, "expected an object, found " + DataValue::Kind(entry) + "; entry skipped");
            continue;
        }
        DataFile record;
        record.name_ = name_;
        record.prefix_ = prefix_ + at + ".";
        record.root_ = entry;
        record.loaded_ = true;
        out.push_back(std::move(record));
    }
    return out;
}

bool DataFile::ReplacesDefault(std::string_view path, size_t kept, bool mayBeEmpty) const {
    const nlohmann::json* node = Find(path);
    if (!node || !node->is_array()) return false;
    if (node->empty()) {
        if (mayBeEmpty) return true;
        Warn(path, "empty list");
        return false;
    }
    if (kept == 0) {
        Warn(path, "no usable entries");
        return false;
    }
    return true;
}

void DataFile::Note(std::string_view field, std::string_view text) const {
    engine::Log::Warning("[data] " + name_ + ": field '" + prefix_ + std::string(field) + "': " + std::string(text));
}

void DataFile::Warn(std::string_view field, std::string_view reason) const {
    Note(field, std::string(reason) + "; using the default");
}

engine::Color ColorOr(const DataFile& data, const std::string& key, engine::Color fallback) {
    if (!data.Has(key)) return fallback;
    if (auto c = engine::Color::FromHex(data.Get<std::string>(key, std::string()))) return *c;
    data.Warn(key, "not a colour (\"#RRGGBB\" or \"#RRGGBBAA\"); default kept");
    return fallback;
}

}  // namespace MyGame
