/*
 * Each getter stores the value passed on its first call and ignores later ones, so a caller can
 * pass the live, perhaps already moved value every time and still get back the one to restore.
 */
#include "flask/FlaskDrawLayoutBases.h"

engine::Vector2 FlaskDrawLayoutBases::CardRow(engine::Vector2 current) {
    if (!hasCardRow_) {
        cardRow_ = current;
        hasCardRow_ = true;
    }
    return cardRow_;
}

const FlaskDrawLayoutBases::LevelPanel& FlaskDrawLayoutBases::LevelPanelRest(const LevelPanel& current) {
    if (!hasLevelPanel_) {
        levelPanel_ = current;
        hasLevelPanel_ = true;
    }
    return levelPanel_;
}

engine::Vector2 FlaskDrawLayoutBases::RerollRowTop(engine::Vector2 current) {
    if (!hasRerollRowTop_) {
        rerollRowTop_ = current;
        hasRerollRowTop_ = true;
    }
    return rerollRowTop_;
}

void FlaskDrawLayoutBases::RememberScreen(int width, int height) {
    width_ = width;
    height_ = height;
}
