// vellisk-prefs: prints the preference store of a data folder, one entry a line, sorted
// by key: "<key>\t<int|float|string>\t<value>". Texts are escaped (\\, \n, \t, \r and
// other control bytes as \xNN), so the "\n"-joined key lists stay on one line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/data/TextFormat.h"

namespace {

// Works byte by byte. The unsigned type matters: with a signed char, bytes from 0x80 up would be
// negative, pass the `< 0x20` test and be escaped, whereas here UTF-8 text goes through unchanged.
// Byte 0x01 becomes the four characters \x01. Backslash is doubled, so a literal \n in a text
// stays distinct from an escaped newline.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Prints the keys, native types and values of a Vellisk save store"};
    std::string dataDir;
    cli.add_option("--data-dir", dataDir, "Data folder of the game (default: XDG data home/vellisk)");
    CLI11_PARSE(cli, argc, argv);

    engine::Log::SetEchoToStderr(true);
    // Has to come before Root() is read below; without the option the default folder stands.
    if (!dataDir.empty()) engine::DataFolder::Set(dataDir);
    const std::filesystem::path path = std::filesystem::path(engine::DataFolder::Root()) / "prefs.db";
    std::error_code ec;
    // With the error_code overload, a path that can't be examined ends in this message and exit
    // code 1 rather than an exception.
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "vellisk-prefs: no save store at %s\n", path.c_str());
        return 1;
    }
    engine::PrefStore store;
    if (!store.Open(path.string())) {
        std::fprintf(stderr, "vellisk-prefs: cannot open %s\n", path.c_str());
        return 1;
    }
    for (const std::string& key : store.Keys()) {
        std::string type, value;
        switch (store.TypeOf(key)) {
            case engine::PrefType::Int: type = "int", value = engine::text::FormatInt(store.GetInt(key)); break;
            case engine::PrefType::Float:
                type = "float", value = engine::text::FormatFloatDefault(store.GetFloat(key));
                break;
            case engine::PrefType::String: type = "string", value = Escape(store.GetString(key)); break;
            // Continues the key loop, not the switch, so a key without a type prints no line.
            case engine::PrefType::None: continue;
        }
        // Keys are escaped too, so a tab inside one can't pass for a column separator.
        std::printf("%s\t%s\t%s\n", Escape(key).c_str(), type.c_str(), value.c_str());
    }
    store.Close();
    return 0;
}
