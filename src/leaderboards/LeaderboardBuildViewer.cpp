/*
 * Draws the overlay that shows the build behind a leaderboard row: its cards, orbs, spells and
 * pets, and one card enlarged. A row's button carries the score's metadata text; a tap parses it,
 * fills the rows of a panel built on first use, then activates, lays out and places that panel
 * beside the player's name. The panel is kept and refilled between openings, and is rebuilt only
 * when its canvas, parent or neighbouring screen changes. Subscriptions of the lasting frame and
 * of the replaceable contents are held apart, so clearing the rows leaves the close buttons
 * working. Card views need an active, laid-out hierarchy, so each opening refreshes them at once
 * and again a frame later.
 */
#include "leaderboards/LeaderboardBuildViewer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "cards/Card.h"
#include "cards/Item.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiLayout.h"
#include "flask/FlaskManager.h"
#include "leaderboards/LeaderboardCardRebuild.h"
#include "leaderboards/LeaderboardManager.h"
#include "leaderboards/LeaderboardMetadataCodec.h"
#include "leaderboards/LeaderboardMetadataFields.h"
#include "leaderboards/LeaderboardRowUI.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using lbmeta::Blank;
using lbmeta::EqualsIgnoringCase;
using lbmeta::TrimView;

// The board's canvas is laid out for 1080 x 1920; the panel's texts are drawn larger than
// their nominal sizes so they stay readable on a phone.
constexpr float kText = 1.6f;

// Taps on it go no further (so the overlay's close button behind it never hears them).
class SwallowClicks : public engine::Behaviour<SwallowClicks>, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData&) override {}
};

// Names and card texts end up in rich text labels, so they are escaped first; otherwise a player
// name holding markup would be styled instead of shown as typed.
std::string Esc(std::string_view s) { return engine::RichText::Escape(s); }

// Returns the existing rect or adds one, so it can be called on a node however it was made.
engine::RectTransform* RectOf(GameObject* go) {
    auto* r = go->GetComponent<engine::RectTransform>();
    return r ? r : go->AddComponent<engine::RectTransform>();
}

// Adds the layout element on first use and returns the same one afterwards, so several hints can
// be set through repeated calls without stacking components.
engine::LayoutElement* Hints(GameObject* go) {
    auto* e = go->GetComponent<engine::LayoutElement>();
    return e ? e : go->AddComponent<engine::LayoutElement>();
}

// Fills the parent, leaving the same inset on all four sides.
void Stretch(engine::RectTransform* r, float inset = 0) {
    r->StretchToParent({inset, inset}, {-inset, -inset});
}

GameObject* Node(const std::string& name, engine::Transform* parent) {
    return engine::UiFactory::CreateNode(name, parent)->gameObject();
}

// Adds a row or column whose group sets its children's width and height, so children are sized
// through their layout hints and not by their own sizeDelta. Spare height is never forced onto the
// children; spare width is, when expandWidth is set.
engine::HorizontalOrVerticalLayoutGroup* Stack(GameObject* go, bool vertical, float spacing, engine::TextAnchor align,
                                                bool expandWidth) {
    engine::HorizontalOrVerticalLayoutGroup* g = vertical
                                                     ? static_cast<engine::HorizontalOrVerticalLayoutGroup*>(
                                                           go->AddComponent<engine::VerticalLayoutGroup>())
                                                     : go->AddComponent<engine::HorizontalLayoutGroup>();
    g->spacing = spacing;
    g->childAlignment = align;
    g->childControlWidth = g->childControlHeight = true;
    g->childForceExpandWidth = expandWidth;
    g->childForceExpandHeight = false;
    return g;
}

// Height follows the contents while the width stays whatever the parent's layout gives.
void FitHeight(GameObject* go) {
    go->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
}

}  // namespace

// ---- templates ----

void LeaderboardBuildViewer::RegisterCardTemplate(const std::string& name, GameObject* templ) {
    // An empty name or null template is ignored. Registering a name again replaces the earlier
    // template.
    if (!name.empty() && templ) namedTemplates_[name] = templ;
}

// An object found by name in the scene wins over a template registered under that name. The result
// can be null, also for a registered template that no longer exists, so callers must go on to
// their next choice.
GameObject* LeaderboardBuildViewer::ResolveLeaderboardPrefabAssetByName(std::string_view name) const {
    if (Blank(name)) return nullptr;
    if (GameObject* found = GameObject::Find(name)) return found;
    auto it = namedTemplates_.find(name);
    return it != namedTemplates_.end() ? it->second.get() : nullptr;
}

// Tries the assigned prefab, then the named one, then the flask manager's template. An eternal
// build that finds none of its own three falls through to the ordinary three, so it still gets a
// card, only in the plain look. Null comes back only when all the choices tried have failed.
GameObject* LeaderboardBuildViewer::ResolveLeaderboardCardPreviewPrefab(bool isEternal) const {
    FlaskManager* flask = FlaskManager::Instance;
    const bool flaskAlive = flask && flask->IsAlive();
    if (isEternal) {
        if (GameObject* t = leaderboardEternalCardStatsPrefab.get()) return t;
        if (GameObject* t = ResolveLeaderboardPrefabAssetByName("EternalCardPrefab")) return t;
        if (flaskAlive)
            if (GameObject* t = flask->CardStatsTemplate(true)) return t;
    }
    if (GameObject* t = leaderboardCardStatsPrefab.get()) return t;
    if (GameObject* t = ResolveLeaderboardPrefabAssetByName("FlaskManagerEquippeCardPreview")) return t;
    if (flaskAlive)
        if (GameObject* t = flask->CardStatsTemplate(false)) return t;
    return nullptr;
}

// ---- texts and scales ----

std::string LeaderboardBuildViewer::BuildLeaderboardCardPanelSubtitle(int rank,
                                                                      const std::optional<LeaderboardBossCardMetadata>& build) {
    // Ranks below 1 are shown as 1.
    std::string base = fmt::format("Rank #{}", std::max(1, rank));
    if (!build || build->bossWorldNumber < 1) return base;
    if (IsEternalWaveCardMetadata(*build)) return base + fmt::format(" - Wave {}", build->bossWorldNumber);
    // Turns the linear world number into a pair of ten stages each, both counted from 1. World 1
    // gives w = 0 and "1-1", world 10 gives 9 and "1-10", world 11 gives 10 and "2-1", world 25
    // gives 24 and "3-5".
    const int w = build->bossWorldNumber >= 2 ? build->bossWorldNumber - 1 : 0;
    return base + fmt::format(" - Boss World {}-{}", w / 10 + 1, w % 10 + 1);
}

// Either sign is enough: a window id, or the save slot "Eternal" in any letter case. For such a
// build bossWorldNumber is read as a wave, and the eternal card template is preferred.
bool LeaderboardBuildViewer::IsEternalWaveCardMetadata(const LeaderboardBossCardMetadata& build) {
    return !Blank(build.windowId) || EqualsIgnoringCase(build.saveSlot, "Eternal");
}

// The first card of the type wins, ignoring letter case. The pointer leads into build.bossCards,
// so it holds only while that build lives and its list is unchanged.
const LeaderboardBossCardMetadataEntry* LeaderboardBuildViewer::FindLeaderboardCardByType(
    const LeaderboardBossCardMetadata& build, std::string_view type) {
    if (Blank(type)) return nullptr;
    for (const auto& c : build.bossCards)
        if (EqualsIgnoringCase(c.type, type)) return &c;
    return nullptr;
}

// Parsing alone is not enough: metadata may parse and still hold nothing of a build. The answer
// only picks the button's tints; a row without a build can still be opened and then says so.
bool LeaderboardBuildViewer::HasLeaderboardBuildMetadata(std::string_view metadata) {
    const auto parsed = LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(metadata);
    return parsed && LeaderboardMetadataCodec::HasAnyLeaderboardBuildSnapshot(*parsed);
}

// The tuned width is raised to at least 260 before the multiplier is applied, so a zero or tiny
// setting still gives a usable panel.
float LeaderboardBuildViewer::GetLeaderboardCardDetailPanelWidth() const {
    return std::max(leaderboardCardDetailPanelWidth, 260.0f) * LeaderboardCardDetailPanelScaleMultiplier;
}

// Finds the scale at which slotCount cards fit side by side. From the panel width it takes 36 for
// the column's side padding, 12 for each gap between cards and 16 inside each slot. A 600 wide
// panel leaves 564: three cards get (564 - 24) / 3 - 16 = 164 each, four get (564 - 36) / 4 - 16 =
// 116. That width over the card's base width is the scale, held between 0.28 and 0.62.
float LeaderboardBuildViewer::ResolveLeaderboardDetailCardScale(int slotCount, float rootWidth) const {
    const int n = std::clamp(slotCount, 1, 4);
    float u = GetLeaderboardCardDetailPanelWidth();
    // The screen limits the panel only when its width is known; zero means not known yet. A 1080
    // wide root allows at most 1064.
    if (rootWidth > 0) u = std::min(u, std::max(rootWidth - 16, 180.0f));
    const float a = std::max(u - 36, 260.0f);
    const float per = (a - 12.0f * static_cast<float>(n - 1)) / static_cast<float>(n) - 16;
    return std::clamp(std::max(per, 86.0f) / LeaderboardCardPreviewBaseWidth, 0.28f, 0.62f);
}

float LeaderboardBuildViewer::ResolveLeaderboardDetailCardScale(int slotCount) const {
    // Before the panel exists there is no root to measure, so the width passes as 0 and only the
    // tuned panel width counts.
    return ResolveLeaderboardDetailCardScale(slotCount, rootRect_ ? rootRect_->rect().width : 0);
}

// The tuned scale is the floor: the result goes below it neither through the multiplier nor
// through the fit to the screen. Above it, the enlarged scale is cut to what fits with 56 units
// left over in width and in height. Without a root there is no screen to fit, and the multiplied
// scale is returned as it is.
float LeaderboardBuildViewer::GetLeaderboardExpandedCardScale() const {
    const float f = leaderboardCardExpandedScale;
    const float v = std::max(f, 0.1f) * LeaderboardCardExpandedScaleMultiplier;
    if (!rootRect_) return v;
    const engine::Rect r = rootRect_->rect();
    // Each side is raised to the tuned scale before the smaller is taken, so fit can never be less
    // than f.
    const float fit = std::min(std::max(f, (r.width - 56) / LeaderboardCardPreviewBaseWidth),
                               std::max(f, (r.height - 56) / LeaderboardCardPreviewBaseHeight));
    if (v < f) return f;
    return v > fit ? fit : v;
}

// ---- the row's button ----

namespace {

// The width a label's box asks for: its laid-out width, or its size before any layout.
float NameFieldWidth(const engine::RectTransform& rect) {
    // A width of 1 or less is taken as not laid out yet. The size is made absolute because
    // sizeDelta can be negative on a stretched rect.
    const float laidOut = rect.rect().width;
    return laidOut > 1 ? laidOut : std::abs(rect.sizeDelta.x);
}

}  // namespace

// Narrows the name field by the button's width and the gap, but not below the minimum width; a
// field already at or under the minimum keeps its size. It works from the current width, so a
// second call on the same label narrows it again. Names too long for the rest end in an ellipsis
// on one line.
void LeaderboardBuildViewer::ReserveLeaderboardRowNameDetailIconSpace(engine::Label& name) {
    engine::RectTransform* rect = name.rectTransform();
    if (!rect) return;
    const float width = NameFieldWidth(*rect);
    if (width > LeaderboardRowDetailButtonMinNameWidth)
        rect->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal,
                                        std::max(LeaderboardRowDetailButtonMinNameWidth,
                                                 width - LeaderboardRowDetailButtonHitWidth - LeaderboardRowDetailButtonGap));
    name.wordWrap = false;
    name.overflow = engine::TextOverflow::Ellipsis;
}

// Sets up one row's button: visibility, place, tints and click. It adds a subscription to
// row->clicks and removes none, so a row configured again must have had its earlier clicks dropped
// first, or one tap would open the panel more than once.
void LeaderboardBuildViewer::ConfigureLeaderboardCardDetailButton(LeaderboardRowUI* row, const std::string& playerName,
                                                                  int rank, const std::string& metadata) {
    if (!row) return;
    // The name itself never opens anything.
    if (engine::Label* name = row->NameText.get()) name->raycastTarget = false;
    engine::Button* button = row->BuildButton.get();
    if (!button) return;
    LeaderboardManager* lb = LeaderboardManager::Instance;
    // Without a manager the button is shown; the tuning can only switch it off when there is one.
    const bool shown = !lb || lb->Tuning().showBossCardDetailsOnNameClick;
    button->gameObject()->SetActive(shown);
    if (!shown) return;
    const bool hasBuild = HasLeaderboardBuildMetadata(metadata);
    // Just after the name as drawn, never past the name field's right edge and the gap.
    if (engine::Label* name = row->NameText.get(); name && name->rectTransform()) {
        const engine::RectTransform& field = *name->rectTransform();
        const float w = NameFieldWidth(field);
        // The name's preferred width can exceed the field when the text is cut by the ellipsis,
        // hence the upper limit. With a field 300 wide, a 120 wide name gives 120 plus the gap and
        // a 400 wide name gives 300 plus the gap.
        const float offset = std::clamp(name->preferredWidth() + LeaderboardRowDetailButtonGap, 0.0f,
                                        w + LeaderboardRowDetailButtonGap);
        if (auto* place = button->gameObject()->GetComponent<engine::RectTransform>()) {
            // The button takes the field's anchor so that both anchored positions count from the
            // same point, given a common parent.
            place->anchorMin = place->anchorMax = field.anchorMin;
            place->pivot = {0.5f, 0.5f};
            // anchoredPosition.x - w * pivot.x is the field's left edge whatever its pivot. Half
            // the hit width is added because the button is placed by its centre.
            place->anchoredPosition = {field.anchoredPosition.x - w * field.pivot.x + offset + LeaderboardRowDetailButtonHitWidth / 2,
                                       field.anchoredPosition.y};
            place->sizeDelta = {LeaderboardRowDetailButtonHitWidth, LeaderboardRowDetailButtonHitHeight};
        }
    }
    // The two tints tell a row with a build from one without.
    engine::ColorBlock colors = button->colors;
    colors.normalColor = hasBuild ? Color{0.3f, 0.22f, 0.1f, 0.22f} : Color{0.18f, 0.17f, 0.15f, 0.16f};
    colors.highlightedColor = colors.selectedColor = hasBuild ? Color{0.42f, 0.3f, 0.14f, 0.36f} : Color{0.26f, 0.24f, 0.2f, 0.28f};
    colors.pressedColor = hasBuild ? Color{0.24f, 0.17f, 0.08f, 0.42f} : Color{0.13f, 0.12f, 0.1f, 0.34f};
    colors.disabledColor = Color{0.45f, 0.43f, 0.38f, 0.65f};
    button->colors = colors;
    // The graphics below the button are optional and are skipped when absent, but a BackCard or
    // FrontCard that exists must carry an Image.
    engine::Transform* visual = button->transform().Find("Visual");
    if (visual)
        if (auto* image = visual->gameObject()->GetComponent<engine::Image>()) image->color = colors.normalColor;
    if (visual)
        if (auto* outline = visual->gameObject()->GetComponent<engine::Outline>())
            outline->effectColor = hasBuild ? Color{1, 0.74f, 0.22f, 0.42f} : Color{1, 0.84f, 0.55f, 0.22f};
    if (engine::Transform* back = button->transform().FindDeep("BackCard"))
        back->gameObject()->GetComponent<engine::Image>()->color =
            hasBuild ? Color{0.58f, 0.38f, 0.08f, 0.95f} : Color{0.38f, 0.32f, 0.22f, 0.72f};
    if (engine::Transform* front = button->transform().FindDeep("FrontCard"))
        front->gameObject()->GetComponent<engine::Image>()->color =
            hasBuild ? Color{1, 0.83f, 0.34f, 1} : Color{0.8f, 0.7f, 0.52f, 0.76f};
    // The click may come after the row or the viewer is gone, so both are held as Refs and tested.
    // Name, rank and metadata are captured by value, and the metadata is parsed afresh on opening.
    engine::Ref<LeaderboardRowUI> rowRef = row;
    engine::Ref<LeaderboardBuildViewer> self = this;
    row->clicks += button->onClick.Subscribe([self, rowRef, playerName, rank, metadata] {
        if (self && rowRef) self->ShowLeaderboardCardDetailPanel(rowRef.get(), playerName, rank, metadata);
    });
}

// ---- building the panel ----

engine::Transform* LeaderboardBuildViewer::ResolveLeaderboardCardDetailParent(engine::Canvas* canvas,
                                                                              GameObject*& sortAfter) const {
    // sortAfter is set only when the overlay becomes a sibling of the rank panel; for the safe
    // area and the bare canvas it stays null. The choice goes from the nearest match to the most
    // general one.
    sortAfter = nullptr;
    if (GameObject* screen = rankPanel.get(); screen && screen->transform().parent()) {
        sortAfter = screen;
        return screen->transform().parent();
    }
    if (GameObject* area = safeArea.get()) return &area->transform();
    return canvas ? &canvas->transform() : nullptr;
}

// Looks the canvas up again if its reference is empty, so it can be called at any time once root_
// is set. Without overrideSorting the order below would have no effect on a nested canvas.
void LeaderboardBuildViewer::ConfigureLeaderboardCardDetailOverlayCanvas() {
    GameObject* root = root_.get();
    if (!root) return;
    if (!overlayCanvas_) overlayCanvas_ = root->GetComponent<engine::Canvas>();
    if (engine::Canvas* c = overlayCanvas_.get()) {
        // Above the board, below the shared tooltip's layer.
        c->overrideSorting = true;
        c->sortingOrder = LeaderboardCardDetailOverlaySortingOrder;
    }
}

void LeaderboardBuildViewer::BringLeaderboardCardDetailOverlayToFront() {
    GameObject* root = root_.get();
    if (!root) return;
    ConfigureLeaderboardCardDetailOverlayCanvas();
    // The rank panel may have been moved under another parent since the overlay was built. The
    // overlay follows it, and parent_ is updated too, so the next check for reuse does not take
    // the move for a change and rebuild.
    if (GameObject* after = sortAfter_.get())
        if (engine::Transform* p = after->transform().parent(); p && p != root->transform().parent()) {
            root->transform().SetParent(p, false);
            parent_ = p->gameObject();
        }
    root->transform().SetAsLastSibling();
}

engine::Label* LeaderboardBuildViewer::CreateLeaderboardPanelText(engine::Transform* parent, const std::string& name,
                                                                  float size) {
    auto* label = engine::UiFactory::CreateLabel(name, parent, "", size * kText);
    label->richText = true;
    label->color = Color::White();
    label->raycastTarget = false;
    return label;
}

// Builds the overlay once and reuses it while canvas, parent and neighbouring screen are the same.
// When no canvas or parent can be found it returns with everything as it was, so callers must test
// root_ afterwards.
void LeaderboardBuildViewer::EnsureLeaderboardCardDetailPanel(engine::Label* styleSource) {
    engine::Canvas* canvas = styleSource ? styleSource->gameObject()->GetComponentInParent<engine::Canvas>() : nullptr;
    if (!canvas && rankPanel) canvas = rankPanel->GetComponentInParent<engine::Canvas>();
    if (!canvas) return;
    GameObject* sortAfter = nullptr;
    engine::Transform* parent = ResolveLeaderboardCardDetailParent(canvas, sortAfter);
    if (!parent) return;
    if (root_ && canvas_.get() == canvas && parent_.get() == parent->gameObject() && sortAfter_.get() == sortAfter) return;
    // The old overlay goes with its frame's subscriptions: chrome_ is emptied before the new
    // buttons are subscribed, otherwise it would keep those of the destroyed ones.
    if (GameObject* old = root_.get()) engine::Destroy(old);
    canvas_ = canvas;
    parent_ = parent->gameObject();
    sortAfter_ = sortAfter;
    chrome_.Clear();
    engine::Ref<LeaderboardBuildViewer> self = this;

    // The root covers the screen: a tap around the panel closes it.
    GameObject* root = Node("LeaderboardCardDetailOverlay", parent);
    rootRect_ = RectOf(root);
    Stretch(rootRect_.get());
    overlayCanvas_ = root->AddComponent<engine::Canvas>();
    auto* shade = root->AddComponent<engine::Image>();
    // Nearly clear, yet still a graphic that catches taps; the close button on the root needs one
    // to be hit.
    shade->color = Color{0, 0, 0, 0.01f};
    chrome_ += root->AddComponent<engine::Button>()->onClick.Subscribe([self] {
        if (self) self->HideLeaderboardCardDetailPanel();
    });
    // root_ has to be set before the next two calls, which both work on it and return at once when
    // it is empty.
    root_ = root;
    ConfigureLeaderboardCardDetailOverlayCanvas();
    BringLeaderboardCardDetailOverlayToFront();

    auto* panelImage = engine::UiFactory::CreateImage("Panel", &root->transform(), Color{0.16f, 0.16f, 0.15f, 0.98f});
    GameObject* panel = panelImage->gameObject();
    panelRect_ = panelImage->rectTransform();
    panelRect_->anchorMin = panelRect_->anchorMax = {0.5f, 0.5f};
    // The pivot is at the middle of the top edge: a change of height moves only the bottom, and
    // the placing code treats y as the panel's top.
    panelRect_->pivot = {0.5f, 1};
    auto* outline = panel->AddComponent<engine::Outline>();
    outline->effectColor = Color{0.92f, 0.91f, 0.84f, 0.95f};
    outline->effectDistance = {1.4f, -1.4f};
    auto* column = Stack(panel, true, 12, engine::TextAnchor::UpperCenter, true);
    column->padding = {18, 18, 14, 16};
    Hints(panel)->preferredWidth = GetLeaderboardCardDetailPanelWidth();
    auto* fit = panel->AddComponent<engine::ContentSizeFitter>();
    fit->horizontalFit = fit->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    // The panel lies inside the root, whose button closes everything. A tap on the panel would be
    // passed up to that button if nothing here handled it.
    panel->AddComponent<SwallowClicks>();
    engine::Transform* p = &panel->transform();

    // Header: a spacer that balances the close button, the two titles, the close button.
    GameObject* header = Node("Header", p);
    Stack(header, false, 6, engine::TextAnchor::MiddleCenter, false);
    Hints(header)->minHeight = 54 * kText;
    GameObject* spacer = Node("LeftSpacer", &header->transform());
    // Same width as the close button, 34 * 1.6 = 54.4, so the titles between them sit in the true
    // middle of the header.
    Hints(spacer)->preferredWidth = Hints(spacer)->preferredHeight = 34 * kText;
    GameObject* titles = Node("TitleStack", &header->transform());
    Stack(titles, true, 0, engine::TextAnchor::MiddleCenter, true);
    Hints(titles)->flexibleWidth = 1;
    nameText_ = CreateLeaderboardPanelText(&titles->transform(), "PlayerName", 20);
    nameText_->bold = true;
    nameText_->alignment = engine::TextAnchor::MiddleCenter;
    nameText_->wordWrap = false;
    nameText_->overflow = engine::TextOverflow::Ellipsis;
    rankText_ = CreateLeaderboardPanelText(&titles->transform(), "RankText", 14);
    rankText_->alignment = engine::TextAnchor::MiddleCenter;
    rankText_->color = Color{0.78f, 0.73f, 0.62f, 1};
    rankText_->wordWrap = false;
    rankText_->overflow = engine::TextOverflow::Ellipsis;
    auto* closeImage = engine::UiFactory::CreateImage("Close", &header->transform(), Color{0.31f, 0.28f, 0.21f, 1});
    Hints(closeImage->gameObject())->preferredWidth = Hints(closeImage->gameObject())->preferredHeight = 34 * kText;
    auto* closeLabel = CreateLeaderboardPanelText(&closeImage->transform(), "Label", 18);
    closeLabel->SetText("X");
    closeLabel->bold = true;
    closeLabel->alignment = engine::TextAnchor::MiddleCenter;
    Stretch(closeLabel->rectTransform());
    chrome_ += closeImage->gameObject()->AddComponent<engine::Button>()->onClick.Subscribe([self] {
        if (self) self->HideLeaderboardCardDetailPanel();
    });

    GameObject* cards = Node("Cards", p);
    Stack(cards, false, 12, engine::TextAnchor::UpperCenter, true);
    FitHeight(cards);
    Hints(cards)->flexibleWidth = 1;
    cards_ = cards;
    // Makes one titled-by-name section with a row in it and returns the row, which is what gets
    // filled and cleared later. Both fit their height to the contents. The order of the calls
    // below is the order on screen.
    auto section = [&](const char* rowName, float spacing) {
        GameObject* s = Node(std::string(rowName) + "Section", p);
        Stack(s, true, 0, engine::TextAnchor::UpperCenter, true);
        FitHeight(s);
        Hints(s)->flexibleWidth = 1;
        GameObject* row = Node(rowName, &s->transform());
        Stack(row, false, spacing, engine::TextAnchor::MiddleCenter, true);
        FitHeight(row);
        Hints(row)->flexibleWidth = 1;
        return row;
    };
    orbs_ = section("Orbs", 14);
    pets_ = section("Pets", 12);
    spells_ = section("Spells", 9);

    // The enlarged card: a dark cover (a tap on it hides the card) holding the card.
    auto* cover = engine::UiFactory::CreateImage("ExpandedCardOverlay", &root->transform(), Color{0, 0, 0, 0.58f});
    Stretch(cover->rectTransform());
    chrome_ += cover->gameObject()->AddComponent<engine::Button>()->onClick.Subscribe([self] {
        if (self) self->HideLeaderboardExpandedCard();
    });
    auto* holder = engine::UiFactory::CreateImage("ExpandedCardHolder", &cover->transform(), Color{0, 0, 0, 0.01f});
    holder->rectTransform()->anchorMin = holder->rectTransform()->anchorMax = {0.5f, 0.5f};
    holder->rectTransform()->pivot = {0.5f, 0.5f};
    holder->rectTransform()->anchoredPosition = {0, 0};
    holder->rectTransform()->sizeDelta = {LeaderboardCardPreviewBaseWidth, LeaderboardCardPreviewBaseHeight};
    holder->gameObject()->AddComponent<SwallowClicks>();
    expandedRoot_ = cover->gameObject();
    expandedHolder_ = holder->gameObject();
    // Both start hidden; the root is activated only after its rows have been filled.
    cover->gameObject()->SetActive(false);
    root->SetActive(false);
}

// ---- opening and closing ----

bool LeaderboardBuildViewer::IsOpen() const { return root_ && root_->activeSelf(); }
// The cover can stay active by itself while the root is hidden, so the panel's own state is asked
// first.
bool LeaderboardBuildViewer::IsExpanded() const { return IsOpen() && expandedRoot_ && expandedRoot_->activeSelf(); }

// Drops the handle of the pending second pass; the panel is neither hidden nor emptied here.
void LeaderboardBuildViewer::OnDisable() { refresh_ = {}; }

// The enlarged card is closed first, so the next opening starts with the plain panel. The rows
// keep their contents until they are refilled.
void LeaderboardBuildViewer::HideLeaderboardCardDetailPanel() {
    HideLeaderboardExpandedCard();
    if (GameObject* r = root_.get()) r->SetActive(false);
}

void LeaderboardBuildViewer::ClearLeaderboardCardDetailRows() {
    for (GameObject* row : {cards_.get(), orbs_.get(), pets_.get(), spells_.get()}) {
        if (!row) continue;
        // Goes from the last child to the first, since each immediate destruction shortens the
        // list. Destroying at once matters too: the layout is rebuilt in the same call, and old
        // children still present would be measured with the new ones.
        for (int i = row->transform().childCount() - 1; i >= 0; --i)
            engine::DestroyImmediate(row->transform().GetChild(i)->gameObject());
    }
    contentClicks_.Clear();
}

// The order matters: the rows are filled while any earlier contents are gone, then the root is
// activated, the views refreshed and the layout rebuilt, and only then is the panel placed,
// because placing reads its final height. Without a name label there is nothing to anchor to, and
// nothing opens.
void LeaderboardBuildViewer::ShowLeaderboardCardDetailPanel(LeaderboardRowUI* row, std::string_view playerName, int rank,
                                                            std::string_view metadata) {
    if (!row || !row->NameText) return;
    EnsureLeaderboardCardDetailPanel(row->NameText.get());
    if (!root_ || !panelRect_) return;
    HideLeaderboardExpandedCard();
    const std::string name = Blank(playerName) ? std::string("Unknown") : std::string(TrimView(playerName));
    nameText_->SetText(Esc(name));
    // Kept as a member because the cards found while filling the rows are pointers into it. Text
    // that does not parse leaves it empty, which gives a subtitle with the rank alone and the "No
    // card data" row.
    shown_ = LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(metadata);
    rankText_->SetText(BuildLeaderboardCardPanelSubtitle(rank, shown_));
    ClearLeaderboardCardDetailRows();
    PopulateLeaderboardCardRows(shown_);
    root_->SetActive(true);
    BringLeaderboardCardDetailOverlayToFront();
    LeaderboardCardRebuild::RefreshLeaderboardCardViews(root_.get());
    engine::UiLayout::ForceRebuildLayoutImmediate(panelRect_.get());
    PositionLeaderboardCardDetailPanel(row->NameText->rectTransform());
    // Card views are drawn right only once active and laid out: a second pass a frame later.
    StopRoutine(refresh_);
    // One handle serves the panel and the enlarged card, so the pass still pending is stopped
    // before a new one takes its place.
    refresh_ = StartRoutine(RefreshLeaderboardCardViewsAfterActivation());
}

engine::Routine LeaderboardBuildViewer::RefreshLeaderboardCardViewsAfterActivation() {
    co_await engine::NextFrame{};
    // The overlay may have been destroyed during the frame waited, so both references are read
    // anew. The panel is laid out again but not placed again.
    if (GameObject* r = root_.get()) LeaderboardCardRebuild::RefreshLeaderboardCardViews(r);
    if (engine::RectTransform* panel = panelRect_.get()) engine::UiLayout::ForceRebuildLayoutImmediate(panel);
    refresh_ = {};
}

// Puts the top of the panel 18 below the centre of the name, then moves it as needed to stay 8
// inside the root. If the point cannot be converted, the panel stays where it was.
void LeaderboardBuildViewer::PositionLeaderboardCardDetailPanel(engine::RectTransform* anchor) {
    engine::RectTransform* panel = panelRect_.get();
    engine::RectTransform* root = rootRect_.get();
    if (!panel || !root || !anchor) return;
    Vector2 p;
    if (!root->ScreenPointToLocalPoint(anchor->ScreenCenter(), p)) return;
    const engine::Rect r = root->rect();
    const float maxW = std::max(r.width - 16, 180.0f);
    const float want = std::min(GetLeaderboardCardDetailPanelWidth(), maxW);
    // A changed width can change the height, which is read just below, so the layout is rebuilt
    // first. A difference up to 0.01 counts as none and saves the rebuild.
    if (auto* hints = Hints(panel->gameObject()); std::fabs(hints->preferredWidth - want) > 0.01f) {
        hints->preferredWidth = want;
        engine::UiLayout::ForceRebuildLayoutImmediate(panel);
    }
    const engine::Rect pr = panel->rect();
    const float half = std::min(std::max(pr.width, 180.0f), maxW) / 2;
    // In a 1080 wide root running from -540 to 540, a 600 wide panel may have its centre from -232
    // to 232. The max around the upper limit keeps it from falling under the lower one, which
    // std::clamp does not allow.
    const float x = std::clamp(p.x, r.xMin() + half + 8, std::max(r.xMin() + half + 8, r.xMax() - half - 8));
    // y is the top edge, so the lower limit adds the whole height. In a root from -960 to 960 a
    // 900 high panel may have its top from -52 to 952: a name at -300 asks for -318 and gets -52.
    // A panel too tall for the root keeps its bottom on screen and runs over the top.
    const float y = std::clamp(p.y - 18, r.yMin() + std::max(pr.height, 160.0f) + 8,
                               std::max(r.yMin() + std::max(pr.height, 160.0f) + 8, r.yMax() - 8));
    panel->anchoredPosition = {x, y};
}

// ---- contents ----

void LeaderboardBuildViewer::CreateLeaderboardCardInfoRow(const std::string& text) {
    auto* back = engine::UiFactory::CreateImage("InfoRow", &cards_->transform(), Color{0.14f, 0.15f, 0.17f, 0.95f});
    back->raycastTarget = false;
    auto* row = Stack(back->gameObject(), false, 0, engine::TextAnchor::MiddleLeft, false);
    row->padding = {10, 10, 8, 8};
    Hints(back->gameObject())->minHeight = 50 * kText;
    Hints(back->gameObject())->flexibleWidth = 1;
    engine::Label* label = CreateLeaderboardPanelText(&back->transform(), "Text", 15);
    label->SetText(text);
    label->alignment = engine::TextAnchor::MiddleLeft;
    label->color = Color{0.86f, 0.88f, 0.9f, 1};
    label->wordWrap = true;
    Hints(label->gameObject())->flexibleWidth = 1;
}

void LeaderboardBuildViewer::PopulateLeaderboardCardRows(const std::optional<LeaderboardBossCardMetadata>& build) {
    // A version below 1 is the default of an unfilled build and is treated like no build at all;
    // the orb, pet and spell rows then stay empty.
    if (!build || build->cardMetaVersion < 1) {
        CreateLeaderboardCardInfoRow("No card data saved for this score yet.");
        return;
    }
    const bool eternal = IsEternalWaveCardMetadata(*build);
    const LeaderboardBossCardMetadataEntry* artifact = FindLeaderboardCardByType(*build, "Artifact");
    // The scale has to be known before the first slot is made, since a fourth card makes all of
    // them smaller.
    const float scale = ResolveLeaderboardDetailCardScale(artifact ? 4 : 3);
    // These three slots are made even without a card, so the places stay the same from build to
    // build; the artifact slot appears only when there is one.
    for (const char* type : {"Bow", "Armor", "Spell"})
        CreateLeaderboardCardPreviewSlot(type, FindLeaderboardCardByType(*build, type), eternal, scale);
    if (artifact) CreateLeaderboardCardPreviewSlot("Artifact", artifact, eternal, scale);
    CreateLeaderboardSlotRows(*build);
}

// Shows the card, or a placeholder saying what is lacking. The checks run from cheap to costly: an
// entry at all, recorded stats, then an item rebuilt from them with lines to draw, and last the
// view. The slot keeps its size in every case, so the row stays even.
void LeaderboardBuildViewer::CreateLeaderboardCardPreviewSlot(const std::string& label,
                                                              const LeaderboardBossCardMetadataEntry* card, bool isEternal,
                                                              float s) {
    constexpr float W = LeaderboardCardPreviewBaseWidth, H = LeaderboardCardPreviewBaseHeight;
    auto* slot = engine::UiFactory::CreateImage(label + "PreviewSlot", &cards_->transform(),
                                                card ? Color{0.1f, 0.1f, 0.095f, 0.72f} : Color{0.09f, 0.09f, 0.085f, 0.48f});
    slot->raycastTarget = false;
    auto* column = Stack(slot->gameObject(), true, 0, engine::TextAnchor::UpperCenter, false);
    column->padding = {5, 5, 6, 6};
    auto* hints = Hints(slot->gameObject());
    // The floors keep a slot wide enough for a placeholder when the scale is small. The minimum
    // width adds just the 5 + 5 of side padding; the preferred one leaves 4 more.
    hints->preferredWidth = std::max(s * W + 14, 132.0f);
    hints->preferredHeight = std::max(s * H + 14, 210.0f);
    hints->minWidth = std::max(s * W + 10, 108.0f);
    hints->minHeight = std::max(s * H + 10, 188.0f);
    hints->flexibleWidth = 1;
    GameObject* holder = Node("CardHolder", &slot->transform());
    Hints(holder)->preferredWidth = s * W;
    Hints(holder)->preferredHeight = s * H;
    auto placeholder = [&](const std::string& text) {
        engine::Label* l = CreateLeaderboardPanelText(&holder->transform(), "Placeholder", 12);
        l->SetText("<i>" + Esc(text) + "</i>");
        l->alignment = engine::TextAnchor::MiddleCenter;
        l->color = Color{0.72f, 0.72f, 0.68f, 1};
        l->wordWrap = true;
        Stretch(l->rectTransform(), 4);
    };
    // A missing card is an ordinary outcome, as no card may have been worn long enough, so it is
    // not logged; an entry that exists but cannot be drawn is.
    if (!card) {
        placeholder("No majority card");
        return;
    }
    if (!LeaderboardCardRebuild::HasLeaderboardCardStatSnapshot(card)) {
        placeholder("No stat snapshot");
        engine::Log::Warning("[LB Cards] Slot '" + label + "' has no stat snapshot (type=" + card->type + ", name=" +
                             card->name + ").");
        return;
    }
    const std::shared_ptr<Item> item = LeaderboardCardRebuild::CreateItemFromLeaderboardCard(card);
    if (!LeaderboardCardRebuild::HasRenderableLeaderboardCardStats(item.get())) {
        placeholder("No renderable stats");
        engine::Log::Warning("[LB Cards] Slot '" + label + "' has no renderable stat lines (type=" + card->type +
                             ", name=" + card->name + ").");
        return;
    }
    GameObject* view = LeaderboardCardRebuild::CreateLeaderboardCardView(item, &holder->transform(),
                                                                       ResolveLeaderboardCardPreviewPrefab(isEternal), s);
    if (!view) {
        placeholder(Blank(card->name) ? std::string("Card data missing") : card->name);
        return;
    }
    // A clear area over the card opens it enlarged.
    auto* click = engine::UiFactory::CreateImage("ClickArea", &holder->transform(), Color{1, 1, 1, 0.01f});
    Stretch(click->rectTransform());
    // Keeps the area out of any layout on the holder, so its stretched anchors go on covering the
    // card.
    Hints(click->gameObject())->ignoreLayout = true;
    // A copy, because card points into shown_, which the next opening replaces.
    const LeaderboardBossCardMetadataEntry entry = *card;
    engine::Ref<LeaderboardBuildViewer> self = this;
    contentClicks_ += click->gameObject()->AddComponent<engine::Button>()->onClick.Subscribe([self, entry, isEternal] {
        if (self) self->ShowLeaderboardExpandedCard(entry, isEternal);
    });
}

// ---- the enlarged card ----

void LeaderboardBuildViewer::ShowLeaderboardExpandedCard(const LeaderboardBossCardMetadataEntry& card, bool isEternal) {
    GameObject* cover = expandedRoot_.get();
    GameObject* holder = expandedHolder_.get();
    if (!cover || !holder) return;
    for (int i = holder->transform().childCount() - 1; i >= 0; --i)
        engine::DestroyImmediate(holder->transform().GetChild(i)->gameObject());
    const std::shared_ptr<Item> item = LeaderboardCardRebuild::CreateItemFromLeaderboardCard(&card);
    const float scale = GetLeaderboardExpandedCardScale();
    // The holder is sized to the scaled card, so taps on the card are swallowed and those around
    // it reach the cover.
    RectOf(holder)->sizeDelta = {scale * LeaderboardCardPreviewBaseWidth, scale * LeaderboardCardPreviewBaseHeight};
    LeaderboardCardRebuild::CreateLeaderboardCardView(item, &holder->transform(),
                                                    ResolveLeaderboardCardPreviewPrefab(isEternal), scale);
    cover->SetActive(true);
    cover->transform().SetAsLastSibling();
    // Runs after activation for the same reason as on opening the panel. The later pass refreshes
    // from the root, so it also does the work of a panel pass stopped below.
    LeaderboardCardRebuild::RefreshLeaderboardCardViews(cover);
    StopRoutine(refresh_);
    refresh_ = StartRoutine(RefreshLeaderboardCardViewsAfterActivation());
}

// Can be called when nothing is enlarged or no panel was ever built. The view is destroyed, not
// just hidden, so the holder is empty for the next card.
void LeaderboardBuildViewer::HideLeaderboardExpandedCard() {
    if (GameObject* cover = expandedRoot_.get()) cover->SetActive(false);
    if (GameObject* holder = expandedHolder_.get())
        for (int i = holder->transform().childCount() - 1; i >= 0; --i)
            engine::DestroyImmediate(holder->transform().GetChild(i)->gameObject());
}
