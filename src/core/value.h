#pragma once
// The one value type for the nested data the app keeps: stored settings, presets, drum grids.
// Lists are shared by reference (like the scripting values the data came from); deepcopy makes
// an independent copy that keeps shared sub-lists shared and cycles as cycles.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace hm {

class Value;
using List = std::vector<Value>;
using ListPtr = std::shared_ptr<List>;

class Value {
public:
    enum class Kind { Nil, Int, Real, Bool, Text, List };

    Value() = default;
    Value(int v) : v_(static_cast<int64_t>(v)) {}
    Value(int64_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(ListPtr v) : v_(std::move(v)) {}
    // A new list holding the given items.
    static Value list(std::initializer_list<Value> items = {});
    static Value list(List items);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNil() const { return kind() == Kind::Nil; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isNumber() const { return isInt() || isReal(); }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isText() const { return kind() == Kind::Text; }
    bool isList() const { return kind() == Kind::List; }

    // Accessors throw std::bad_variant_access on the wrong kind; asInt/asReal convert numbers.
    int64_t asInt() const;
    double asReal() const;
    bool asBool() const { return std::get<bool>(v_); }
    const std::string& asText() const { return std::get<std::string>(v_); }
    List& asList() { return *std::get<ListPtr>(v_); }
    const List& asList() const { return *std::get<ListPtr>(v_); }
    const ListPtr& listPtr() const { return std::get<ListPtr>(v_); }

    // List helpers, 0-based. size() of a non-list is 0.
    size_t size() const { return isList() ? asList().size() : 0; }
    Value& operator[](size_t i) { return asList().at(i); }
    const Value& operator[](size_t i) const { return asList().at(i); }
    void push(Value v) { asList().push_back(std::move(v)); }

    // Structural equality; an Int and a Real are different kinds and never equal.
    // Not for cyclic values.
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    // Compact text for debugging and test messages.
    std::string debugString() const;

private:
    std::variant<std::monostate, int64_t, double, bool, std::string, ListPtr> v_;
};

// Independent copy: shares no list with its source; shared sub-lists stay shared, cycles stay cycles.
Value deepcopy(const Value& v);

// Labelled dump to the debug console (only while debug output is on).
void pprint(const std::string& label, const Value& v);

}  // namespace hm
