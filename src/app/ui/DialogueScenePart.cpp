// The archer's dialogue box: its portrait (generated until a painting exists)
// and the panel itself, so the first line needs no set-up.
#include "app/boot/SceneParts.h"
#include "app/ui/CharacterDialoguePanel.h"
#include "engine/render/Resources.h"
#include "engine/render/SpriteRegistry.h"

namespace {

using engine::Color;
using engine::ShapePart;

// Fills the fields a box or ellipse needs; with the defaults the outline is clear and has no
// width.
ShapePart Part(ShapePart::Kind kind, engine::Rect area, Color fill, Color outline = Color::Clear(), float width = 0) {
    ShapePart p;
    p.kind = kind;
    p.area = area;
    p.fill = fill;
    p.outline = outline;
    p.outlineWidth = width;
    return p;
}

// Describes the shape by points alone, so area and outline keep the defaults of ShapePart.
ShapePart Poly(std::vector<engine::Vector2> points, Color fill) {
    ShapePart p;
    p.kind = ShapePart::Kind::Polygon;
    p.points = std::move(points);
    p.fill = fill;
    return p;
}

// A hooded archer's head and shoulders, in the field's greens and golds.
engine::ShapeSpec ArcherPortrait() {
    engine::ShapeSpec spec;
    spec.width = spec.height = 256;
    spec.pixelsPerUnit = 100;
    const Color sky = Color::FromBytes(40, 62, 58), hood = Color::FromBytes(46, 104, 64),
                hoodDark = Color::FromBytes(30, 70, 44), skin = Color::FromBytes(226, 184, 140),
                gold = Color::FromBytes(214, 170, 72), eye = Color::FromBytes(30, 26, 22);
    // Parts are added from back to front, beginning with a box over the whole canvas; coordinates
    // are fractions of it, with y growing upwards.
    spec.Add(Part(ShapePart::Kind::Box, {0, 0, 1, 1}, sky));
    // Reaches from 0.35 to 1.05 in height, so the glow runs past the top edge.
    spec.Add(Part(ShapePart::Kind::SoftEllipse, {0.1f, 0.35f, 0.8f, 0.7f}, Color::FromBytes(70, 96, 80)));
    spec.Add(Poly({{0.08f, 0}, {0.92f, 0}, {0.8f, 0.3f}, {0.2f, 0.3f}}, hoodDark));     // shoulders
    spec.Add(Poly({{0.5f, 0.96f}, {0.82f, 0.5f}, {0.74f, 0.22f}, {0.26f, 0.22f}, {0.18f, 0.5f}}, hood));
    spec.Add(Part(ShapePart::Kind::Ellipse, {0.33f, 0.3f, 0.34f, 0.4f}, skin));          // face
    // The face reaches up to 0.3 + 0.4 = 0.7, so this brim, with its lower edge at 0.62, covers
    // the forehead and must come after it.
    spec.Add(Poly({{0.5f, 0.8f}, {0.7f, 0.62f}, {0.3f, 0.62f}}, hood));                  // hood's brim
    spec.Add(Part(ShapePart::Kind::Ellipse, {0.4f, 0.48f, 0.05f, 0.05f}, eye));
    spec.Add(Part(ShapePart::Kind::Ellipse, {0.55f, 0.48f, 0.05f, 0.05f}, eye));
    spec.Add(Part(ShapePart::Kind::Box, {0.2f, 0.2f, 0.6f, 0.04f}, gold));               // cloak clasp line
    spec.Add(Part(ShapePart::Kind::Ellipse, {0.46f, 0.17f, 0.08f, 0.08f}, gold, hoodDark, 2));
    return spec;
}

// After the shell's dialog layer (12).
MyGame::ScenePart dialogue("TD", 13, "CharacterDialogue", [](engine::Scene&) {
    // A portrait already registered under this name is kept, also when the scene loads again.
    if (!engine::SpriteRegistry::Has("ArcherPortrait"))
        engine::SpriteRegistry::RegisterGenerated("ArcherPortrait", ArcherPortrait());
    // Ties the path the panel uses to the sprite's name, before the panel is created below.
    engine::Resources::Alias(std::string(CharacterDialoguePanel::ArcherPortraitResourcePath), "ArcherPortrait");
    CharacterDialoguePanel::EnsureInstance();
});

}  // namespace
