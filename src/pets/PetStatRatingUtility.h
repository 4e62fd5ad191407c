#pragma once
// Grade letters of pet stat slots, E (lowest) to SS, one per eighth of 0..1: texts,
// scores, colours and parsing.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "pets/PetRecords.h"

class PetStatRatingUtility {
public:
    static const std::vector<std::string>& Grades();
    static const std::vector<PetStatGrade>& GradeEnums();
    // Below 0 "E", above 1 "SS"; a boundary belongs to the higher grade.
    static std::string GetRatingFromNormalized(float normalized);
    static void GetNormalizedRange(PetStatGrade grade, float& min, float& max);
    static engine::Color GetColorForRating(std::string_view rating);
    // −1 for an empty or unknown text (case and surrounding blanks ignored).
    static int GetRatingScore(std::string_view rating);
    static int GetRatingScore(PetStatGrade grade);
    static bool TryParseGrade(std::string_view rating, PetStatGrade& grade);
    static std::string GetLabel(PetStatGrade grade);
};
