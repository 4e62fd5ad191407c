/*
 * Maps class names to makers: registrars fill the table during static initialisation, and Create
 * later has the matching maker build an asset from its record.
 */
#include "pets/passives/PetPassiveClasses.h"

#include <map>
#include <string>
#include <vector>

#include "app/data/DataFile.h"

namespace {

// Filled before main by the registrars; never reset (it is code, not state).
std::map<std::string, PetPassiveClasses::Maker, std::less<>>& Makers() {
    // Function-local, so the table exists for the first registrar whichever source file's statics
    // run first.
    static std::map<std::string, PetPassiveClasses::Maker, std::less<>> makers;
    return makers;
}

}  // namespace

namespace PetPassiveClasses {

void Register(std::string_view className, Maker maker) { Makers()[std::string(className)] = std::move(maker); }

bool IsKnown(std::string_view className) { return Makers().find(className) != Makers().end(); }

PetPassiveRef Create(std::string_view className, const MyGame::DataFile& record) {
    auto it = Makers().find(className);
    // A name registered with an empty maker also gives null, though IsKnown reports it.
    if (it == Makers().end() || !it->second) return nullptr;
    return it->second(record);
}

engine::Vector3 ReadVector3(const MyGame::DataFile& record, std::string_view path, engine::Vector3 fallback) {
    const std::vector<float> v = record.Numbers<float>(path, -100.0f, 100.0f);
    // [1, 2] gives (1, 2, 0).
    return v.size() >= 2 ? engine::Vector3{v[0], v[1], v.size() > 2 ? v[2] : 0.0f} : fallback;
}

}  // namespace PetPassiveClasses
