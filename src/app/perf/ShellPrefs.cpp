#include "app/perf/ShellPrefs.h"

#include "engine/data/PrefStore.h"

// Global keys are stored raw under their own names, so until the save adapter
// is wired in the preference store itself holds them the same way.
bool ShellPrefs::HasKey(std::string_view key) { return engine::PrefStore::Default().HasKey(key); }
int ShellPrefs::GetInt(std::string_view key, int defaultValue) {
    return engine::PrefStore::Default().GetInt(key, defaultValue);
}
float ShellPrefs::GetFloat(std::string_view key, float defaultValue) {
    return engine::PrefStore::Default().GetFloat(key, defaultValue);
}
void ShellPrefs::SetInt(std::string_view key, int value) { engine::PrefStore::Default().SetInt(key, value); }
void ShellPrefs::SetFloat(std::string_view key, float value) { engine::PrefStore::Default().SetFloat(key, value); }
void ShellPrefs::Save() { engine::PrefStore::Default().Flush(); }
