/*
 * Exercises the preset model without a user interface: loading from a store, stepping, saving,
 * deleting, switching mode and storing on close. The functions act on one shared AppState, which
 * holds a factory list and a user list, a one-based index for each, and a working preset copied
 * from the selected entry. A Rig supplies a state loaded from an empty in-memory store. Save and
 * delete go in two steps, first an alert and then the answer applied to it, so the state may
 * change between the two. Some tests load a second state from the same store to show what
 * persists.
 */
#include "rotator/presets.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace hm {
namespace {

using test::MemoryStore;

std::vector<std::string> names(const std::vector<Preset>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.name);
    return out;
}

// A fresh install for each test: the constructor loads from an empty store, which leaves factory
// mode on and User_1 as the only user preset. The helpers wrap both alert steps and always answer
// YES.
struct Rig {
    AppState app;
    MemoryStore store;
    Rig() { loadPresets(app, store); }
    void userMode() { switchMode(app, false); }
    // Works only in user mode, since saveAlert returns nothing in factory mode. ASSERT_TRUE
    // returns from this helper alone, so a failure here is recorded while the calling test carries
    // on.
    void save() {
        auto a = saveAlert(app);
        ASSERT_TRUE(a);
        ASSERT_TRUE(applyAlertChoice(app, *a, "YES"));
    }
    void del() {
        auto a = deleteAlert(app);
        ASSERT_TRUE(a);
        ASSERT_TRUE(applyAlertChoice(app, *a, "YES"));
    }
};

TEST(Presets, FreshInstall) {
    Rig r;
    EXPECT_TRUE(r.app.isFactory);
    EXPECT_EQ(r.app.presetIndx, 1);
    EXPECT_EQ(r.app.userPresetIndx, 1);
    EXPECT_EQ(names(r.app.userPresets), std::vector<std::string>{"User_1"});
    // The first user preset starts as a copy of Rotator 1, so both modes begin with the same
    // intervals.
    EXPECT_EQ(r.app.userPresets[0].body, r.app.factoryPresets[0].body);
    EXPECT_EQ(r.app.rotCurrentPreset, (PresetBody{4, {2, 7, -7, 7}, {-9, 7, 5, 7}}));
    EXPECT_EQ(selectedPresetText(r.app), "ROTATOR Factory Preset: Rotator 1");
    // Every missing key was stored with its default at once.
    EXPECT_EQ(r.store.values.at("isFactory"), Value(true));
    EXPECT_EQ(r.store.values.at("presetIndx"), Value(1));
    EXPECT_EQ(r.store.values.at("userPresetIndx"), Value(1));
    EXPECT_EQ(r.store.values.at("userPresets"), presetsToValue(r.app.userPresetsDef));
}

TEST(Presets, StepStopsAtBothEndsOfBothLists) {
    Rig r;
    struct Row {
        bool factory;
        int start, delta, expect;
    };
    // The user list is made three long first.
    r.userMode();
    r.save();
    r.save();
    const Row rows[] = {{true, 16, +1, 16}, {true, 1, -1, 1}, {true, 5, +1, 6}, {true, 5, -1, 4},
                        {false, 3, +1, 3},  {false, 1, -1, 1}, {false, 2, +1, 3}};
    // Each row sets the index directly and then steps. At an end the index stays put, so 16 with
    // +1 gives 16, yet the working preset is refilled all the same: the 99 must vanish even when
    // nothing moved.
    for (const auto& row : rows) {
        switchMode(r.app, row.factory);
        (row.factory ? r.app.presetIndx : r.app.userPresetIndx) = row.start;
        r.app.rotCurrentPreset.parallel = 99;  // an edit, dropped by the refill
        stepPreset(r.app, row.delta);
        EXPECT_EQ(row.factory ? r.app.presetIndx : r.app.userPresetIndx, row.expect);
        const auto& list = row.factory ? r.app.factoryPresets : r.app.userPresets;
        EXPECT_EQ(r.app.rotCurrentPreset, list[static_cast<size_t>(row.expect - 1)].body);
    }
}

TEST(Presets, SaveAppendsUserNAndSelectsIt) {
    Rig r;
    r.userMode();
    r.save();
    r.save();
    ASSERT_EQ(r.app.userPresets.size(), 3u);
    // The new name and place come from the list's length, not from the selection: with three
    // presets stored and the first selected, saving gives User_4 at index 4.
    r.app.userPresetIndx = 1;  // whichever was selected before
    fillWorkingPreset(r.app);
    r.app.rotCurrentPreset = PresetBody{-3, {1, 2, 3, 4}, {5, 6, 7, 8}};
    auto a = saveAlert(r.app);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, "Do you want to SAVE preset: ");
    EXPECT_EQ(a->message, "User_4");
    EXPECT_EQ(a->buttons, (std::vector<std::string>{"YES", "NO"}));
    // A return of false means nothing was applied, so the same alert can be answered again with
    // YES below.
    EXPECT_FALSE(applyAlertChoice(r.app, *a, "NO"));
    EXPECT_EQ(r.app.userPresets.size(), 3u);
    EXPECT_TRUE(applyAlertChoice(r.app, *a, "YES"));
    EXPECT_EQ(names(r.app.userPresets), (std::vector<std::string>{"User_1", "User_2", "User_3", "User_4"}));
    EXPECT_EQ(r.app.userPresetIndx, 4);
    EXPECT_EQ(r.app.userPresets[3].body, (PresetBody{-3, {1, 2, 3, 4}, {5, 6, 7, 8}}));
    EXPECT_EQ(r.app.rotCurrentPreset, r.app.userPresets[3].body);
    EXPECT_EQ(selectedPresetText(r.app), "ROTATOR User Preset: User_4");
    // The stored record does not follow later edits of the working preset.
    r.app.rotCurrentPreset.parallel = 11;
    EXPECT_EQ(r.app.userPresets[3].body.parallel, -3);
}

TEST(Presets, NamesCountTheListAfterDeletes) {
    Rig r;
    r.userMode();
    r.save();
    r.save();
    r.app.userPresetIndx = 2;
    auto a = deleteAlert(r.app);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, "Do you want to DELETE preset: ");
    EXPECT_EQ(a->message, "User_2");
    EXPECT_EQ(a->buttons, (std::vector<std::string>{"YES", "NO"}));
    EXPECT_FALSE(applyAlertChoice(r.app, *a, "NO"));
    EXPECT_EQ(r.app.userPresets.size(), 3u);
    EXPECT_TRUE(applyAlertChoice(r.app, *a, "YES"));
    EXPECT_EQ(names(r.app.userPresets), (std::vector<std::string>{"User_1", "User_3"}));
    EXPECT_EQ(r.app.userPresetIndx, 1);
    // The next name is the list's length plus one. With User_1 and User_3 left that is 2 + 1, so a
    // second User_3 appears; names are therefore not unique, and a preset has to be found by its
    // index.
    r.save();
    EXPECT_EQ(names(r.app.userPresets), (std::vector<std::string>{"User_1", "User_3", "User_3"}));
}

TEST(Presets, DeletingTheLastSelectsTheOneBefore) {
    Rig r;
    r.userMode();
    r.save();
    // Gives User_3 a parallel of -7 and User_4 one of 9, so after the delete the value alone tells
    // which preset filled the working copy.
    r.app.rotCurrentPreset.parallel = -7;
    r.save();
    r.app.rotCurrentPreset.parallel = 9;
    r.save();
    ASSERT_EQ(r.app.userPresetIndx, 4);
    r.del();
    EXPECT_EQ(r.app.userPresets.size(), 3u);
    EXPECT_EQ(r.app.userPresetIndx, 3);
    EXPECT_EQ(r.app.rotCurrentPreset.parallel, -7);
}

TEST(Presets, FirstUserPresetCannotBeDeleted) {
    Rig r;
    r.userMode();
    r.save();
    r.app.userPresetIndx = 1;
    auto a = deleteAlert(r.app);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, "Sorry! You can not DELETE the first user preset: ");
    EXPECT_EQ(a->message, "User_1");
    EXPECT_EQ(a->buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(applyAlertChoice(r.app, *a, "OK"));
    // The refusal alert offers only OK. YES is tried as well, to show that the answer cannot turn
    // a refusal into a delete.
    EXPECT_FALSE(applyAlertChoice(r.app, *a, "YES"));
    EXPECT_EQ(r.app.userPresets.size(), 2u);
}

TEST(Presets, StaleDeleteConfirmationChangesNothing) {
    Rig r;
    r.userMode();
    r.save();
    r.save();
    r.app.userPresetIndx = 3;
    auto a = deleteAlert(r.app);
    ASSERT_TRUE(a);
    r.app.userPresetIndx = 1;  // selection moved while the alert was up
    // The alert was made for User_3 while the first preset is now selected; applying it must
    // delete neither of them.
    EXPECT_FALSE(applyAlertChoice(r.app, *a, "YES"));
    EXPECT_EQ(r.app.userPresets.size(), 3u);
}

TEST(Presets, SaveAndDeleteOnlyInUserMode) {
    Rig r;
    EXPECT_FALSE(saveAlert(r.app));
    EXPECT_FALSE(deleteAlert(r.app));
    // An alert confirmed after switching back to factory mode is not applied.
    r.userMode();
    auto a = saveAlert(r.app);
    switchMode(r.app, true);
    EXPECT_FALSE(applyAlertChoice(r.app, *a, "YES"));
    EXPECT_EQ(r.app.userPresets.size(), 1u);
}

TEST(Presets, FactoryPresetsNeverChange) {
    Rig r;
    const auto before = r.app.factoryPresets;
    r.app.presetIndx = 3;
    fillWorkingPreset(r.app);
    r.app.rotCurrentPreset.parallel = -12;
    r.app.rotCurrentPreset.voice1[0] = 12;
    stepPreset(r.app, +1);
    stepPreset(r.app, -1);
    EXPECT_EQ(r.app.presetIndx, 3);
    EXPECT_EQ(r.app.rotCurrentPreset, before[2].body);
    // Saving the edited working preset as a user preset leaves the factory list as it was.
    r.app.rotCurrentPreset.parallel = 1;
    r.userMode();
    // Set again after the mode switch, so the value saved is 1 whether or not the switch refilled
    // the working preset.
    r.app.rotCurrentPreset.parallel = 1;
    r.save();
    EXPECT_EQ(r.app.factoryPresets, before);
}

TEST(Presets, ModesKeepTheirOwnIndex) {
    Rig r;
    r.userMode();
    r.save();
    switchMode(r.app, true);
    stepPreset(r.app, +1);
    stepPreset(r.app, +1);
    switchMode(r.app, false);
    EXPECT_EQ(r.app.userPresetIndx, 2);
    EXPECT_EQ(selectedPresetText(r.app), "ROTATOR User Preset: User_2");
    switchMode(r.app, true);
    EXPECT_EQ(selectedPresetText(r.app), "ROTATOR Factory Preset: Rotator 3");
}

TEST(Presets, StoreOnCloseWritesOnlyTheCurrentModesKeys) {
    Rig r;
    // Choose factory preset 5 but close in user mode: the earlier factory choice stays stored.
    stepPreset(r.app, +4);
    r.userMode();
    r.save();
    r.store.forget();
    storePresetsOnClose(r.app, r.store);
    EXPECT_EQ(r.store.writtenKeys(), (std::vector<std::string>{"isFactory", "userPresetIndx", "userPresets"}));
    AppState next;
    loadPresets(next, r.store);
    EXPECT_FALSE(next.isFactory);
    // Factory preset 5 was only in memory; the first load had stored 1, and closing in user mode
    // left that alone.
    EXPECT_EQ(next.presetIndx, 1);
    EXPECT_EQ(next.userPresetIndx, 2);
    EXPECT_EQ(names(next.userPresets), (std::vector<std::string>{"User_1", "User_2"}));

    switchMode(next, true);
    // From 1, six steps reach 7 in a single call, so a delta is not limited to one.
    stepPreset(next, +6);
    r.store.forget();
    storePresetsOnClose(next, r.store);
    EXPECT_EQ(r.store.writtenKeys(), (std::vector<std::string>{"isFactory", "presetIndx"}));
    AppState third;
    loadPresets(third, r.store);
    EXPECT_TRUE(third.isFactory);
    EXPECT_EQ(third.presetIndx, 7);
    EXPECT_EQ(third.rotCurrentPreset, third.factoryPresets[6].body);
    EXPECT_EQ(third.userPresets.size(), 2u);  // the user list survived the factory close
}

// A damaged store: each row stores one bad value and checks what load makes of it.
TEST(Presets, DamagedStoreFallsBack) {
    const Preset user2{"User_2", PresetBody{5, {1, 1, 1, 1}, {2, 2, 2, 2}}};
    Value goodList = Value::list({presetToValue(Preset{"User_1", PresetBody{4, {2, 7, -7, 7}, {-9, 7, 5, 7}}}),
                                  presetToValue(user2)});
    struct Row {
        const char* what;
        const char* key;
        Value value;
        int presetIndx, userPresetIndx;
        std::vector<std::string> userNames;
    };
    // Each row names the damaged key and its value, then the indices and names expected after the
    // load. An index must be a whole number within its list, else it becomes 1; an unusable preset
    // record is dropped by itself while its neighbours stay; and User_1 is put back at the front
    // when it is absent.
    const std::vector<Row> rows = {
        {"presetIndx 99", "presetIndx", Value(99), 1, 1, {"User_1", "User_2"}},
        {"presetIndx 0", "presetIndx", Value(0), 1, 1, {"User_1", "User_2"}},
        {"presetIndx text", "presetIndx", Value("7"), 1, 1, {"User_1", "User_2"}},
        {"presetIndx 2.5", "presetIndx", Value(2.5), 1, 1, {"User_1", "User_2"}},
        {"userPresetIndx past the list", "userPresetIndx", Value(3), 1, 1, {"User_1", "User_2"}},
        {"userPresetIndx negative", "userPresetIndx", Value(-1), 1, 1, {"User_1", "User_2"}},
        {"userPresets not a list", "userPresets", Value("garbage"), 1, 1, {"User_1"}},
        {"userPresets empty", "userPresets", Value::list(), 1, 1, {"User_1"}},
        {"userPresets bad record dropped", "userPresets",
         Value::list({goodList[0], Value::list({"User_2", 7}), goodList[1]}), 1, 1, {"User_1", "User_2"}},
        {"userPresets interval out of range", "userPresets",
         Value::list({goodList[0], presetToValue(Preset{"User_2", PresetBody{40, {}, {}}})}), 1, 1, {"User_1"}},
        {"userPresets without User_1 first", "userPresets", Value::list({presetToValue(user2)}), 1, 1,
         {"User_1", "User_2"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryStore store;
        store.save("isFactory", Value(false));
        store.save("presetIndx", Value(1));
        store.save("userPresetIndx", Value(1));
        store.save("userPresets", goodList);
        store.save(row.key, row.value);
        AppState app;
        loadPresets(app, store);
        EXPECT_EQ(app.presetIndx, row.presetIndx);
        EXPECT_EQ(app.userPresetIndx, row.userPresetIndx);
        EXPECT_EQ(names(app.userPresets), row.userNames);
        // isFactory is stored as false and each row expects user index 1, so the working preset
        // comes from the first user preset.
        EXPECT_EQ(app.rotCurrentPreset, app.userPresets[0].body);
        // What was repaired is stored back, so the next load reads clean values.
        AppState again;
        loadPresets(again, store);
        EXPECT_EQ(names(again.userPresets), row.userNames);
        const std::string key = row.key;
        if (key == "userPresets")
            EXPECT_EQ(store.values.at(key), presetsToValue(app.userPresets));
        else
            EXPECT_EQ(store.values.at(key), Value(key == "presetIndx" ? app.presetIndx : app.userPresetIndx));
    }
}

TEST(Presets, IsFactoryOfTheWrongKindGivesFactoryMode) {
    MemoryStore store;
    // A number is not accepted as a boolean even when it is 1; the default, true, replaces it in
    // the state and in the store.
    store.save("isFactory", Value(1));
    AppState app;
    loadPresets(app, store);
    EXPECT_TRUE(app.isFactory);
    EXPECT_EQ(store.values.at("isFactory"), Value(true));
}

}  // namespace
}  // namespace hm
