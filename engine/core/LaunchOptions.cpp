/*
 * Builds the one shared options object on its first use.
 */
#include "engine/core/LaunchOptions.h"

namespace engine {

LaunchOptions& LaunchOptions::Current() {
    static LaunchOptions options;
    return options;
}

}  // namespace engine
