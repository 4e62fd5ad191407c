#pragma once
// Designer data: JSON files under the content folder (data/).
//
// The code carries every default; a data file only overrides. A missing file
// is fine (defaults stand); a bad file or field logs a warning naming the
// file, the field and the reason, and the default stays.
//
//   DataFile f("enemies.json");
//   float speed = f.Get("walker.speed", 1.2f);      // dotted path
//   for (auto& e : f.Array("kinds")) { ... }         // raw json for records
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MyGame {

class DataFile {
public:
    // Loads content/<name>; name is one of the game's own fixed file names.
    explicit DataFile(std::string name);
    // From text (tests).
    static DataFile FromText(std::string name, std::string_view text);

    bool Loaded() const { return loaded_; }
    const std::string& name() const { return name_; }
    const nlohmann::json& Root() const { return root_; }

    // Value at a dotted path ("castle.maxHealth"); default when absent or of the wrong type.
    template <class T>
    T Get(std::string_view path, T fallback) const {
        const nlohmann::json* node = Find(path);
        if (!node) return fallback;
        try {
            return node->get<T>();
        } catch (const std::exception& e) {
            Warn(path, std::string("wrong type (") + e.what() + ")");
            return fallback;
        }
    }
    bool Has(std::string_view path) const { return Find(path) != nullptr; }
    // Array at a path (empty when absent or not an array).
    std::vector<nlohmann::json> Array(std::string_view path) const;
    const nlohmann::json* Find(std::string_view path) const;
    void Warn(std::string_view field, std::string_view reason) const;

    // Folder the files are read from (Application::contentPath by default).
    static std::string ContentFolder();

private:
    DataFile() = default;
    void Parse(std::string_view text);
    std::string name_;
    nlohmann::json root_;
    bool loaded_ = false;
};

}  // namespace MyGame
