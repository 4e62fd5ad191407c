#pragma once
// Where the draw screen's pieces rest, so its layouts can move them and put them back: the
// card row's position (lifted while a view is open), the level panel's scale and left edge
// and the reroll row's top edge (moved on a tablet), each taken the first time it is asked
// for; and the screen size the layout was last worked out for. Owned by the flask;
// included only by the flask's own sources (and their tests).
#include "engine/math/Vector.h"

class FlaskDrawLayoutBases {
public:
    struct LevelPanel {
        engine::Vector3 scale{1, 1, 1};
        engine::Vector2 offsetMin{0, 0};
    };

    // Each keeps the first value it is given and returns it from then on.
    engine::Vector2 CardRow(engine::Vector2 current);
    const LevelPanel& LevelPanelRest(const LevelPanel& current);
    engine::Vector2 RerollRowTop(engine::Vector2 current);

    bool ScreenChanged(int width, int height) const { return width != width_ || height != height_; }
    void RememberScreen(int width, int height);

private:
    engine::Vector2 cardRow_{0, 0};
    bool hasCardRow_ = false;
    LevelPanel levelPanel_;
    bool hasLevelPanel_ = false;
    engine::Vector2 rerollRowTop_{0, 0};
    bool hasRerollRowTop_ = false;
    int width_ = -1, height_ = -1;
};
