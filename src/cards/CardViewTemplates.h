#pragma once
// The card view templates the armory copies: the plain card, the eternal card and the
// artifact card (each may be none; the cards' scene part sets them), and which one a view
// takes. Owned by the soul armory; included only by the soul cards' own sources (and their
// tests).
//
//   templates.Set(card, eternal, artifact);
//   engine::GameObject* t = templates.ForView(item, askedForEternal, eternalWave);
//   if (templates.ShouldForceInstantiate(t)) ...copy... else ...pool...
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
class Item;

class CardViewTemplates {
public:
    void Set(engine::GameObject* card, engine::GameObject* eternal, engine::GameObject* artifact);
    void SetCard(engine::GameObject* card);
    void SetEternal(engine::GameObject* eternal);
    void SetArtifact(engine::GameObject* artifact);
    engine::GameObject* Card() const { return card_.get(); }
    engine::GameObject* Eternal() const { return eternal_.get(); }
    engine::GameObject* Artifact() const { return artifact_.get(); }

    // The equipped slots' and the compare view's card: the eternal one in the eternal slot.
    engine::GameObject* ForSlots(bool eternalWave) const;
    // The detail view's card: the eternal template when asked for in the eternal slot, else
    // the artifact one for an artifact card, else the plain card.
    engine::GameObject* ForView(const Item* item, bool useEternalInventoryCardPrefab, bool eternalWave) const;
    // The armory's own templates first, the flask's eternal card after.
    engine::GameObject* EternalPreview() const;
    engine::GameObject* ArtifactPreview() const;
    // The flask's eternal card, when the flask hands one over (cards/CardHooks.h).
    static engine::GameObject* FlaskEternal();
    bool IsArtifactPreview(const engine::GameObject* t) const;
    // The flask's eternal card standing in for an eternal template the armory lacks.
    bool IsFallbackEternalPreview(const engine::GameObject* t) const;
    // A template that shares the plain card's pool tag is always copied, never pooled.
    bool ShouldForceInstantiate(const engine::GameObject* t) const;
    static bool HasSharedPoolTag(const engine::GameObject* t, const engine::GameObject* normal);

private:
    engine::Ref<engine::GameObject> card_, eternal_, artifact_;
};
