/*
 * Chooses which card template a view is made from, stepping down to a more general one when the
 * wanted template is missing. The armory's own templates are held here, while the flask's is asked
 * for anew through a hook on each call. A chosen template then goes to ShouldForceInstantiate,
 * which says whether the view must be copied instead of pooled.
 */
#include "cards/CardViewTemplates.h"

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "cards/CardHooks.h"
#include "cards/Item.h"
#include "engine/core/GameObject.h"

void CardViewTemplates::Set(engine::GameObject* card, engine::GameObject* eternal, engine::GameObject* artifact) {
    card_ = card;
    eternal_ = eternal;
    artifact_ = artifact;
}

void CardViewTemplates::SetCard(engine::GameObject* card) { card_ = card; }
void CardViewTemplates::SetEternal(engine::GameObject* eternal) { eternal_ = eternal; }
void CardViewTemplates::SetArtifact(engine::GameObject* artifact) { artifact_ = artifact; }

engine::GameObject* CardViewTemplates::ForSlots(bool eternalWave) const {
    if (eternalWave && eternal_) return eternal_.get();
    return card_.get();
}

engine::GameObject* CardViewTemplates::ForView(const Item* item, bool useEternalInventoryCardPrefab,
                                               bool eternalWave) const {
    // The flask's card wins here, the reverse of EternalPreview; with neither, the item decides as
    // usual.
    if (useEternalInventoryCardPrefab && eternalWave)
        if (engine::GameObject* t = FlaskEternal() ? FlaskEternal() : eternal_.get()) return t;
    if (item && item->IsArtifact()) return ArtifactPreview();
    return card_.get();
}

engine::GameObject* CardViewTemplates::EternalPreview() const {
    if (eternal_) return eternal_.get();
    return FlaskEternal();
}

engine::GameObject* CardViewTemplates::FlaskEternal() {
    return CardHooks::flaskEternalCardTemplate ? CardHooks::flaskEternalCardTemplate() : nullptr;
}

engine::GameObject* CardViewTemplates::ArtifactPreview() const {
    if (artifact_) return artifact_.get();
    if (engine::GameObject* eternal = EternalPreview()) return eternal;
    return card_.get();
}

// Eternal templates count too, because ArtifactPreview can return them; its last resort, the plain
// card, does not.
bool CardViewTemplates::IsArtifactPreview(const engine::GameObject* t) const {
    if (!t) return false;
    if (artifact_ && t == artifact_.get()) return true;
    if (eternal_ && t == eternal_.get()) return true;
    const engine::GameObject* flaskEternal = FlaskEternal();
    return flaskEternal && t == flaskEternal;
}

bool CardViewTemplates::IsFallbackEternalPreview(const engine::GameObject* t) const {
    if (!t || eternal_) return false;
    const engine::GameObject* flaskEternal = FlaskEternal();
    return flaskEternal && t == flaskEternal;
}

bool CardViewTemplates::ShouldForceInstantiate(const engine::GameObject* t) const {
    if (!t) return true;
    // The plain card shares its own tag but must stay pooled, so it is let out before the tags are
    // compared.
    if (!card_ || t == card_.get()) return false;
    return HasSharedPoolTag(t, card_.get());
}

bool CardViewTemplates::HasSharedPoolTag(const engine::GameObject* t, const engine::GameObject* normal) {
    const PooledId* a = t ? t->GetComponent<PooledId>() : nullptr;
    const PooledId* b = normal ? normal->GetComponent<PooledId>() : nullptr;
    // Blank tags never match, so two untagged templates are not taken as sharing a pool.
    return a && b && !PoolManager::IsBlankTag(a->tag) && a->tag == b->tag;
}
