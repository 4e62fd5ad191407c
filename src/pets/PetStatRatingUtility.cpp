/*
 * Converts between grade texts, grade enums, scores from 0 to 7 and eighths of the range 0 to 1.
 * Text lookups first go through Canon, then IndexOf or a colour comparison. The casts rely on
 * PetStatGrade running from 0 for E to 7 for SPlusPlus, in the same order as the text lists.
 */
#include "pets/PetStatRatingUtility.h"

#include <cctype>

#include "app/data/TextTrim.h"

namespace {

std::string Canon(std::string_view text) {
    std::string out = MyGame::text::Trimmed(text);
    // toupper is undefined for negative char values, hence the cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Index 0..7 of a canonical grade text ("S++" is SS); −1 for any other.
int IndexOf(const std::string& canon) {
    static const char* texts[] = {"E", "D", "C", "B", "A", "S", "S+", "SS"};
    for (int i = 0; i < 8; ++i)
        if (canon == texts[i]) return i;
    if (canon == "S++") return 7;
    return -1;
}

}  // namespace

const std::vector<std::string>& PetStatRatingUtility::Grades() {
    static const std::vector<std::string> list = {"E", "D", "C", "B", "A", "S", "S+", "SS"};
    return list;
}

// Same order as Grades, so an index means the same grade in both lists.
const std::vector<PetStatGrade>& PetStatRatingUtility::GradeEnums() {
    using G = PetStatGrade;
    static const std::vector<PetStatGrade> list = {G::E, G::D, G::C, G::B, G::A, G::S, G::SPlus, G::SPlusPlus};
    return list;
}

std::string PetStatRatingUtility::GetRatingFromNormalized(float n) {
    if (n < 0) return "E";
    if (n > 1) return "SS";
    // Runs from the highest threshold down, so the first hit is the best grade. For 0.8 the second
    // one, 0.75, matches at i = 1 and gives index 6, "S+". Below 0.125 nothing matches and "E"
    // remains.
    static const float thresholds[] = {0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f};
    for (int i = 0; i < 7; ++i)
        if (n >= thresholds[i]) return Grades()[static_cast<size_t>(7 - i)];
    return "E";
}

void PetStatRatingUtility::GetNormalizedRange(PetStatGrade grade, float& min, float& max) {
    const int i = static_cast<int>(grade);
    // A value outside the enum gets the full range.
    if (i < 0 || i > 7) {
        min = 0;
        max = 1;
        return;
    }
    // S has index 5, so its range is 0.625 to 0.75; the upper end itself already rates as "S+".
    min = static_cast<float>(i) / 8.0f;
    max = static_cast<float>(i + 1) / 8.0f;
}

engine::Color PetStatRatingUtility::GetColorForRating(std::string_view rating) {
    if (rating.empty()) return {1, 1, 1, 1};
    const std::string c = Canon(rating);
    if (c == "SS" || c == "S++") return {1, 0, 0, 1};
    if (c == "S+") return {1, 0.843f, 0, 1};
    if (c == "S") return {1, 0.647f, 0, 1};
    if (c == "A") return {0.93f, 0.51f, 0.93f, 1};
    if (c == "B") return {0.53f, 0.81f, 0.92f, 1};
    if (c == "C") return {0.56f, 0.93f, 0.56f, 1};
    if (c == "D") return {0.83f, 0.83f, 0.83f, 1};
    if (c == "E") return {0.5f, 0.5f, 0.5f, 1};
    // Unknown text gets the same white as empty text.
    return {1, 1, 1, 1};
}

int PetStatRatingUtility::GetRatingScore(std::string_view rating) {
    if (rating.empty()) return -1;
    return IndexOf(Canon(rating));
}

int PetStatRatingUtility::GetRatingScore(PetStatGrade grade) {
    const int i = static_cast<int>(grade);
    return i >= 0 && i <= 7 ? i : -1;
}

bool PetStatRatingUtility::TryParseGrade(std::string_view rating, PetStatGrade& grade) {
    // Set before any check, so a failed parse leaves E and not the caller's earlier value.
    grade = PetStatGrade::E;
    const std::string c = Canon(rating);
    if (c.empty()) return false;
    const int i = IndexOf(c);
    if (i < 0) return false;
    grade = static_cast<PetStatGrade>(i);
    return true;
}

std::string PetStatRatingUtility::GetLabel(PetStatGrade grade) {
    const int i = static_cast<int>(grade);
    // A value outside the enum is shown as its number.
    if (i < 0 || i > 7) return std::to_string(i);
    return Grades()[static_cast<size_t>(i)];
}
