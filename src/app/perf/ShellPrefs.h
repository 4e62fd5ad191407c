#pragma once
// The one place where the shell's settings (volumes, quality, performance
// flags) touch the save store: every one of them is a global key.
#include <string_view>

class ShellPrefs {
public:
    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int defaultValue);
    static float GetFloat(std::string_view key, float defaultValue);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void Save();
};
