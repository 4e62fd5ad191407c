#include "spells/SpellButton.h"

#include <string>

#include "app/ui/TweenSafe.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellManager.h"

engine::Color SpellButton::RarityColor(SpellRarity r) {
    switch (r) {
        case SpellRarity::Common: return {0.62f, 0.66f, 0.72f, 1};
        case SpellRarity::Rare: return {0.25f, 0.58f, 0.98f, 1};
        case SpellRarity::Epic: return {0.66f, 0.33f, 0.94f, 1};
        case SpellRarity::Legendary: return {1.0f, 0.72f, 0.16f, 1};
        case SpellRarity::Mythic: return {0.98f, 0.24f, 0.32f, 1};
    }
    return engine::Color::White();
}

void SpellButton::Awake() {
    if (!button) button = gameObject()->GetComponent<engine::Button>();
    if (auto* b = button.get()) clickSub_ = b->onClick.Subscribe([this] { OnClicked(); });
}

void SpellButton::OnDestroy() { clickSub_.Reset(); }

void SpellButton::OnCloned(const engine::CloneMap& map) {
    spawnEffect = map.Map(spawnEffect);
    button = map.Map(button);
    group = map.Map(group);
    frame = map.Map(frame);
    icon = map.Map(icon);
    progressFill = map.Map(progressFill);
    silhouette = map.Map(silhouette);
    accent = map.Map(accent);
    nameLabel = map.Map(nameLabel);
    levelLabel = map.Map(levelLabel);
    progressLabel = map.Map(progressLabel);
    rarityLabel = map.Map(rarityLabel);
    newBadge = map.Map(newBadge);
    upgradeFx = map.Map(upgradeFx);
    selectedFrame = map.Map(selectedFrame);
    content = map.Map(content);
    spell.reset();
}

void SpellButton::Initialize(const SpellRef& s, int progress, int level, int maxProgress, bool isNewlyAcquired) {
    spell = s;
    const bool owned = level > 0;
    if (auto* l = nameLabel.get()) l->SetText(s ? s->spellName : std::string());
    if (auto* l = levelLabel.get()) l->SetText(owned ? "Lv " + std::to_string(level) : "Locked");
    if (auto* l = progressLabel.get()) l->SetText(std::to_string(progress) + "/" + std::to_string(maxProgress));
    if (auto* f = progressFill.get())
        f->fillAmount = maxProgress > 0 ? std::min(1.0f, static_cast<float>(progress) / static_cast<float>(maxProgress)) : 0;
    if (auto* i = icon.get()) {
        i->spriteName = s ? s->icon : std::string();
        i->color = owned ? engine::Color::White() : engine::Color{0.35f, 0.35f, 0.4f, 1};
    }
    if (engine::GameObject* b = newBadge.get()) b->SetActive(isNewlyAcquired);
    ResetRevealPresentation();
}

void SpellButton::SetUpgradeFxActive(bool active) {
    if (engine::GameObject* fx = upgradeFx.get()) fx->SetActive(active);
}

void SpellButton::SetSelected(bool selected) {
    if (engine::GameObject* f = selectedFrame.get()) f->SetActive(selected);
}

void SpellButton::ResetRevealPresentation() {
    hiddenSilhouette = false;
    if (engine::GameObject* c = content.get()) {
        TweenSafe::Kill(c);
        c->transform().SetLocalScale({1, 1, 1});
        c->transform().SetLocalRotationZ(0);
        if (auto* r = engine::RectTransform::Of(c)) {
            TweenSafe::Kill(static_cast<engine::Object*>(r));
            r->anchoredPosition = {0, 0};
        }
    }
    if (auto* s = silhouette.get()) s->gameObject()->SetActive(false);
    if (auto* a = accent.get()) a->gameObject()->SetActive(false);
    ApplyRarityStepVisual(spell ? spell->rarity : SpellRarity::Common, false);
}

void SpellButton::ApplyRarityStepVisual(SpellRarity rarity, bool hidden) {
    shownRarity = rarity;
    hiddenSilhouette = hidden;
    const engine::Color c = RarityColor(rarity);
    if (auto* f = frame.get()) f->color = c;
    if (auto* l = rarityLabel.get()) {
        l->SetText(hidden ? "?" : std::string(SpellRarityName(rarity)));
        l->color = c;
    }
    if (auto* s = silhouette.get()) s->gameObject()->SetActive(hidden);
}

void SpellButton::PlayStepAccent(SpellRarity rarity, bool strong) {
    if (strong) ++strongAccents;
    auto* a = accent.get();
    if (!a) return;
    a->gameObject()->SetActive(true);
    engine::Color c = RarityColor(rarity);
    c.a = strong ? 0.9f : 0.6f;
    a->color = c;
    TweenSafe::Kill(static_cast<engine::Object*>(a));
    engine::Tweens::Fade(*a, 0.0f, strong ? 0.35f : 0.22f).SetEase(engine::Ease::OutQuad);
}

float SpellButton::PlayStepShake(bool strong) {
    ++shakesPlayed;
    const float seconds = strong ? 0.22f : 0.14f;
    if (auto* r = content ? engine::RectTransform::Of(content.get()) : nullptr) {
        TweenSafe::Kill(static_cast<engine::Object*>(r));
        r->anchoredPosition = {0, 0};
        const float strength = strong ? 14.0f : 7.0f;
        engine::Tweens::ShakeAnchorPos(*r, seconds, {strength, strength}, 18, 90, true);
    }
    return seconds;
}

void SpellButton::PlayRevealAnticipation(float seconds) {
    if (engine::GameObject* c = content.get()) {
        TweenSafe::Kill(c);
        c->transform().SetLocalScale({1, 1, 1});
        engine::Tweens::Scale(c->transform(), 0.92f, std::max(0.01f, seconds)).SetEase(engine::Ease::InOutQuad);
    }
}

void SpellButton::FinishReveal(float revealDuration, float iconPunchScale) {
    ApplyRarityStepVisual(spell ? spell->rarity : SpellRarity::Common, false);
    if (engine::GameObject* c = content.get()) {
        TweenSafe::Kill(c);
        c->transform().SetLocalScale({1, 1, 1});
        engine::Tweens::PunchScale(c->transform(), {iconPunchScale, iconPunchScale, 0}, std::max(0.01f, revealDuration), 8,
                                   0.8f);
    }
}

void SpellButton::OnClicked() {
    SpellManager* manager = spellManager.get();
    if (!manager) return;
    if (isDrawCard) {
        manager->HandlePanelClose();
        return;
    }
    if (manager->IsSelectingSpellForSlot() && spell && manager->TryEquipSpellToSelectedSlot(spell.get())) return;
    manager->OnSpellButtonClicked(this);
}
