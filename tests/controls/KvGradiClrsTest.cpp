/*
 * Checks the gradient colour sets: the values each preset factory loads, that writing an unchanged
 * colour emits no change signal, that deleting a linked set clears both links to it, and how
 * ChooseGradiColors picks among a start set, its hover set and its focus set. Sets live on the
 * stack or under a QObject owner, so Qt parent ownership frees the presets.
 */
#include "controls/KvGradiClrs.h"

#include "controls/GradiPaint.h"
#include "controls/KvGradiSets.h"

#include <QObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using TColors = std::array<TColor, TkvGradiColors::ColorCount>;

// Reads every slot through GetByIndex in index order, so a whole set can be compared with one
// array in a single EXPECT_EQ.
std::array<TColor, TkvGradiColors::ColorCount> ColoursOf(const TkvGradiColors &set)
{
    TColors colours{};
    for (int i = 0; i < TkvGradiColors::ColorCount; ++i)
        colours[std::size_t(i)] = set.GetByIndex(i);
    return colours;
}

TEST(GradiColors, ProgramSetsHoldTheirWindowsValues)
{
    // Owner of the preset sets; each factory receives its address, and the loop checks that it
    // became the Qt parent, so the presets are freed along with it.
    QObject owner;
    // Listed in slot index order, slot 0 first; the first value is also what SetDefaults restores
    // in the next test.
    const TColors defaults = {15662335, 14020596, 16777215, 10141643, 5789784, 6336511,
                              30186,    0,        0,        16382457, 0};
    struct Case
    {
        const char *name;
        TkvGradiColors *set;
        TColors colours;
    };
    const Case cases[] = {
        {"About 1", NewAboutGradiColors1(&owner), defaults},
        {"Monitor 1",
         NewMonitorGradiColors1(&owner),
         {15662335, 15265518, 16777215, 10141643, 5789784, 5460819, 30186, 0, 0, 16382457, 0}},
        {"Monitor 2",
         NewMonitorGradiColors2(&owner),
         {16777215, 16185078, 0, 0, 0, 4539717, 30186, 0, 0, 16382457, 0}},
        {"Monitor 3",
         NewMonitorGradiColors3(&owner),
         {5921370, 0, 4013373, 3947580, 0, 6336511, 30186, 13816530, 0, 16382457, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ColoursOf(*c.set), c.colours) << c.name;
        EXPECT_EQ(c.set->parent(), &owner);
        EXPECT_EQ(c.set->ColorsMouseIn(), nullptr) << c.name;
        EXPECT_EQ(c.set->ColorsFocus(), nullptr) << c.name;
    }
}

TEST(GradiColors, WritingTheStoredValueChangesNothing)
{
    TkvGradiColors set;
    QSignalSpy changed(&set, &TkvGradiColors::changed);
    // This equals the value a fresh set already holds, as SetDefaults shows below, so no changed
    // signal is expected.
    set.SetClrBegin(15662335);
    EXPECT_EQ(changed.count(), 0);
    set.SetClrBegin(clBlack);
    set.SetByIndex(TkvGradiColors::ciDown, clBtnFace);
    // One signal for the named setter and one for SetByIndex with ciDown, since both write new
    // values.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(set.clrBegin(), clBlack);
    EXPECT_EQ(set.clrDown(), clBtnFace);
    set.SetDefaults();
    EXPECT_EQ(set.clrBegin(), 15662335);
}

TEST(GradiColors, DestroyedSetIsUnlinkedFromBothLinks)
{
    TkvGradiColors set;
    auto linked = std::make_unique<TkvGradiColors>();
    set.SetColorsMouseIn(linked.get());
    set.SetColorsFocus(linked.get());
    // Deleting the linked set must leave both pointers in the linking set reading null.
    linked.reset();
    EXPECT_EQ(set.ColorsMouseIn(), nullptr);
    EXPECT_EQ(set.ColorsFocus(), nullptr);
}

TEST(GradiColors, FocusedButtonUnderThePointerUsesTheHoverSetOfTheFocusSet)
{
    // Four sets wired so that each focus and hover combination has its own distinct answer.
    TkvGradiColors start, hover, focus, focusHover;
    start.SetColorsMouseIn(&hover);
    start.SetColorsFocus(&focus);
    focus.SetColorsMouseIn(&focusHover);
    focusHover.SetColorsMouseIn(&start); // not followed any further

    struct Case
    {
        bool focused;
        bool mouseIn;
        TkvGradiColors *expected;
    };
    // Focus is resolved first and hover second, so with both true the result is the focus set's
    // hover set, not the start set's.
    const Case cases[] = {{false, false, &start},
                          {false, true, &hover},
                          {true, false, &focus},
                          {true, true, &focusHover}};
    for (const Case &c : cases)
        EXPECT_EQ(ChooseGradiColors(&start, c.focused, c.mouseIn), c.expected)
            << c.focused << c.mouseIn;

    // A focus set without a hover set: the start set's hover set is not used.
    focus.SetColorsMouseIn(nullptr);
    EXPECT_EQ(ChooseGradiColors(&start, true, true), &focus);
    // A set may link itself.
    TkvGradiColors self;
    // A hover link back to the set itself resolves to that same set.
    self.SetColorsMouseIn(&self);
    EXPECT_EQ(ChooseGradiColors(&self, false, true), &self);
}

} // namespace
