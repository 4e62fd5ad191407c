#pragma once
// The data folder: every file the game writes lives here. The program sets it from
// --data-dir; otherwise it is $XDG_DATA_HOME/vellisk (or ~/.local/share/vellisk).
// It is created on first use.
//
// Files are named by the game's own fixed names, never by outside input: a name with a
// '/', a "..", a NUL or nothing at all is refused (logged, and the call fails).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DataFolder {
public:
    // Empty restores the default location.
    static void Set(std::string directory);
    static void Reset() { Set(std::string()); }
    // The folder in use (not created by this call).
    static std::string Root();
    // Full path of a file in the folder, creating the folder; nullopt for a refused name
    // or a folder that cannot be created.
    static std::optional<std::string> Path(std::string_view fileName);

    static std::optional<std::string> ReadAll(std::string_view fileName);
    static bool Exists(std::string_view fileName);
    // True when the file is gone afterwards (also when it never existed).
    static bool Delete(std::string_view fileName);
    // Writes "<name>.tmp", flushes it to disk, then renames it over the file, so a crash
    // leaves either the old or the new contents, never a torn file.
    static bool WriteAtomic(std::string_view fileName, std::string_view contents);

    static bool IsValidFileName(std::string_view fileName);
};

// Reads a file of at most maxBytes that must be a regular file (not a device,
// a pipe or a folder, which could be read for ever). nullopt when it does not
// exist (why left empty) or cannot be used (why says so).
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes, std::string* why = nullptr);

}  // namespace engine
