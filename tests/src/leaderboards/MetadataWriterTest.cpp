/*
 * Checks how a boss card build is turned into leaderboard metadata, from single compact records up
 * to the whole map sent with a score. The first tests call the codec directly and compare exact
 * strings. The fixture tests store a build in the preferences, let the manager load it, and have
 * it add the build to a map that already holds the window keys. From the note left in the
 * submitter's status they read which step of the size reduction was taken.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "cards/Item.h"
#include "engine/core/GameObject.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using nlohmann::json;
using LB = LeaderboardManagerBody;
using Mode = LeaderboardMetadataCodec::LeaderboardBossCardPayloadMode;

// The returned entry is a copy, so the local card may go out of scope. The 100 is the equipped
// percentage, which the compact record writes as 1000 per mille.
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
    // After the prefix "c2:" come type, rarity letter, level, per mille equipped and drop world
    // level: 0,E,3,1000,12. The stats follow as id:value pairs joined by bars, so 1:25 is the
    // attack and 3:0.05 the crit chance. The card's name is not part of the record.
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardBossCardsCompact(s, Mode::Compact), "c2:0,E,3,1000,12,0:1500|1:25|2:3|3:0.05");

    // Halves round to the even neighbour: 50.25 gives 502.5 and becomes 502, while 50.75 gives
    // 507.5 and becomes 508. Both percentages are exact in binary, so no float error decides the
    // result.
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
    // The artifact flag wins over the type text: the entry still says Bow, yet its type code is 4
    // instead of 0. The trailing comma stays although the stat part is empty.
    none.isArtifactCard = true;
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardBossCardCompact(none, Mode::Compact), "4,C,1,0,0,") << "an artifact stays";

    LeaderboardBossCardMetadataEntry spell;
    spell.type = "Spell";
    spell.soulPower = "0";
    spell.spellDamageGlobalPrimary = 0.0000001f;
    spell.singleSpellName = "Fire;ball:x";
    // The soul power "0" is left out as empty, but the tiny spell damage is not zero, so it is
    // kept and then prints as 0. Semicolon and colon separate parts of the format, so inside a
    // name they become spaces.
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardBossCardCompact(spell, Mode::Compact), "2,C,1,0,0,15:0|28:Fire ball x");

    LeaderboardBossCardMetadata s;
    s.equippedPets = std::vector<LeaderboardEquippedPetMetadata>{{1, "Sly;Fox:", 4, 0, 2, "Epic"}, {5, "Gone", 1, 1, 0, "Rare"}};
    // The 0 in the fourth field is written as 1, and the pet numbered 5 leaves no record at all.
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardEquippedPets(s), "1,Sly Fox ,4,1,2,E");
    s.legendaryOrbs = std::vector<LeaderboardLegendaryOrbMetadata>{{0, "ArrowHaste", 12.345f}, {7, "Odd Orb", 1}};
    // A known orb effect is written as its id, 7, and an unknown one as its text. Values get two
    // decimals, so 12.345 becomes 12.35. Unlike the pet, an orb numbered 7 is not dropped but
    // written with 2.
    EXPECT_EQ(LeaderboardMetadataCodec::EncodeLeaderboardLegendaryOrbs(s), "0,7,12.35;2,Odd Orb,1");
}

// Keep stores a build of a chosen size, Write produces the metadata map from it, and Stage tells
// which form was used. They must be called in that order, because Write uses what the manager
// loaded last.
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
        // The JSON text repeats the card list, so it is made after the loop, once the cards are
        // complete.
        s.bossCardsJson = LeaderboardMetadataCodec::SerializeBossCardEntries(s.bossCards);
        s.equippedPets = std::vector<LeaderboardEquippedPetMetadata>{{0, std::string(petNameLength, 'p'), 1, 1, 0, "Rare"}};
        s.petSlotCount = 3;
        s.petSlotUnlockMask = 7;
        s.orbSlotCount = 3;
        s.orbSlotUnlockMask = 7;
        // The snapshot must be in the preferences before the slot change below, which is what
        // makes the manager load it.
        MyGame::PPAdapter::SetString("lb.lastBossCardMetadata_Normal", LeaderboardMetadataCodec::SerializeBossCardMetadataSnapshot(s));
        lb_->HandleLeaderboardSaveSlotChanged(SaveSlot::Normal);  // reads it again
    }
    LeaderboardMetadataMap Write() {
        // The map starts with the window keys, as the build must be added around them without
        // pushing them out. World 9 matches the world stored by Keep.
        LeaderboardMetadataMap m = {{"windowId", "20261229-TUE"}, {"slot", "Tuesday"}, {"startUtc", "a"}, {"endUtc", "b"}};
        lb_->bossBuild().AddBossCardMetadata(m, 9, lb_->submitter().MetadataBuildNote());
        return m;
    }
    // The note comes in two shapes. With "payload=" the stage is the rest of the text; otherwise
    // it is the word that starts after a fixed 21-character lead. A change to that lead's length
    // breaks this offset.
    std::string Stage() const {
        const std::string& s = lb_->submitter().status().metadataBuild;
        const size_t at = s.find("payload=");
        return at == std::string::npos ? s.substr(21, s.find(' ', 21) - 21) : s.substr(at + 8);
    }
    LeaderboardManagerBody* lb_ = nullptr;
};

TEST_F(MetadataStagesTest, AnOversizedBuildStepsDownAndKeepsTheWindowKeys) {
    // Each row is just large enough to force its step. Long card names bloat the full JSON but
    // cost nothing in compact records, which omit them. A 700-character pet name then makes even
    // the compact form too long, so the pets go. Nine cards need the minimal stats, and with
    // twenty the cards themselves are dropped, which leaves room for the pets.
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
        Keep(c.cards, c.name, c.pet);
        const LeaderboardMetadataMap m = Write();
        EXPECT_EQ(Stage(), c.stage) << lb_->submitter().status().metadataBuild;
        // The limit counts the bytes of the whole dumped map, window keys included.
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
    // The field names checked below belong to the full JSON form, so the test stops here if the
    // small build took another step.
    ASSERT_EQ(Stage(), "full-json");
    std::vector<std::string> keys;
    for (const auto& [key, value] : m.items()) keys.push_back(key);
    const std::vector<std::string> expected{"windowId", "slot", "startUtc", "endUtc", "cmv", "bw", "bc",
                                            "osc",      "osm",  "psc",      "psm",    "ep"};
    EXPECT_EQ(keys, expected);
    std::vector<std::string> fields;
    for (const auto& [key, value] : m["bc"][0].items()) fields.push_back(key);
    // Fields follow the entry's declaration and not the order in which Keep sets them:
    // artifactEffectValue comes before legendaryPrefix although it is assigned later. Fields that
    // were never set, such as the single spell name, are absent.
    const std::vector<std::string> declared{"type",       "name",        "rarity",   "level",    "equippedPercent",
                                            "dropWorldClvl", "soulPower", "attack",   "attackSpeed", "critChance",
                                            "critDamage", "finalDamage", "accuracy", "attackDamagePercent",
                                            "soulPowerChance", "artifactEffectValue", "stackCount", "legendaryPrefix", "legendaryPrefixValue",
                                            "mythicEffect", "mythicEffectValue", "mythicGoldMinutes", "ratingAttack"};
    EXPECT_EQ(fields, declared);
    // The order moves no byte: the same map sorted has the same size.
    EXPECT_EQ(m.dump().size(), json::parse(m.dump()).dump().size());
}

}  // namespace
