#include "combat/feedback/DamageText.h"

#include <algorithm>
#include <cmath>

#include "app/format/NumberFormatter.h"
#include "app/perf/PerformanceRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "DamageText.Reset",
                              [] { DamageText::ResetStatics(); });
}

void DamageText::ResetStatics() {
    MaxVisible = 40;
    s_activeCount = 0;
}

bool DamageText::AllowNormalNumbers() { return PerformanceRuntime::ActiveProfile().allowNormalDamageText; }

engine::Color DamageText::Jitter(engine::Color c, float j) {
    auto channel = [j](float v) { return engine::Mathf::Clamp01(v + engine::Random::Range(-j, j)); };
    float r = channel(c.r);
    float g = channel(c.g);
    float b = channel(c.b);
    return {r, g, b, 1};
}

void DamageText::Awake() {
    if (!damageText) damageText = GetComponent<engine::Label>();
}

void DamageText::Apply(std::string text, engine::Color color, Display display) {
    text_ = std::move(text);
    color_ = color;
    display_ = display;
    if (engine::Label* label = damageText.get()) {
        label->SetText(text_);
        label->color = color_;
    }
}

void DamageText::SetDamage(const engine::BigDouble& amount, bool isCritical, bool isThorns) {
    std::string number = NumberFormatter::FormatCurrency(amount);
    if (isCritical) Apply(critPrefix + number, Jitter(critBaseColor, 0.06f), Display::Crit);
    else Apply(number, isThorns ? Jitter(thornsColor, 0.04f) : Jitter(normalColor, 0.05f), Display::Damage);
}

void DamageText::ShowDodge() { Apply("Dodged", dodgeColor, Display::Dodge); }

void DamageText::ShowImmune() { Apply("(Immune)", Jitter(immuneColor, 0.03f), Display::Status); }

void DamageText::ShowStatus(std::string_view text, engine::Color color) {
    Apply(std::string(text), Jitter(color, 0.03f), Display::Status);
}

void DamageText::OnEnable() {
    CancelInvoke("ReturnToPool");
    if (!countedActive) {
        countedActive = true;
        ++s_activeCount;
    }
    transform().SetLocalScale({1, 1, 1});
    engine::Vector3 p = transform().localPosition();
    p.x += engine::Random::Range(-0.3f, 0.3f);
    p.y += engine::Random::Range(-0.3f, 0.3f);
    transform().SetLocalPosition(p);
    transform().SetLocalRotationZ(engine::Random::Range(-15.0f, 15.0f));
    engine::Vector3 dir{engine::Random::Range(-0.5f, 0.5f), engine::Random::Range(0.8f, 1.2f), 0};
    float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    randomMoveDirection = len > 1e-5f ? dir / len : engine::Vector3{};
    Invoke("ReturnToPool", lifetime, [this] { ReturnToPool(); });
}

void DamageText::Update() {
    // Drift along the direction turned by the number's own tilt.
    engine::Vector3 d = randomMoveDirection * (floatSpeed * engine::Time::deltaTime());
    float a = transform().localRotationZ() * engine::Mathf::Deg2Rad;
    engine::Vector3 turned{d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a), 0};
    transform().SetLocalPosition(transform().localPosition() + turned);
}

void DamageText::OnDisable() {
    CancelInvoke("ReturnToPool");
    if (countedActive) {
        countedActive = false;
        s_activeCount = std::max(0, s_activeCount - 1);
    }
}

void DamageText::ReturnToPool() {
    CancelInvoke("ReturnToPool");
    if (!gameObject() || !gameObject()->activeSelf()) return;
    gameObject()->SetActive(false);
}
