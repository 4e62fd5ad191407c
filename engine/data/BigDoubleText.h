#pragma once
// A big number's text (what BigDouble::ToString gives) written into a kept buffer:
// a balance saved on every kill then makes no new text.
#include <string>

#include "engine/data/BigDouble.h"

namespace engine {

void WriteText(const BigDouble& value, std::string& out);

}  // namespace engine
