#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/core/IdTable.h"

namespace {

// Drops move the last entry into the gap and leave marks in the index that
// later adds reuse and sweeps clear: a long mixed run must agree with a map at
// every step, and a dropped id must never be found through a mark.
TEST(IdTable, AgreesWithAMapThroughALongRunOfAddsAndDrops) {
    engine::IdTable<int> table;
    std::map<int, int> model;
    std::mt19937 draw(7);
    for (int step = 0; step < 20000; ++step) {
        // Ids from a window that drifts up, as a field's copies come and go.
        const int id = 1 + step / 8 + static_cast<int>(draw() % 300);
        if (draw() % 3 == 0) {
            EXPECT_EQ(table.Erase(id), model.erase(id) == 1) << "step " << step;
        } else {
            table[id] = step;
            model[id] = step;
        }
        if (step % 97 == 0) {
            ASSERT_EQ(table.Size(), model.size()) << "step " << step;
            for (const auto& [key, value] : model) {
                const int* found = table.Find(key);
                ASSERT_NE(found, nullptr) << "id " << key << " at step " << step;
                EXPECT_EQ(*found, value);
            }
            size_t listed = 0;
            for (auto& item : table) listed += model.count(item.id);
            EXPECT_EQ(listed, model.size());
        }
    }
    table.Clear();
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Find(model.begin()->first), nullptr);
    table[5] = 1;
    EXPECT_EQ(*table.Find(5), 1);
}

TEST(IdTable, ADropMovesTheLastEntryAndKeepsItFindable) {
    engine::IdTable<int> table;
    for (int id : {10, 20, 30}) table[id] = id * 2;
    EXPECT_TRUE(table.Erase(10));
    EXPECT_FALSE(table.Erase(10));
    EXPECT_EQ(table.begin()->id, 30);  // the last took the first's place
    ASSERT_NE(table.Find(30), nullptr);
    EXPECT_EQ(*table.Find(30), 60);
    EXPECT_EQ(*table.Find(20), 40);
    EXPECT_EQ(table.Find(10), nullptr);
    EXPECT_EQ(table[10], 0) << "an id added again starts from a default value";
}

}  // namespace
