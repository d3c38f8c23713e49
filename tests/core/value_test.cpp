/*
 * Checks how Value compares and shares, and what deepcopy makes of it. Assigning a Value that
 * holds a list shares the list, while deepcopy builds new lists at each level. The new lists keep
 * the source's shape: one list held in two places stays one, and a loop closes on the copy. The
 * last test does the same with a factory preset, converting both sides back to compare them.
 */
#include "core/value.h"

#include <gtest/gtest.h>

#include "state/myapp.h"

// GCC 12 reports moves of a freshly built Value through std::variant as possibly uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

using namespace hm;

namespace {

TEST(Value, IntAndRealAreDifferentKinds) {
    // Equality takes the kind into account, so 1 and 1.0 differ although asInt() and asReal()
    // convert between them.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(0), Value(false));
    EXPECT_EQ(Value(1.0).asInt(), 1);
    EXPECT_EQ(Value(2).asReal(), 2.0);
    EXPECT_THROW((void)Value("x").asInt(), std::bad_variant_access);
}

TEST(Value, ListsAreSharedByReference) {
    Value a = Value::list({1, 2});
    Value b = a;  // the same list, as in the data's source language
    b.push(3);
    EXPECT_EQ(a.size(), 3u);
}

TEST(Deepcopy, ScalarsComeBackUnchanged) {
    for (const Value& v : {Value(), Value(7), Value(2.5), Value(true), Value("Sorvek 1")}) {
        Value c = deepcopy(v);
        EXPECT_EQ(c.kind(), v.kind());
        EXPECT_EQ(c, v);
    }
}

TEST(Deepcopy, SharesNothingWithTheSource) {
    Value src = Value::list({4, Value::list({2, 7, -7, 7}), Value::list({-9, 7, 5, 7})});
    Value copy = deepcopy(src);
    EXPECT_EQ(copy, src);
    copy[1][0] = Value(11);
    copy[2].push(1);
    // The edits above go one level down, where copying only the outer list would still share: src
    // would then hold 11 in place of the inner 2.
    EXPECT_EQ(src, Value::list({4, Value::list({2, 7, -7, 7}), Value::list({-9, 7, 5, 7})}));
    EXPECT_NE(copy.listPtr(), src.listPtr());
    EXPECT_NE(copy[1].listPtr(), src[1].listPtr());
}

TEST(Deepcopy, SharedInnerListStaysOneList) {
    Value inner = Value::list({1, 2});
    Value src = Value::list({inner, inner});
    Value copy = deepcopy(src);
    EXPECT_EQ(copy[0].listPtr(), copy[1].listPtr());
    EXPECT_NE(copy[0].listPtr(), inner.listPtr());
    copy[0].push(3);
    EXPECT_EQ(copy[1].size(), 3u);
    EXPECT_EQ(inner.size(), 2u);
}

TEST(Deepcopy, CycleBecomesTheSameCycle) {
    Value a = Value::list({1});
    Value b = Value::list({2, a});
    a.push(b);  // a -> b -> a
    Value copy = deepcopy(a);
    ASSERT_EQ(copy.size(), 2u);
    const Value& cb = copy[1];
    EXPECT_EQ(cb[0], Value(2));
    EXPECT_EQ(cb[1].listPtr(), copy.listPtr());  // back to the copy, not the source
    EXPECT_NE(cb.listPtr(), b.listPtr());
    // Break both cycles so the lists are freed.
    a.asList().pop_back();
    copy.asList().pop_back();
}

TEST(Deepcopy, EditingACopiedFactoryPresetLeavesTheTableAlone) {
    AppState app;
    Value stored = presetToValue(app.factoryPresets[0]);
    Value working = deepcopy(stored);
    // These indexes reach body.voice1[0], as the last check shows; a list still shared on the way
    // would put -12 into stored too.
    working[1][1][0] = Value(-12);
    auto back = presetFromValue(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, app.factoryPresets[0]);
    EXPECT_EQ(presetFromValue(working)->body.voice1[0], -12);
}

}  // namespace
