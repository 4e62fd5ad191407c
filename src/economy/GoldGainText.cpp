/*
 * Runs a rise and a fade side by side and returns the text to its pool when the later one ends.
 * Init counts the parts it starts in running_, and each completion counts one down through
 * PartDone. Both last until 1.42 s (the fade is 1.0 delay plus 0.42), so the code does not rely on
 * which finishes last.
 */
#include "economy/GoldGainText.h"

#include "app/pools/PoolManager.h"
#include "app/pools/PoolUtils.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

void GoldGainText::Awake() {
    if (!rt) rt = GetComponent<engine::RectTransform>();
    if (!cg) cg = GetComponent<engine::PanelGroup>();
    if (!txt) txt = GetComponent<engine::Label>();
}

void GoldGainText::Init(const std::string& formattedGold, std::optional<engine::Color> color, bool prefixPlus) {
    if (txt) {
        txt->SetText(prefixPlus ? "+" + formattedGold : formattedGold);
        if (color) txt->color = *color;
    }
    transform().SetLocalScale({1, 1, 1});
    if (cg) cg->alpha = 1;
    // Old tweens must go before the count restarts, or a leftover completion could count down the
    // new run and return the text early.
    if (rt) engine::Tween::Kill(rt.get());
    if (cg) engine::Tween::Kill(cg.get());
    running_ = 0;
    engine::Ref<GoldGainText> self(this);
    if (rt) {
        ++running_;
        engine::Tweens::AnchorPosY(*rt, rt->anchoredPosition.y + RiseUnits, RiseSeconds)
            .SetEase(engine::Ease::OutQuad)
            .OnComplete([self] {
                if (self) self->PartDone();
            });
    }
    if (cg) {
        ++running_;
        engine::Tweens::Fade(*cg, 0.0f, FadeSeconds).SetDelay(FadeDelaySeconds).OnComplete([self] {
            if (self) self->PartDone();
        });
    }
    // With neither part present no tween would call PartDone, so the text goes back at once.
    if (running_ == 0) {
        running_ = 1;
        PartDone();
    }
}

void GoldGainText::PartDone() {
    if (--running_ > 0) return;
    if (PoolManager* pools = PoolManager::Instance) pools->ReturnToPool(gameObject());
    else PoolUtils::DespawnOrDestroy(gameObject());
}

void GoldGainText::OnCloned(const engine::CloneMap& map) {
    txt = map.Map(txt);
    cg = map.Map(cg);
    rt = map.Map(rt);
}
