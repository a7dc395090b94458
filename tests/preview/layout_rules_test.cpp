/*
 * Checks LayoutTable, which keeps each control's rectangle as recorded at one dialog size. A
 * resize moves each corner by the change in size times the summed factors of every rule whose
 * rectangle holds that corner. Resize reports only the controls whose next rectangle differs from
 * their current one, and Commit makes next current. Until a control is committed, a later Resize
 * is measured from the same recorded rectangles.
 */
#include <gtest/gtest.h>

#include "preview/layout_rules.h"

namespace {

// Only their addresses are used, as distinct window handles.
int a, b, c;  // stand-ins for control windows

LayoutRect NextRect(LayoutTable& table, int key) {
    // A resize to the current size only reports controls whose next rectangle differs. A key
    // missing from that list falls back to its current rectangle, which then already equals its
    // next one.
    for (LayoutTable::Control* control : table.Resize(table.CurrentWidth(), table.CurrentHeight())) {
        if (control->key == key) return control->next;
    }
    return table.GetControlRect(key);
}

}  // namespace

TEST(LayoutRules, ControlsWithoutIdGetKeysFrom100000) {
    LayoutTable table;
    // A key of -1 draws the next number from 100000 upwards, while a real id is used as given.
    EXPECT_EQ(table.Record(-1, &a, {0, 0, 10, 10}), 100000);
    EXPECT_EQ(table.Record(-1, &b, {0, 20, 10, 30}), 100001);
    EXPECT_EQ(table.Record(7, &c, {5, 5, 6, 6}), 7);
    EXPECT_EQ(table.GetControlRect(100001), (LayoutRect{0, 20, 10, 30}));
    EXPECT_EQ(table.GetControlRect(8), (LayoutRect{})) << "unknown keys give an empty rectangle";
    table.Record(7, &a, {1, 2, 3, 4});
    EXPECT_EQ(table.GetControlRect(7), (LayoutRect{1, 2, 3, 4})) << "the later control of an id wins";
}

TEST(LayoutRules, RulesMoveCornersByTruncatedFactorsAndAddUp) {
    LayoutTable table;
    table.SetRecordedSize(200, 100);
    table.Record(1, &a, {10, 10, 50, 20});    // both corners in the half rule: moved
    table.Record(2, &a, {10, 40, 190, 60});   // bottom-right corner only in the corner rule: stretched
    table.Record(3, &a, {50, 20, 190, 90});   // top-left in the half rule, bottom-right in both
    table.Record(4, &a, {100, 95, 120, 99});  // in no rule
    table.AddRule({0, 0, 50, 20}, 0.5f, 0.0f);       // right and bottom edges count as inside
    table.AddRule({190, 60, 190, 90}, 1.0f, 1.0f);   // a line along x = 190
    table.AddRule({150, 80, 200, 100}, 0.0f, 0.75f);

    struct Step {
        int cx, cy;
        LayoutRect r1, r2, r3, r4;
    } steps[] = {
        {301, 140, {60, 10, 100, 20}, {10, 40, 291, 100}, {100, 20, 291, 160}, {100, 95, 120, 99}},
        // Shrinking mirrors growing: 0.5 x -101 is -50, and 0.75 x -40 is -30.
        {99, 60, {-40, 10, 0, 20}, {10, 40, 89, 20}, {0, 20, 89, 20}, {100, 95, 120, 99}},
        {200, 100, {10, 10, 50, 20}, {10, 40, 190, 60}, {50, 20, 190, 90}, {100, 95, 120, 99}},
    };
    for (const Step& s : steps) {
        table.Resize(s.cx, s.cy);  // leaves the current rectangles to the caller
        EXPECT_EQ(NextRect(table, 1), s.r1) << s.cx;
        EXPECT_EQ(NextRect(table, 2), s.r2) << s.cx;
        EXPECT_EQ(NextRect(table, 3), s.r3) << s.cx;
        EXPECT_EQ(NextRect(table, 4), s.r4) << s.cx;
    }
}

TEST(LayoutRules, OnlyChangedControlsAreReportedAndTheRecordedSizePutsThemBack) {
    LayoutTable table;
    EXPECT_TRUE(table.Resize(300, 300).empty()) << "nothing recorded, nothing moves";
    table.SetRecordedSize(100, 100);
    table.Record(1, &a, {0, 0, 10, 10});
    table.Record(2, &b, {80, 80, 90, 90});
    table.AddRule({50, 50, 100, 100}, 1.0f, 1.0f);
    // Control 1's corners lie outside the rule, so only control 2 moves, by the full 20-pixel
    // change in width.
    auto changed = table.Resize(120, 100);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]->window, &b);
    EXPECT_EQ(changed[0]->next, (LayoutRect{100, 80, 110, 90}));
    LayoutTable::Commit(*changed[0]);
    // After Commit the current rectangle equals the next one, so the same size reports nothing.
    EXPECT_TRUE(table.Resize(120, 100).empty()) << "already there";
    changed = table.Resize(100, 100);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]->next, (LayoutRect{80, 80, 90, 90}));
}
