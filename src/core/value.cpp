/*
 * Gives the variant-backed value its number conversions, deep equality, debug text and deep copy.
 * Equality and printing walk nested lists as a tree, visiting a shared list once per reference,
 * while copying remembers each list it has met.
 */
#include "core/value.h"

#include <functional>
#include <sstream>
#include <unordered_map>

#include "core/log.h"

namespace hm {

Value Value::list(std::initializer_list<Value> items) { return Value(std::make_shared<List>(items)); }
Value Value::list(List items) { return Value(std::make_shared<List>(std::move(items))); }

int64_t Value::asInt() const {
    // The cast cuts towards zero, so 2.9 gives 2 and -2.9 gives -2; readInt compares the result
    // with the real to reject fractions.
    if (isReal()) return static_cast<int64_t>(std::get<double>(v_));
    return std::get<int64_t>(v_);
}

double Value::asReal() const {
    if (isInt()) return static_cast<double>(std::get<int64_t>(v_));
    return std::get<double>(v_);
}

bool Value::operator==(const Value& o) const {
    if (kind() != o.kind()) return false;
    if (!isList()) return v_ == o.v_;
    const List& a = asList();
    const List& b = o.asList();
    // One list object equals itself without a walk, even when it holds a NaN.
    if (&a == &b) return true;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

namespace {
void writeDebug(std::ostream& os, const Value& v, int depth) {
    switch (v.kind()) {
        case Value::Kind::Nil: os << "nil"; break;
        case Value::Kind::Int: os << v.asInt(); break;
        case Value::Kind::Real: os << v.asReal(); break;
        case Value::Kind::Bool: os << (v.asBool() ? "true" : "false"); break;
        case Value::Kind::Text: os << '"' << v.asText() << '"'; break;
        case Value::Kind::List:
            // The outermost list has depth 0, so 33 nested levels are written before the mark;
            // this also ends the walk of a list that contains itself.
            if (depth > 32) { os << "[...]"; break; }
            os << '[';
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) os << ", ";
                writeDebug(os, v[i], depth + 1);
            }
            os << ']';
            break;
    }
}
}  // namespace

std::string Value::debugString() const {
    std::ostringstream os;
    writeDebug(os, *this, 0);
    return os.str();
}

Value deepcopy(const Value& v) {
    std::unordered_map<const List*, ListPtr> memo;
    std::function<Value(const Value&)> copy = [&](const Value& src) -> Value {
        if (!src.isList()) return src;
        const List* key = &src.asList();
        // For [a, a] the second a finds the copy made for the first, so both items share one new
        // list.
        if (auto it = memo.find(key); it != memo.end()) return Value(it->second);
        auto out = std::make_shared<List>();
        memo[key] = out;  // before recursing, so a cycle finds its copy
        out->reserve(key->size());
        for (const Value& item : *key) out->push_back(copy(item));
        return Value(out);
    };
    return copy(v);
}

void pprint(const std::string& label, const Value& v) {
    // The text is built only after the check, so a large value costs nothing while debug output is
    // off.
    if (debugOutput()) logLine(label + ": " + v.debugString());
}

}  // namespace hm
