#include "app/data/DataFile.h"

#include <map>
#include <mutex>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"

namespace MyGame {

namespace {
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

// The start-up reads several designer files more than once (one per manager that tunes from
// it): each text is parsed once. Keyed by the text itself, so an edited file parses again.
struct ParsedText {
    std::string text;
    std::shared_ptr<const nlohmann::json> doc;  // null: not valid JSON or not an object
    std::string warning;                        // what the failed parse said, logged again per read
};

std::mutex parsedMutex;
std::map<std::string, ParsedText, std::less<>> parsedFiles;  // by path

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
    const std::string path = ContentFolder() + "/" + name_;
    auto text = engine::ReadRegularFile(path, kMaxFileBytes, &why);
    if (!text) {
        // No file: the code's defaults stand.
        if (!why.empty()) engine::Log::Warning("[data] " + name_ + ": " + why + "; using defaults");
        return;
    }
    {
        std::lock_guard lock(parsedMutex);
        auto it = parsedFiles.find(path);
        if (it != parsedFiles.end() && it->second.text == *text) {
            if (!it->second.doc) {
                engine::Log::Warning(it->second.warning);
                return;
            }
            doc_ = it->second.doc;
            root_ = doc_.get();
            loaded_ = true;
            return;
        }
    }
    std::string warning;
    Parse(*text, &warning);
    std::lock_guard lock(parsedMutex);
    parsedFiles[path] = ParsedText{std::move(*text), doc_, std::move(warning)};
}

DataFile DataFile::FromText(std::string name, std::string_view text) {
    DataFile f;
    f.name_ = std::move(name);
    f.Parse(text);
    return f;
}

void DataFile::Parse(std::string_view text, std::string* warning) {
    auto warn = [&](std::string line) {
        engine::Log::Warning(line);
        if (warning) *warning = std::move(line);
    };
    auto parsed = std::make_shared<nlohmann::json>();
    try {
        *parsed = nlohmann::json::parse(text, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        warn("[data] " + name_ + ": not valid JSON (" + e.what() + "); using defaults");
        return;
    }
    if (!parsed->is_object()) {
        warn("[data] " + name_ + ": top level must be an object; using defaults");
        return;
    }
    doc_ = std::move(parsed);
    root_ = doc_.get();
    loaded_ = true;
}

const nlohmann::json* DataFile::Find(std::string_view path) const {
    if (!loaded_) return nullptr;
    const nlohmann::json* node = root_;
    while (!path.empty()) {
        auto dot = path.find('.');
        if (!node->is_object()) return nullptr;
        auto it = node->find(path.substr(0, dot));  // a view: no key copy per step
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
        record.doc_ = doc_;
        record.root_ = &entry;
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
