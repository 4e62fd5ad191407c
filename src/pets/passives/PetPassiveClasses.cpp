#include "pets/passives/PetPassiveClasses.h"

#include <map>
#include <string>

namespace {

// Filled before main by the registrars; never reset (it is code, not state).
std::map<std::string, PetPassiveClasses::Maker, std::less<>>& Makers() {
    static std::map<std::string, PetPassiveClasses::Maker, std::less<>> makers;
    return makers;
}

}  // namespace

namespace PetPassiveClasses {

void Register(std::string_view className, Maker maker) { Makers()[std::string(className)] = std::move(maker); }

bool IsKnown(std::string_view className) { return Makers().find(className) != Makers().end(); }

PetPassiveRef Create(std::string_view className, const MyGame::DataFile& record) {
    auto it = Makers().find(className);
    if (it == Makers().end() || !it->second) return nullptr;
    return it->second(record);
}

}  // namespace PetPassiveClasses
