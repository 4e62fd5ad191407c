// The board metadata codec: the reader takes both forms of every entry and skips broken
// pieces; the writer keeps its keys in order and steps an oversized build down.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "cards/Item.h"
#include "cards/StatRollConfig.h"
#include "engine/core/GameObject.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "pets/PetManagerBody.h"
#include "spells/SpellManagerBody.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using nlohmann::json;
using LB = LeaderboardManagerBody;
using Entry = LeaderboardBossCardMetadataEntry;
using Mode = LeaderboardMetadataCodec::LeaderboardBossCardPayloadMode;

std::vector<Entry> Cards(std::string_view text) { return LeaderboardMetadataCodec::ParseLeaderboardBossCards(text); }

// Reads a text that should hold one card. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value, and it hands back a default entry when nothing was parsed, so the
// caller's checks fail normally instead of indexing an empty vector.
Entry One(std::string_view text) {
    auto cards = Cards(text);
    EXPECT_EQ(cards.size(), 1u) << text;
    return cards.empty() ? Entry{} : cards[0];
}

// The compact form is "c2:" followed by type, rarity, level, equipped share and drop world, then
// optional id:value stats joined by "|". The JSON form tries a short key first and falls through
// to the long one when the short value is unusable: {"lv":"7.5","level":4} gives level 4, an empty
// "n" gives way to "name", and a null "t" to "type".
TEST(MetadataReader, CardEntriesInBothForms) {
    struct Case {
        const char* text;
        std::function<void(const Entry&)> check;
    };
    // Unusable stat pieces are skipped one by one and the rest still count: in "40:5|1|1:5" the
    // first two pieces do nothing and 1:5 sets attack to 5. A value that is no number, or a piece
    // with a second colon, leaves attack at 0. When an id repeats, the last one wins, so "1:5|1:9"
    // gives 9.
    const Case cases[] = {
        {"c2:0,L,3,455,42,1:120|7:12.5|3:0.05",
         [](const Entry& e) {
             EXPECT_EQ(e.type, "Bow");
             EXPECT_EQ(e.rarity, "Legendary");
             // The compact text carries no name, so the reader builds one from rarity and type.
             EXPECT_EQ(e.name, "Legendary Bow");
             EXPECT_EQ(e.level, 3);
             // The share travels in tenths of a percent: 455 becomes 45.5.
             EXPECT_FLOAT_EQ(e.equippedPercent, 45.5f);
             EXPECT_EQ(e.dropWorldClvl, 42);
             EXPECT_EQ(e.attack, 120);
             EXPECT_FLOAT_EQ(e.attackDamagePercent, 12.5f);
             EXPECT_FLOAT_EQ(e.critChance, 0.05f);
             EXPECT_FLOAT_EQ(e.spellDamageGlobal, 0);
         }},
        {"c2:3,q,0,0,0", [](const Entry& e) {
             // Type code 3 and the non-numeric "x" both read as "Card", while the unknown number 9
             // is kept as the text "9". An unknown rarity letter is kept in the same way.
             EXPECT_EQ(e.type, "Card");
             EXPECT_EQ(e.rarity, "q");
             // Level never reads below 1: 0 and -5 are raised to it, and the unparsable "7.5" ends
             // there too when no long key helps out.
             EXPECT_EQ(e.level, 1);
         }},
        {"c2:9,C,1,0,0", [](const Entry& e) { EXPECT_EQ(e.type, "9"); }},
        {"c2:x,C,1,0,0", [](const Entry& e) { EXPECT_EQ(e.type, "Card"); }},
        {"c2:0,C,1,0,0,40:5|1|1:5", [](const Entry& e) { EXPECT_EQ(e.attack, 5); }},
        {"c2:0,C,1,0,0,1:abc", [](const Entry& e) { EXPECT_EQ(e.attack, 0); }},
        {"c2:0,C,1,0,0,1:5:6", [](const Entry& e) { EXPECT_EQ(e.attack, 0); }},
        {"c2:0,C,1,0,0,1:5|1:9", [](const Entry& e) { EXPECT_EQ(e.attack, 9); }},
        {"c2:0,C,1,0,0,20:0", [](const Entry& e) {
             // Effect code 0 stands for no effect, so it must not mark the card as an artifact.
             EXPECT_EQ(e.artifactEffectType, "");
             EXPECT_FALSE(e.isArtifactCard);
         }},
        {"c2:0,C,1,0,0,20:1", [](const Entry& e) {
             // A known effect code is turned into its name. It also sets the artifact flag,
             // whatever the type code says, and an artifact without a stack count gets a count of
             // 1.
             EXPECT_EQ(e.artifactEffectType, "SoulRefillCurrentSlider");
             EXPECT_TRUE(e.isArtifactCard) << "even on a bow";
             EXPECT_EQ(e.stackCount, 1);
         }},
        {"c2:0,C,1,0,0,21:5", [](const Entry& e) { EXPECT_TRUE(e.isArtifactCard); }},
        {"c2:0,C,1,0,0,23:7", [](const Entry& e) { EXPECT_EQ(e.legendaryPrefix, "ArrowHaste"); }},
        {"c2:0,C,1,0,0,23:99", [](const Entry& e) { EXPECT_EQ(e.legendaryPrefix, "99"); }},
        {"c2:2,C,1,0,0,15:3|16:2", [](const Entry& e) { EXPECT_FLOAT_EQ(e.spellDamageGlobal, 5); }},
        {R"([{"lv":0}])", [](const Entry& e) { EXPECT_EQ(e.level, 1); }},
        {R"([{"lv":-5}])", [](const Entry& e) { EXPECT_EQ(e.level, 1); }},
        {R"([{"lv":"7"}])", [](const Entry& e) { EXPECT_EQ(e.level, 7); }},
        {R"([{"lv":"7.5"}])", [](const Entry& e) { EXPECT_EQ(e.level, 1); }},
        {R"([{"lv":"7.5","level":4}])", [](const Entry& e) { EXPECT_EQ(e.level, 4); }},
        {R"([{"n":"","name":"X"}])", [](const Entry& e) { EXPECT_EQ(e.name, "X"); }},
        {R"([{"t":null,"type":"Bow"}])", [](const Entry& e) { EXPECT_EQ(e.type, "Bow"); }},
        {R"([{"sp":12345}])", [](const Entry& e) { EXPECT_EQ(e.soulPower, "12345"); }},
        {R"([{"art":1}])", [](const Entry& e) {
             // The flag may be a number or a text such as "true". The default stack of 1 comes
             // with the flag, so the unreadable "maybe" leaves the flag off and the count at 0.
             EXPECT_TRUE(e.isArtifactCard);
             EXPECT_EQ(e.stackCount, 1);
         }},
        {R"([{"art":"true"}])", [](const Entry& e) { EXPECT_TRUE(e.isArtifactCard); }},
        {R"([{"art":"maybe"}])", [](const Entry& e) {
             EXPECT_FALSE(e.isArtifactCard);
             EXPECT_EQ(e.stackCount, 0);
         }},
        {R"([{"type":"Artifact"}])", [](const Entry& e) { EXPECT_FALSE(e.isArtifactCard) << "only its own keys set it"; }},
        {R"([{"sd":12}])", [](const Entry& e) {
             // One short key fills both the primary value and the global total. In the compact
             // form the total is a sum: stats 15:3 and 16:2 give 5.
             EXPECT_FLOAT_EQ(e.spellDamageGlobalPrimary, 12);
             EXPECT_FLOAT_EQ(e.spellDamageGlobal, 12);
         }},
        {R"([{"la":[{"p":"ArrowHaste","v":3},{"p":""}],"xc":[{"s":"Meteor","c":2},{"s":"X","c":0}]}])",
         [](const Entry& e) {
             ASSERT_TRUE(e.legendaryAffixes);
             // Of two entries in each list one stays: an affix with an empty prefix and a spell
             // with a charge count of 0 are dropped.
             EXPECT_EQ(e.legendaryAffixes->size(), 1u);
             ASSERT_TRUE(e.singleSpellExtraCharges);
             EXPECT_EQ(e.singleSpellExtraCharges->size(), 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.check(One(c.text));
    }
}

TEST(MetadataReader, BrokenPiecesAreSkippedAndABadNumberEmptiesTheList) {
    // The five leading fields are mandatory, so a record with four yields no card.
    EXPECT_EQ(Cards("c2:0,C,1,0").size(), 0u) << "4 parts";
    EXPECT_EQ(Cards("c2:;;0,C,1,0,0;;1,R,2,0,0;").size(), 2u) << "empty pieces";
    EXPECT_EQ(Cards("c2:").size(), 0u);
    EXPECT_EQ(Cards("not json").size(), 0u);
    EXPECT_EQ(Cards(R"([{"lv":3}, 5, {"lv":4}])").size(), 2u) << "a non-object is skipped";
    // Unlike the stray 5 above, which costs just itself, an integer that does not fit takes the
    // whole list with it, including the good level 3 entry before it.
    EXPECT_EQ(Cards(R"([{"lv":3}, {"lv":9999999999}])").size(), 0u) << "an int outside 32 bits";
    // The same holds for a number nested inside a card: 4294967296 is 2 to the power of 32, one
    // past the largest unsigned 32-bit value.
    EXPECT_EQ(Cards(R"([{"la":[{"p":"ArrowHaste","v":1}], "xc":[{"s":"M","c":4294967296}]}])").size(), 0u);

    // Under the orb, spell or pet lists the same failure gives no build at all; under the cards, a
    // fallback to bossCardsJson.
    EXPECT_FALSE(LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(R"({"cmv":1,"lo":[{"p":"X","i":9999999999}]})"));
    // The level in "bc" overflows, so the reader turns to the compact text in bossCardsJson, whose
    // 1:3 gives the attack of 3 checked below.
    auto fallback = LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(
        R"({"cmv":1,"bc":[{"lv":9999999999}],"bossCardsJson":"c2:0,C,1,0,0,1:3"})");
    ASSERT_TRUE(fallback);
    ASSERT_EQ(fallback->bossCards.size(), 1u);
    EXPECT_EQ(fallback->bossCards[0].attack, 3);
}

// Puts a small known catalogue behind the codec, eight spells and one pet, because the reader
// looks up names by position and fills in missing rarities from there. The expected positions and
// rarities in the test below depend on these lists.
class MetadataCatalogueTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        auto* spells = engine::GameObject::Create("SpellManager")->AddComponent<SpellManagerBody>();
        // The tuning is edited as a local object and takes effect when it is handed back through
        // SetTuning.
        SpellTuning tuning = spells->Tuning();
        tuning.spells.clear();
        for (int i = 0; i < 8; ++i) {
            auto s = std::make_shared<Spell>();
            s->spellName = "Spell" + std::to_string(i);
            // Position 7 alone is Epic, so a rarity taken from the catalogue can be told apart
            // from a common default.
            s->rarity = i == 7 ? SpellRarity::Epic : SpellRarity::Common;
            tuning.spells.push_back(s);
        }
        spells->SetTuning(tuning);
        auto* pets = engine::GameObject::Create("PetManager")->AddComponent<PetManagerBody>();
        auto fox = std::make_shared<PetDefinition>();
        fox->petName = "X";
        fox->rarity = PetRarity::Rare;
        PetTuning petTuning = pets->Tuning();
        petTuning.allPets = {fox};
        pets->SetTuning(petTuning);
    }
};

TEST_F(MetadataCatalogueTest, OrbsSpellsAndPetsInBothForms) {
    // Orb slots are clamped to 0 through 2, so 7 becomes 2 and -1 becomes 0. The third entry has
    // no prefix and is dropped.
    const json orbList = json::parse(R"([{"p":"A","i":7},{"p":"B","i":-1},{"i":1}])");
    auto orbs = LeaderboardMetadataCodec::ParseLeaderboardLegendaryOrbs(&orbList);
    ASSERT_EQ(orbs.size(), 2u);
    EXPECT_EQ(orbs[0].slotIndex, 2);
    EXPECT_EQ(orbs[1].slotIndex, 0);
    // Fields are slot, prefix and value. The prefix may be a code, 7 being ArrowHaste as in the
    // cards' stat 23, or free text that is kept as it stands. An unreadable value counts as 0 and
    // does not cost the orb.
    auto compactOrbs = LeaderboardMetadataCodec::ParseCompactLeaderboardLegendaryOrbs("0,7,12.5;1,Odd,x");
    ASSERT_EQ(compactOrbs.size(), 2u);
    EXPECT_EQ(compactOrbs[0].prefix, "ArrowHaste");
    EXPECT_FLOAT_EQ(compactOrbs[0].value, 12.5f);
    EXPECT_EQ(compactOrbs[1].prefix, "Odd");
    EXPECT_FLOAT_EQ(compactOrbs[1].value, 0);

    // Pets differ from orbs here: slot 3 is out of range and the pet is dropped instead of being
    // moved to the last slot.
    EXPECT_TRUE(LeaderboardMetadataCodec::ParseCompactLeaderboardEquippedPets("3,X,2,3,1,E").empty());
    // A slot and a name are enough. The missing fields take their defaults, with stars starting at
    // 1 while level and bond start at 0.
    auto pets = LeaderboardMetadataCodec::ParseCompactLeaderboardEquippedPets("1,X");
    ASSERT_EQ(pets.size(), 1u);
    EXPECT_EQ(pets[0].level, 0);
    EXPECT_EQ(pets[0].starLevel, 1);
    EXPECT_EQ(pets[0].bondLevel, 0);
    EXPECT_EQ(pets[0].rarity, "Rare") << "the catalogue's rarity";

    // Fields are slot, spell, level and rarity. A number in the second field is a catalogue
    // position, while a text is taken as the name.
    auto spells = LeaderboardMetadataCodec::ParseCompactLeaderboardEquippedSpells("2,7,3,L;1,99,1,C;0,Fire,2");
    ASSERT_EQ(spells.size(), 2u) << "position 99 is past the catalogue";
    EXPECT_EQ(spells[0].name, "Spell7");
    EXPECT_EQ(spells[0].spellIndex, 7);
    EXPECT_EQ(spells[0].level, 3);
    // The rarity in the text wins over the catalogue, where Spell7 is Epic.
    EXPECT_EQ(spells[0].rarity, "Legendary");
    EXPECT_EQ(spells[1].name, "Fire");
    // "Fire" is not in the catalogue, so the spell is kept by name with -1 as its position.
    EXPECT_EQ(spells[1].spellIndex, -1);
    // The first entry has a position and no name, so the name comes from the catalogue. The second
    // has neither a usable position nor a name and is dropped. The third is found by name, and its
    // slot 9 is clamped to 5.
    const json byIndex = json::parse(R"([{"si":2},{"si":-1},{"name":"Spell7","i":9}])");
    auto jsonSpells = LeaderboardMetadataCodec::ParseLeaderboardEquippedSpells(&byIndex);
    ASSERT_EQ(jsonSpells.size(), 2u);
    EXPECT_EQ(jsonSpells[0].name, "Spell2");
    EXPECT_EQ(jsonSpells[1].slotIndex, 5);
    EXPECT_EQ(jsonSpells[1].rarity, "Epic") << "the catalogue's rarity";

    // The list readers must accept JSON that is not an array, here a number and an object, and
    // return nothing.
    for (const char* list : {"5", R"({"a":1})"}) {
        const json t = json::parse(list);
        EXPECT_TRUE(LeaderboardMetadataCodec::ParseLeaderboardLegendaryOrbs(&t).empty()) << list;
        EXPECT_TRUE(LeaderboardMetadataCodec::ParseLeaderboardEquippedSpells(&t).empty()) << list;
        EXPECT_TRUE(LeaderboardMetadataCodec::ParseLeaderboardEquippedPets(&t).empty()) << list;
    }
}

TEST(MetadataReader, ConversionsForTheBuildViewer) {
    Entry e;
    // The list is present but its one entry has no charges, so the conversion falls back to the
    // separate name and count fields and returns Nova with 2.
    e.singleSpellExtraCharges = std::vector<LeaderboardSpellChargeMetadata>{{"Meteor", 0}};
    e.singleSpellExtraChargeName = "Nova";
    e.singleSpellExtraChargeCount = 2;
    auto charges = LeaderboardMetadataCodec::CreateSingleSpellExtraChargesFromLeaderboard(&e);
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(charges[0].spellName, "Nova");
    EXPECT_EQ(charges[0].count, 2);

    // "None" and "Bogus" give no usable prefix and are left out. The remaining affix has no stored
    // rating, so one is worked out from its value of 3.
    e.legendaryAffixes = std::vector<LeaderboardLegendaryAffixMetadata>{{"ArrowHaste", 3, ""}, {"None", 1, "A"}, {"Bogus", 1, "A"}};
    auto affixes = LeaderboardMetadataCodec::CreateAppliedLegendaryAffixes(&e);
    ASSERT_EQ(affixes.size(), 1u);
    EXPECT_EQ(affixes[0].prefix, LegendaryPrefix::ArrowHaste);
    EXPECT_EQ(affixes[0].rating, "SS");

    // The card type is matched without regard to case, so "bow" is found. "Sword" ends as None,
    // and the effect is still kept.
    e.mythicEffects = std::vector<LeaderboardMythicEffectMetadata>{{"DoubleDamage", "bow", 2, 0}, {"Gold24Hours", "Sword", 1, 5}};
    auto mythics = LeaderboardMetadataCodec::CreateAppliedMythicEffects(&e);
    ASSERT_EQ(mythics.size(), 2u);
    EXPECT_EQ(mythics[0].assignedType, CardType::Bow);
    EXPECT_EQ(mythics[1].assignedType, CardType::None);

    Item card;
    card.attack = 50;
    card.dropWorldClvl = 0;
    // Crit chance comes with a rating and attack does not, which separates filling a gap from
    // overwriting a stored grade.
    card.critChance = 0.2f;
    card.ratingCritChance = "A";
    LeaderboardMetadataCodec::ApplyLeaderboardCardFallbackRatings(&card);
    EXPECT_EQ(card.ratingAttack, StatRollConfig::Grade(50, StatType::Attack, 1)) << "drop world 0 grades at world 1";
    EXPECT_EQ(card.ratingCritChance, "A") << "a stored rating stays";

    // Empty and unreadable texts both count as 0, so callers get a number back in either case.
    EXPECT_EQ(LeaderboardMetadataCodec::ParseBigNumber("").ToDouble(), 0);
    EXPECT_EQ(LeaderboardMetadataCodec::ParseBigNumber("nonsense").ToDouble(), 0);
    EXPECT_EQ(LeaderboardMetadataCodec::ParseBigNumber("1500").ToDouble(), 1500);
}

TEST(MetadataReader, AMetadataTextInAStringAndInLongOrShortKeys) {
    const std::string inner = R"({"bossWorldNumber":12,"cmv":1,"bc":"c2:0,E,1,1000,3,1:4","osc":9,"ssm":"5"})";
    // Building a json from a std::string makes a JSON string value, so dump() returns the object
    // quoted and escaped. The reader has to unwrap that layer before it finds the object.
    const json wrapped = inner;
    for (const std::string& text : {inner, wrapped.dump()}) {
        auto s = LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(text);
        ASSERT_TRUE(s) << text;
        EXPECT_EQ(s->bossWorldNumber, 12);
        EXPECT_EQ(s->cardMetaVersion, 1);
        EXPECT_EQ(s->bossCards.size(), 1u);
        // The stored 9 is capped at 3 slots.
        EXPECT_EQ(s->orbSlotCount, 3);
        // A mask written as the text "5" is read as a number, and the pet mask, which the text
        // lacks, reads as -1 and not as 0, which would be a valid empty mask.
        EXPECT_EQ(s->spellSlotUnlockMask, 5);
        EXPECT_EQ(s->petSlotUnlockMask, -1);
    }
    EXPECT_FALSE(LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(""));
    // Valid JSON that is not an object is refused just like text that does not parse.
    EXPECT_FALSE(LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata("[1,2]"));
    EXPECT_FALSE(LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata("{oops"));
}

// ---- the writer ----

LeaderboardBossCardMetadataEntry EpicBow() {
    Item bow;
    bow.cardType = CardType::Bow;
    bow.rarity = Rarity::Epic;
    bow.cLvl = 3;
    bow.dropWorldClvl = 12;
    bow.soulPower = engine::BigDouble(1500);
    bow.attack = 25;
    bow.attackSpeed = 3;
    bow.critChance = 0.05f;
    return *LeaderboardMetadataCodec::CreateBossCardMetadataEntry(&bow, 100);
}

TEST(MetadataWriter, AnEpicBowWritesItsCompactRecord) {
    const LeaderboardBossCardMetadataEntry e = EpicBow();
    EXPECT_EQ(e.name, "Epic Bow");
    LeaderboardBossCardMetadata s;
    s.bossCards = {e};
    // Reads as type 0 for Bow, E for Epic, level 3, 100 percent as 1000, and drop world 12, then
    // soul power, attack, attack speed and crit chance under ids 0 to 3. The name is not written,
    // since the reader can rebuild it.
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardBossCardsCompact(s, Mode::Compact), "c2:0,E,3,1000,12,0:1500|1:25|2:3|3:0.05");

    // Both shares fall exactly between two tenths: 502.5 goes down to 502 and 507.5 up to 508, so
    // ties round to the even number. The commas in the search text make sure a whole field is
    // matched.
    const struct {
        float percent;
        const char* perMille;
    } rounds[] = {{50.25f, ",502,"}, {50.75f, ",508,"}, {0.0f, ",0,"}};
    for (const auto& r : rounds) {
        LeaderboardBossCardMetadataEntry x = e;
        x.equippedPercent = r.percent;
        EXPECT_NE(LeaderboardMetadataCodec::EncodeLeaderboardBossCardCompact(x, Mode::Compact).find(r.perMille), std::string::npos) << r.percent;
    }
}

TEST(MetadataWriter, CompactStatsLeaveOutEmptyValuesAndSanitiseTexts) {
    LeaderboardBossCardMetadataEntry none;
    none.type = "Bow";
    none.level = 1;
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardBossCardCompact(none, Mode::Compact), "") << "a card without stats is dropped";
    none.isArtifactCard = true;
    // The artifact flag overrides the type, giving code 4 although the type says Bow. The trailing
    // comma is the separator before an empty stat list.
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardBossCardCompact(none, Mode::Compact), "4,C,1,0,0,") << "an artifact stays";

    LeaderboardBossCardMetadataEntry spell;
    spell.type = "Spell";
    spell.soulPower = "0";
    // Tiny but not zero, so the stat is still written, and its value rounds to 0 in the output as
    // 15:0. The soul power of "0" counts as empty and is left out.
    spell.spellDamageGlobalPrimary = 0.0000001f;
    // Semicolons and colons separate parts of the format, so inside a name they become spaces;
    // otherwise the reader would split the text there.
    spell.singleSpellName = "Fire;ball:x";
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardBossCardCompact(spell, Mode::Compact), "2,C,1,0,0,15:0|28:Fire ball x");

    LeaderboardBossCardMetadata s;
    // The star count of 0 is written as 1, matching the reader's default, and the pet in slot 5 is
    // left out.
    s.equippedPets = std::vector<LeaderboardEquippedPetMetadata>{{1, "Sly;Fox:", 4, 0, 2, "Epic"}, {5, "Gone", 1, 1, 0, "Rare"}};
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardEquippedPets(s), "1,Sly Fox ,4,1,2,E");
    // A known prefix shrinks to its code and an unknown one stays as text. Values keep two
    // decimals, and slot 7 is clamped to 2.
    s.legendaryOrbs = std::vector<LeaderboardLegendaryOrbMetadata>{{0, "ArrowHaste", 12.345f}, {7, "Odd Orb", 1}};
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardLegendaryOrbs(s), "0,7,12.35;2,Odd Orb,1");
}

// Drives the writer through the real manager. Keep stores a build and makes the manager load it,
// Write adds that build to a map, and Stage tells which size step was taken. They have to be
// called in that order.
class MetadataStagesTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        lb_ = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    }
    // A build of `cards` rich cards (names of `nameLength`) and pets with `petNames` long names.
    void Keep(int cards, size_t nameLength, size_t petNameLength) {
        LeaderboardBossCardMetadata s;
        s.cardMetaVersion = 1;
        s.bossWorldNumber = 9;
        s.saveSlot = "Normal";
        for (int i = 0; i < cards; ++i) {
            LeaderboardBossCardMetadataEntry e = EpicBow();
            // Repeats one letter per card, so the name length sets the size of the JSON form while
            // the compact form, which has no names, stays unaffected.
            e.name = std::string(nameLength, static_cast<char>('a' + i % 26));
            e.ratingAttack = "SS";
            e.critDamage = 1.5f;
            e.finalDamage = 2.5f;
            e.accuracy = 7;
            e.attackDamagePercent = 3.25f;
            e.soulPowerChance = 0.01f;
            e.legendaryPrefix = "ArrowHaste";
            e.legendaryPrefixValue = 4;
            e.artifactEffectValue = 2;  // past the tenth stat: what the minimal form drops
            e.stackCount = 3;
            e.mythicEffect = "DoubleDamage";
            e.mythicEffectValue = 1.5f;
            e.mythicGoldMinutes = 30;
            s.bossCards.push_back(e);
        }
        // Has to follow the loop, as it serialises the finished card list into the text copy.
        s.bossCardsJson = LeaderboardMetadataCodec::SerializeBossCardEntries(s.bossCards);
        s.equippedPets = std::vector<LeaderboardEquippedPetMetadata>{{0, std::string(petNameLength, 'p'), 1, 1, 0, "Rare"}};
        s.petSlotCount = 3;
        s.petSlotUnlockMask = 7;
        s.orbSlotCount = 3;
        s.orbSlotUnlockMask = 7;
        // The key ends in the slot name, so it must agree with the slot passed to the reload on
        // the next line.
        MyGame::PPAdapter::SetString("lb.lastBossCardMetadata_Normal", LeaderboardMetadataCodec::SerializeBossCardMetadataSnapshot(s));
        lb_->HandleLeaderboardSaveSlotChanged(SaveSlot::Normal);  // reads it again
    }
    LeaderboardMetadataMap Write() {
        // The window keys are in the map before the build is added, so they take up part of the
        // size limit from the start.
        LeaderboardMetadataMap m = {{"windowId", "20261229-TUE"}, {"slot", "Tuesday"}, {"startUtc", "a"}, {"endUtc", "b"}};
        lb_->bossBuild().AddBossCardMetadata(m, 9, lb_->submitter().MetadataBuildNote());
        return m;
    }
    std::string Stage() const {
        // The status line comes in two shapes. If it has "payload=", the step is what follows
        // those 8 characters. Otherwise it is the word starting at character 21, so a change to
        // the wording before it shifts the result, and substr throws on a shorter line.
        const std::string& s = lb_->submitter().status().metadataBuild;
        const size_t at = s.find("payload=");
        return at == std::string::npos ? s.substr(21, s.find(' ', 21) - 21) : s.substr(at + 8);
    }
    LeaderboardManagerBody* lb_ = nullptr;
};

// Each row is sized to fail the step before its own. Three names of 200 letters are too much for
// JSON but vanish in the compact form, a 700-letter pet name then forces the pets out, nine cards
// need the minimal form, and twenty do not fit even there, so the cards go and the short pet
// stays.
TEST_F(MetadataStagesTest, AnOversizedBuildStepsDownAndKeepsTheWindowKeys) {
    const struct {
        int cards;
        size_t name, pet;
        const char* stage;
        bool cards_kept, pets_kept;
    } cases[] = {
        {1, 5, 5, "full-json", true, true},
        {3, 200, 5, "compact", true, true},
        {3, 200, 700, "compact-pruned", true, false},
        {9, 10, 5, "minimal", true, true},
        {9, 10, 300, "minimal-pruned", true, false},
        {20, 10, 5, "metadata-shrunk-cards-dropped", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        // Overwrites the stored build and reloads it, so no row sees the cards of the one before.
        Keep(c.cards, c.name, c.pet);
        const LeaderboardMetadataMap m = Write();
        EXPECT_EQ(Stage(), c.stage) << lb_->submitter().status().metadataBuild;
        // The limit covers the whole dumped map, window keys included, and not just the part the
        // codec added.
        EXPECT_LE(m.dump().size(), 1024u);
        for (const char* key : {"windowId", "slot", "startUtc", "endUtc", "cmv", "bw"}) EXPECT_TRUE(m.contains(key)) << key;
        EXPECT_EQ(m.contains("bc"), c.cards_kept);
        EXPECT_EQ(m.contains("ep"), c.pets_kept);
        // Whatever step it took, it reads back as a build of world 9.
        auto read = LeaderboardMetadataCodec::ParseLeaderboardBossCardMetadata(m.dump());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bossWorldNumber, 9);
        EXPECT_EQ(!read->bossCards.empty(), c.cards_kept);
    }
}

TEST_F(MetadataStagesTest, KeysGoOutInTheirWritingOrderAndCardFieldsInTheirDeclaredOrder) {
    Keep(1, 5, 5);
    const LeaderboardMetadataMap m = Write();
    // Stops here on any other step, because the field check below walks the first card as a JSON
    // object, a shape that the compact text in "bc" does not have.
    ASSERT_EQ(Stage(), "full-json");
    std::vector<std::string> keys;
    for (const auto& [key, value] : m.items()) keys.push_back(key);
    // The caller's four keys keep their place at the front. Keep sets no spells or orbs, and what
    // is unset gets no key.
    const std::vector<std::string> expected{"windowId", "slot", "startUtc", "endUtc", "cmv", "bw", "bc",
                                            "osc",      "osm",  "psc",      "psm",    "ep"};
    EXPECT_EQ(keys, expected);
    std::vector<std::string> fields;
    for (const auto& [key, value] : m["bc"][0].items()) fields.push_back(key);
    const std::vector<std::string> declared{"type",       "name",        "rarity",   "level",    "equippedPercent",
                                            "dropWorldClvl", "soulPower", "attack",   "attackSpeed", "critChance",
                                            "critDamage", "finalDamage", "accuracy", "attackDamagePercent",
                                            "soulPowerChance", "artifactEffectValue", "stackCount", "legendaryPrefix", "legendaryPrefixValue",
                                            "mythicEffect", "mythicEffectValue", "mythicGoldMinutes", "ratingAttack"};
    // Keep assigns ratingAttack right after the name, yet it comes out last, so the order follows
    // the declaration and not the assignments.
    EXPECT_EQ(fields, declared);
    // The order moves no byte: the same map sorted has the same size.
    EXPECT_EQ(m.dump().size(), json::parse(m.dump()).dump().size());
}

}  // namespace
