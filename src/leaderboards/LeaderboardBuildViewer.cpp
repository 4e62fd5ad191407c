#include "leaderboards/LeaderboardBuildViewer.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/LeaderboardManager.h"

namespace {

using engine::Color;
using engine::GameObject;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string Esc(std::string_view s) { return engine::RichText::Escape(s); }

engine::RectTransform* Rect(GameObject* go) {
    auto* r = go->GetComponent<engine::RectTransform>();
    return r ? r : go->AddComponent<engine::RectTransform>();
}

engine::Label* Text(engine::Transform* parent, const char* name, const std::string& text, float size, Color color,
                    float height) {
    auto* label = engine::UiFactory::CreateLabel(name, parent, text, size);
    label->raycastTarget = false;
    label->color = color;
    label->alignment = engine::TextAnchor::MiddleCenter;
    auto* e = label->gameObject()->AddComponent<engine::LayoutElement>();
    e->preferredHeight = height;
    e->minHeight = height;
    return label;
}

GameObject* Row(engine::Transform* parent, const char* name, float spacing, float height) {
    auto* node = engine::UiFactory::CreateNode(name, parent);
    auto* row = node->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = spacing;
    row->childForceExpandWidth = true;
    auto* e = node->gameObject()->AddComponent<engine::LayoutElement>();
    e->preferredHeight = height;
    e->minHeight = height;
    return node->gameObject();
}

// Slots shown: the recorded count grown to the highest filled slot; the player's own
// counts stand in where nothing was recorded.
int SlotCount(int recorded, int highest, int cap, bool growToCap) {
    if (recorded > 0) return std::min(std::max(recorded, highest + 1), cap);
    if (highest >= 0) return growToCap ? cap : std::clamp(highest + 1, 1, 3);
    return cap;
}

}  // namespace

std::string LeaderboardBuildViewer::BuildLeaderboardCardPanelSubtitle(int rank,
                                                                      const std::optional<LeaderboardBossCardMetadata>& build) {
    std::string base = fmt::format("Rank #{}", std::max(1, rank));
    if (!build || build->bossWorldNumber < 1) return base;
    if (IsEternalWaveCardMetadata(*build)) return base + fmt::format(" - Wave {}", build->bossWorldNumber);
    const int w = build->bossWorldNumber >= 2 ? build->bossWorldNumber - 1 : 0;
    return base + fmt::format(" - Boss World {}-{}", w / 10 + 1, w % 10 + 1);
}

bool LeaderboardBuildViewer::IsEternalWaveCardMetadata(const LeaderboardBossCardMetadata& build) {
    return !Trim(build.windowId).empty() || EqualsIgnoringCase(build.saveSlot, "Eternal");
}

float LeaderboardBuildViewer::ResolveLeaderboardDetailCardScale(int slotCount, float rootWidth) const {
    const int n = std::clamp(slotCount, 1, 4);
    float u = std::max(leaderboardCardDetailPanelWidth, 260.0f) * 1.5f;
    if (rootWidth > 0) u = std::min(u, std::max(rootWidth - 16, 180.0f));
    const float a = std::max(u - 36, 260.0f);
    const float per = (a - 12.0f * static_cast<float>(n - 1)) / static_cast<float>(n) - 16;
    return std::clamp(std::max(per, 86.0f) / LeaderboardCardPreviewBaseWidth, 0.28f, 0.62f);
}

const LeaderboardBossCardMetadataEntry* LeaderboardBuildViewer::FindLeaderboardCardByType(
    const LeaderboardBossCardMetadata& build, std::string_view type) {
    if (Trim(type).empty()) return nullptr;
    for (const auto& c : build.bossCards)
        if (EqualsIgnoringCase(c.type, type)) return &c;
    return nullptr;
}

std::string LeaderboardBuildViewer::CardSummary(const LeaderboardBossCardMetadataEntry& c) {
    std::string s = "<b>" + Esc(c.name.empty() ? "Card data missing" : c.name) + "</b>\n";
    s += fmt::format("{} Lv {}", Esc(c.rarity), std::max(1, c.level));
    auto line = [&s](const char* name, double v, const char* unit = "") {
        if (v > 0) s += fmt::format("\n{} {}{}", name, v, unit);
    };
    auto text = [&s](const char* name, const std::string& v) {
        if (!Trim(v).empty() && v != "0") s += "\n" + std::string(name) + " " + Esc(v);
    };
    text("Soul power", c.soulPower);
    line("Attack", c.attack);
    line("Attack speed", c.attackSpeed);
    line("Crit", c.critChance * 100, "%");
    line("Crit damage", c.critDamage);
    text("HP", c.flatHP);
    line("Max HP", c.maxHPPercent, "%");
    line("Spell damage", c.spellDamageGlobal, "%");
    if (!Trim(c.legendaryPrefix).empty()) s += "\n*" + Esc(c.legendaryPrefix);
    if (!Trim(c.mythicEffect).empty()) s += "\n" + Esc(c.mythicEffect);
    return s;
}

bool LeaderboardBuildViewer::IsOpen() const { return root_ && root_->activeSelf(); }

void LeaderboardBuildViewer::Hide() {
    if (GameObject* r = root_.get()) r->SetActive(false);
}

void LeaderboardBuildViewer::Ensure(engine::Transform* parent) {
    if (root_ && root_->transform().parent() == parent) return;
    if (root_) engine::Destroy(root_.get());
    // The root covers the screen: a tap around the panel closes it.
    auto* back = engine::UiFactory::CreateImage("LeaderboardCardDetailOverlay", parent, Color{0, 0, 0, 0.01f});
    back->rectTransform()->StretchToParent();
    auto* close = back->gameObject()->AddComponent<engine::Button>();
    chrome_.Clear();
    chrome_ += close->onClick.Subscribe([this] { Hide(); });
    root_ = back->gameObject();

    auto* panelImage = engine::UiFactory::CreateImage("Panel", &back->transform(), Color{0.16f, 0.16f, 0.15f, 0.98f});
    // Taps on the panel itself do not close it.
    panelImage->gameObject()->AddComponent<engine::Button>();
    panel_ = panelImage->rectTransform();
    panel_->sizeDelta = {900, 1000};
    auto* column = panelImage->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 12;
    column->padding.left = column->padding.right = 18;
    column->padding.top = 14;
    column->padding.bottom = 16;
    column->childForceExpandHeight = false;
    engine::Transform* p = &panelImage->transform();
    nameText_ = Text(p, "PlayerName", "", 40, Color::White(), 50);
    nameText_->bold = true;
    rankText_ = Text(p, "RankText", "", 30, Color{0.78f, 0.73f, 0.62f, 1}, 40);
    cards_ = Row(p, "Cards", 12, 440);
    orbs_ = Row(p, "Orbs", 14, 120);
    pets_ = Row(p, "Pets", 12, 120);
    spells_ = Row(p, "Spells", 9, 120);
    GameObject* x = engine::UiFactory::CreateButton("Close", &back->transform(), "X")->gameObject();
    Rect(x)->anchoredPosition = {400, 470};
    Rect(x)->sizeDelta = {70, 70};
    chrome_ += x->GetComponent<engine::Button>()->onClick.Subscribe([this] { Hide(); });
}

void LeaderboardBuildViewer::ClearRows() {
    for (GameObject* row : {cards_.get(), orbs_.get(), pets_.get(), spells_.get()}) {
        if (!row) continue;
        for (int i = row->transform().childCount() - 1; i >= 0; --i)
            engine::DestroyImmediate(row->transform().GetChild(i)->gameObject());
    }
    slotLabels_.clear();
    slotClicks_.Clear();
}

void LeaderboardBuildViewer::Show(engine::Transform* parent, std::string_view playerName, int rank, std::string_view metadata) {
    if (!parent) return;
    Ensure(parent);
    root_->SetActive(true);
    root_->transform().SetAsLastSibling();
    const std::string name = Trim(playerName).empty() ? "Unknown" : Trim(playerName);
    nameText_->SetText(Esc(name));
    const std::optional<LeaderboardBossCardMetadata> build = LeaderboardManager::ParseLeaderboardBossCardMetadata(metadata);
    rankText_->SetText(BuildLeaderboardCardPanelSubtitle(rank, build));
    ClearRows();
    Populate(build);
}

void LeaderboardBuildViewer::AddPreviewSlot(const std::string& label, const LeaderboardBossCardMetadataEntry* card, float scale) {
    slotLabels_.push_back(label);
    auto* slot = engine::UiFactory::CreateImage(label + "PreviewSlot", &cards_->transform(),
                                                card ? Color{0.1f, 0.1f, 0.095f, 0.72f} : Color{0.09f, 0.09f, 0.085f, 0.48f});
    auto* e = slot->gameObject()->AddComponent<engine::LayoutElement>();
    e->preferredWidth = std::max(scale * LeaderboardCardPreviewBaseWidth + 14, 132.0f);
    e->preferredHeight = std::max(scale * LeaderboardCardPreviewBaseHeight + 14, 210.0f);
    auto* title = engine::UiFactory::CreateLabel("Title", &slot->transform(), label, 26);
    title->raycastTarget = false;
    title->bold = true;
    title->alignment = engine::TextAnchor::UpperCenter;
    title->rectTransform()->StretchToParent();
    std::string body = card ? (LeaderboardManager::IsRenderableBossCardEntry(*card) ? CardSummary(*card) : "No renderable stats")
                            : "No majority card";
    auto* text = engine::UiFactory::CreateLabel(card ? "Card" : "Placeholder", &slot->transform(), body, 22);
    text->raycastTarget = false;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->rectTransform()->StretchToParent();
    text->rectTransform()->sizeDelta = {-8, -50};
}

void LeaderboardBuildViewer::AddSlotRow(GameObject* row, int count, int mask, const std::vector<std::string>& filled,
                                        const std::vector<int>& filledSlots) {
    for (int i = 0; i < count; ++i) {
        std::string text;
        for (size_t k = 0; k < filledSlots.size(); ++k)
            if (filledSlots[k] == i) text = filled[k];
        const bool unlocked = !text.empty() || mask < 0 || (mask & (1 << i)) != 0;
        auto* slot = engine::UiFactory::CreateImage("Slot" + std::to_string(i), &row->transform(),
                                                    text.empty() ? Color{0.08f, 0.08f, 0.075f, 0.96f} : Color{0.2f, 0.2f, 0.26f, 1});
        auto* label = engine::UiFactory::CreateLabel("Text", &slot->transform(), text.empty() ? (unlocked ? "" : "Locked") : text, 20);
        label->raycastTarget = false;
        label->alignment = engine::TextAnchor::MiddleCenter;
        label->color = unlocked ? Color{0.82f, 0.8f, 0.7f, 1} : Color{0.66f, 0.66f, 0.62f, 1};
        label->rectTransform()->StretchToParent();
        // A tap tells what the slot held, or why it is empty.
        auto* button = slot->gameObject()->AddComponent<engine::Button>();
        const std::string tip = !text.empty() ? text : unlocked ? "Not occupied" : "Not unlocked";
        engine::Transform* anchor = &slot->transform();
        slotClicks_ += button->onClick.Subscribe([tip, anchor] {
            if (TooltipSystem* t = TooltipSystem::Instance) t->Show(tip, anchor);
        });
    }
}

void LeaderboardBuildViewer::Populate(const std::optional<LeaderboardBossCardMetadata>& build) {
    if (!build || build->cardMetaVersion < 1) {
        auto* info = engine::UiFactory::CreateLabel("InfoRow", &cards_->transform(), "No card data saved for this score yet.", 28);
        info->raycastTarget = false;
        info->alignment = engine::TextAnchor::MiddleCenter;
        return;
    }
    const bool eternal = IsEternalWaveCardMetadata(*build);
    const LeaderboardBossCardMetadataEntry* artifact = FindLeaderboardCardByType(*build, "Artifact");
    const float rootWidth = root_ ? root_->GetComponent<engine::RectTransform>()->rect().width : 0;
    const float scale = ResolveLeaderboardDetailCardScale(artifact ? 4 : 3, rootWidth);
    for (const char* type : {"Bow", "Armor", "Spell"}) AddPreviewSlot(type, FindLeaderboardCardByType(*build, type), scale);
    if (artifact) AddPreviewSlot("Artifact", artifact, scale);

    // Orbs.
    std::vector<std::string> texts;
    std::vector<int> slots;
    int hi = -1;
    if (build->legendaryOrbs)
        for (const auto& o : *build->legendaryOrbs) {
            texts.push_back("*" + Esc(o.prefix) + fmt::format("\n{}", o.value));
            slots.push_back(o.slotIndex);
            hi = std::max(hi, o.slotIndex);
        }
    AddSlotRow(orbs_.get(), SlotCount(build->orbSlotCount, hi, 3, true), build->orbSlotUnlockMask, texts, slots);
    // Pets.
    texts.clear();
    slots.clear();
    hi = -1;
    if (build->equippedPets)
        for (const auto& p : *build->equippedPets) {
            const std::string level = p.level >= 1 ? fmt::format("Lv {}", p.level) : "Lv ?";
            texts.push_back(Esc(p.name) + "\n" + level + " " + std::string(static_cast<size_t>(std::max(1, p.starLevel)), '*'));
            slots.push_back(p.slotIndex);
            hi = std::max(hi, p.slotIndex);
        }
    AddSlotRow(pets_.get(), SlotCount(build->petSlotCount, hi, 3, false), build->petSlotUnlockMask, texts, slots);
    // Spells: an eternal build without a mask plays with four slots.
    texts.clear();
    slots.clear();
    hi = -1;
    if (build->equippedSpells)
        for (const auto& s : *build->equippedSpells) {
            texts.push_back(Esc(s.name) + "\n" + (s.level >= 1 ? fmt::format("Lv {}", s.level) : "Lv ?"));
            slots.push_back(s.slotIndex);
            hi = std::max(hi, s.slotIndex);
        }
    int spellMask = build->spellSlotUnlockMask;
    if (spellMask < 0 && eternal) spellMask = 0b001111;
    AddSlotRow(spells_.get(), SlotCount(build->spellSlotCount, hi, 6, true), spellMask, texts, slots);
}
