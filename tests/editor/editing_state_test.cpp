// The editing rules without a window: what counts as a change, what the
// program filled in, what Revert and a save leave, what a reload keeps.
#include <gtest/gtest.h>

#include <functional>

#include "editor/editing_state.h"

namespace editor {
namespace {

// The fields a photo holds when loaded: its caption carries a CR LF pair, and since its keywords
// and caption are not empty, FillAutomatic leaves them as they are (see the copy-forward test).
const PhotoFields kHeld{"Harbour; Boats", "Boats at dusk\r\nSecond line", "★★", false};
// What the previous photo was given; keywords and caption differ from kHeld's, so a copy forward
// shows in the current fields.
const PhotoFields kPrevious{"Gulls", "Gulls over the pier", "★", true};

// Both copy flags on and every other rule left at EditingRules' defaults; the same rules go to
// FillAutomatic and to the checks that follow it.
EditingRules Copying() {
    EditingRules rules;
    rules.copyKeywords = rules.copyCaption = true;
    return rules;
}

// A state whose previous photo was given kPrevious, now on a photo holding `held`.
EditingState After(const PhotoFields& held, const std::string& name = "IMG_0002.JPG") {
    // Loading the previous photo and remembering it before the second Load makes kPrevious and
    // IMG_0001.JPG what Previous() and PreviousName() give. The second Load then sets the state
    // that IsModified compares against.
    EditingState state;
    state.Load(kPrevious, "IMG_0001.JPG");
    state.RememberAsPrevious();
    state.Load(held, name);
    return state;
}

// IsModified counts any difference from what was loaded; HasUserChanges(rules) leaves out what the
// program filled in itself, such as a copy forward, a name the clean-up restores or the program's
// own automatic name.
TEST(EditingState, WhatCountsAsAChange) {
    struct Case {
        const char* name;
        PhotoFields held;
        EditingRules rules;
        std::function<void(EditingState&)> act;
        bool modified, userChanges;
    } cases[] = {
        {"as loaded", kHeld, {}, [](EditingState&) {}, false, false},
        {"a caption with a lone CR", {"", "one\rtwo", "", false}, {}, [](EditingState&) {}, false, false},
        {"keywords typed", kHeld, {}, [](EditingState& s) { s.current.keywords = "Harbour"; }, true, true},
        {"needs work ticked", kHeld, {}, [](EditingState& s) { s.current.needsWork = true; }, true, true},
        {"a quarter turn", kHeld, {}, [](EditingState& s) { s.rotation = 90; }, true, true},
        {"copied forward into an empty photo", {}, Copying(),
         [](EditingState& s) { s.FillAutomatic(Copying()); }, true, false},
        {"copied forward, then edited", {}, Copying(),
         [](EditingState& s) {
             // Copied forward with no edit is modified but not the user's; an edit on top of a
             // copied value makes it the user's.
             s.FillAutomatic(Copying());
             s.current.caption += "!";
         },
         true, true},
        {"the same text typed without copying", {}, {},
         [](EditingState& s) { s.current.keywords = kPrevious.keywords; }, true, true},
        {"a name the clean-up turns back", kHeld, {},
         [](EditingState& s) { s.typedName = "IMG_0002\t.JPG"; }, true, false},
        {"a name typed", kHeld, {}, [](EditingState& s) { s.typedName = "Harbour.jpg"; }, true, true},
        {"the program's own name", kHeld, {.autoName = true},
         [](EditingState& s) { s.typedName = s.lastAutoName = "2024-05-01 Harbour.jpg"; }, true, false},
        {"edits taken back by Revert", kHeld, {},
         [](EditingState& s) {
             // Fields, name and turn are all changed, and a single Revert takes every one back to
             // the loaded state.
             s.current = kPrevious;
             s.typedName = "x.jpg";
             s.rotation = 270;
             s.Revert();
         },
         false, false},
    };
    // Each case gets a fresh state from After, so no case sees another's edits.
    for (const Case& c : cases) {
        EditingState state = After(c.held);
        c.act(state);
        EXPECT_EQ(state.IsModified(), c.modified) << c.name;
        EXPECT_EQ(state.HasUserChanges(c.rules), c.userChanges) << c.name;
    }
}

TEST(EditingState, CopiedForwardFieldsAreMarkedOnlyWhileTheyHoldTheCopy) {
    // Filling an empty photo copies the previous keywords and caption; clearing the keywords then
    // ends the mark, so the mark follows the value the field holds now.
    EditingState empty = After({});
    empty.FillAutomatic(Copying());
    EXPECT_EQ(empty.current.keywords, kPrevious.keywords);
    EXPECT_EQ(empty.current.caption, kPrevious.caption);
    EXPECT_TRUE(empty.KeywordsCopiedForward(Copying()));
    empty.current.keywords.clear();
    EXPECT_FALSE(empty.KeywordsCopiedForward(Copying()));

    // A photo with fields of its own keeps them and shows nothing copied.
    EditingState own = After(kHeld);
    own.FillAutomatic(Copying());
    EXPECT_EQ(own.current, kHeld);
    EXPECT_FALSE(own.KeywordsCopiedForward(Copying()) || own.CaptionCopiedForward(Copying()));

    // A field switched off is neither filled nor marked.
    EditingState off = After({});
    // With the caption switched off, FillAutomatic leaves it empty, and the same text typed by
    // hand is not marked as copied.
    off.on.caption = false;
    off.FillAutomatic(Copying());
    EXPECT_TRUE(off.current.caption.empty());
    off.current.caption = kPrevious.caption;
    EXPECT_FALSE(off.CaptionCopiedForward(Copying()));
}

// The name's bytes are taken as they are: the state is unmodified, loadedName holds them exactly,
// and NewFileName returns empty, so no rename is asked for.
TEST(EditingState, ANameThatIsNoUtf8StaysTheFilesOwnBytes) {
    const std::string name = "caf\xE9.jpg";
    EditingState state = After(kHeld, name);
    EXPECT_FALSE(state.IsModified());
    SaveRequest request = state.MakeSaveRequest("/photos/", {}, 0);
    EXPECT_EQ(request.loadedName, name);
    EXPECT_EQ(NewFileName(request), "") << "the photo would be renamed";
}

// A saved turn becomes part of the loaded state: after TakeSaveResult, Revert goes back to 90, not
// 0, and a new request asks for a turn of 0 relative to the file as saved.
TEST(EditingState, ASavedTurnStaysThroughRevert) {
    EditingState state = After(kHeld);
    state.rotation = 90;
    SaveRequest request = state.MakeSaveRequest("/photos/", {}, 0);
    EXPECT_EQ(request.rotateBy, 90);
    SaveResult saved;
    saved.rotated = true;
    state.TakeSaveResult(saved);
    EXPECT_FALSE(state.IsModified());

    state.current.grade = "★★★★";
    state.Revert();
    EXPECT_EQ(state.rotation, 90);
    EXPECT_FALSE(state.HasUserChanges({}));
    EXPECT_EQ(state.MakeSaveRequest("/photos/", {}, 0).rotateBy, 0) << "a save would turn the photo back";
}

// The third argument of MakeSaveRequest comes back as request.modified; fieldsChanged is set
// because the keywords differ from kHeld.
TEST(EditingState, ASaveLeavesWhatWasWrittenAsTheLoadedState) {
    EditingState state = After(kHeld);
    state.current.keywords = "Harbour; Boats; Evening";
    state.typedName = "Evening";
    SaveRequest request = state.MakeSaveRequest("/photos/", {}, 1700000000);
    EXPECT_TRUE(request.fieldsChanged);
    EXPECT_EQ(request.modified, 1700000000);
    SaveResult result;
    result.renamed = result.fieldsWritten = true;
    result.name = "Evening.jpg";
    state.TakeSaveResult(result);
    EXPECT_FALSE(state.IsModified());
    EXPECT_EQ(state.LoadedName(), "Evening.jpg");

    // A rename that went through and a write that did not: the fields stay unsaved.
    EditingState failed = After(kHeld);
    failed.current.grade = "★";
    failed.typedName = "Renamed.jpg";
    SaveResult partly;
    partly.renamed = true;
    partly.name = "Renamed.jpg";
    partly.failure = SaveFailure::WriteFailed;
    failed.TakeSaveResult(partly);
    EXPECT_EQ(failed.LoadedName(), "Renamed.jpg");
    EXPECT_TRUE(failed.HasUserChanges({}));

    // Remembering after the successful save hands on what was written, not what was first loaded,
    // as the next photo's previous fields and name.
    state.RememberAsPrevious();
    EXPECT_EQ(state.Previous().keywords, "Harbour; Boats; Evening");
    EXPECT_EQ(state.PreviousName(), "Evening.jpg");
}

// Reload takes the file's new value only for fields the user left alone: the keywords change,
// while the typed caption and the turn stay.
TEST(EditingState, AReloadKeepsTheUsersChangesOverWhatThePhotoHoldsNow) {
    EditingState state = After(kHeld);
    state.current.caption = "Typed caption";
    state.rotation = 180;
    PhotoFields changedElsewhere = kHeld;
    changedElsewhere.keywords = "Set by another program";
    changedElsewhere.caption = "Their caption";
    state.Reload(changedElsewhere, "IMG_0002.JPG");
    EXPECT_EQ(state.current.keywords, "Set by another program");
    EXPECT_EQ(state.current.caption, "Typed caption");
    EXPECT_EQ(state.rotation, 180);
    EXPECT_TRUE(state.HasUserChanges({}));
}

}  // namespace
}  // namespace editor
