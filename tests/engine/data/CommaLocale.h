#pragma once
// Switches the process to a comma-decimal locale for the life of the guard, so tests can
// show that number text does not follow the locale.
#include <clocale>
#include <locale>
#include <string>

namespace engine::testing {

// The C library's locale (what printf/strtod/localeconv read). Not every machine has a
// comma locale installed; Active() says whether one was found.
class CommaCLocale {
public:
    CommaCLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        saved_ = current ? current : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, name)) {
                active_ = std::localeconv()->decimal_point[0] == ',';
                if (active_) break;
            }
        }
        if (!active_) std::setlocale(LC_ALL, saved_.c_str());
    }
    ~CommaCLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    CommaCLocale(const CommaCLocale&) = delete;
    CommaCLocale& operator=(const CommaCLocale&) = delete;
    bool Active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

// The C++ global locale with a ',' decimal point and '.' grouping; always available.
class CommaCppLocale {
public:
    CommaCppLocale() : saved_(std::locale::global(std::locale(std::locale::classic(), new Punct))) {}
    ~CommaCppLocale() { std::locale::global(saved_); }
    CommaCppLocale(const CommaCppLocale&) = delete;
    CommaCppLocale& operator=(const CommaCppLocale&) = delete;

private:
    struct Punct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale saved_;
};

}  // namespace engine::testing
