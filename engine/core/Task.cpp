/*
 * Sends async failure messages to one process-wide handler, or to the error log while none is set.
 */
#include "engine/core/Task.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

std::function<void(const std::string&)>& Handler() {
    static std::function<void(const std::string&)> h;
    return h;
}

}  // namespace

namespace detail {

TaskStateBase::~TaskStateBase() = default;

void ReportTaskFailure(const std::string& message) {
    if (Handler())
        Handler()(message);
    else
        Log::Error("Async task failed: " + message);
}

}  // namespace detail

// Passing an empty function brings back logging.
void SetTaskFailureHandler(std::function<void(const std::string&)> handler) { Handler() = std::move(handler); }

}  // namespace engine
