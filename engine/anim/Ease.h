#pragma once
// Easing functions: map a normalised time t in [0, 1] to an eased progress.
// Every ease gives 0 at t = 0 and 1 at t = 1; back and elastic overshoot
// in between.
namespace engine {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// Shape parameters of back (overshoot) and elastic (amplitude, period).
struct EaseParams {
    float overshoot = 1.70158f;
    float amplitude = 1.0f;  // elastic: values below 1 act as 1
    float period = 0.0f;     // elastic: 0 picks 0.3 (0.45 for InOut)
};

float Evaluate(Ease ease, float t, const EaseParams& params = {});

// Readable name ("OutQuad"), for logs and tests.
const char* EaseName(Ease ease);

}  // namespace engine
