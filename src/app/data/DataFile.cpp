#include "app/data/DataFile.h"

#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace MyGame {

std::string DataFile::ContentFolder() {
    const std::string& p = engine::Application::contentPath();
    return p.empty() ? std::string("data") : p;
}

DataFile::DataFile(std::string name) : name_(std::move(name)) {
    if (name_.find('/') != std::string::npos || name_.find("..") != std::string::npos) {
        engine::Log::Error("[data] refusing data file name '" + name_ + "'");
        return;
    }
    std::ifstream in(ContentFolder() + "/" + name_, std::ios::binary);
    if (!in) return;  // no file: the code's defaults stand
    std::stringstream ss;
    ss << in.rdbuf();
    Parse(ss.str());
}

DataFile DataFile::FromText(std::string name, std::string_view text) {
    DataFile f;
    f.name_ = std::move(name);
    f.Parse(text);
    return f;
}

void DataFile::Parse(std::string_view text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false, true);
    if (parsed.is_discarded()) {
        engine::Log::Warning("[data] " + name_ + ": not valid JSON; using defaults");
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
        Warn(path, "expected an array");
        return {};
    }
    return std::vector<nlohmann::json>(node->begin(), node->end());
}

void DataFile::Warn(std::string_view field, std::string_view reason) const {
    engine::Log::Warning("[data] " + name_ + ": field '" + std::string(field) + "': " + std::string(reason) +
                         "; using the default");
}

}  // namespace MyGame
