/*
 * Converts between YAML nodes and typed memory that a TypeDesc describes at run time. readValue
 * does the reading: it switches on the kind, checks the node's shape, writes through an untyped
 * pointer and calls itself for record fields and vector elements, lengthening `where` on the way
 * down so that an error names the full path. readArgument and valueMatches fill a scratch value
 * through readValue, then box or compare it. formatValue walks the same kinds to make text, which
 * valueMatches also uses for types without an equality function. Nothing is kept between calls;
 * references and templates are resolved by callbacks in the ReadContext.
 */
#include "engine/Values.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "platform/core/GameObject.h"

namespace engine {

using platform::Kind;
using platform::TypeDesc;

namespace {

// A float field takes finite numbers only (a NaN, an infinity or a number beyond the float range
// would spread through layout and physics), unless its field is declared to take them.
float readFloat(const yaml::Node& n, const std::string& where, const ReadContext& ctx) {
    // A quoted scalar is text even when it looks like a number, so "1.5" in quotes falls through
    // to the error at the end.
    if (n.isScalar() && !n.quoted()) {
        if (auto d = n.asDouble()) {
            const float f = static_cast<float>(*d);
            // The test comes after narrowing to float: 1e39 is finite as a double but infinite as
            // a float, so it is refused here, and the message then adds that it lies beyond the
            // float range.
            if (!std::isfinite(f) && !ctx.allowNonFinite)
                n.fail(where + ": expected a finite number, got " + yaml::toString(n) +
                       (std::isfinite(*d) ? " (beyond the float range)" : ""));
            return f;
        }
    }
    n.fail(where + ": expected a number, got " + yaml::toString(n));
}

// Reads a list of minCount to count numbers into `out`. Entries the list does not give are left
// alone, so the caller's initial values act as defaults.
void readFloats(const yaml::Node& n, float* out, size_t count, size_t minCount, const std::string& where,
                const char* what, const ReadContext& ctx) {
    if (!n.isSequence() || n.size() < minCount || n.size() > count)
        n.fail(where + ": expected " + what + ", got " + yaml::toString(n));
    for (size_t i = 0; i < n.size(); ++i) out[i] = readFloat(n[i], where, ctx);
}

// Six significant digits hide the noise of the float-to-double step: 0.1f prints as 0.1, and
// 1234567 prints as 1.23457e+06. Two floats that differ beyond the sixth digit therefore give the
// same text.
std::string number(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(f));
    return buf;
}

// Owns one scratch value of a described type for the length of a scope, so that it is destroyed
// even when reading into it throws. `p` is null for a type without a create function; users check
// for that before reading into it. The descriptor is held by reference and must outlive the Temp.
struct Temp {
    const TypeDesc& d;
    void* p;
    explicit Temp(const TypeDesc& desc) : d(desc), p(desc.create ? desc.create() : nullptr) {}
    ~Temp() {
        if (p) d.destroy(p);
    }
};

}  // namespace

// `dst` must point at a constructed value of type `d`. Parts are stored as they are read, so when
// a later field or element throws, the earlier ones have already been changed.
void readValue(const TypeDesc& d, const yaml::Node& n, void* dst, const ReadContext& ctx,
               const std::string& where) {
    switch (d.kind) {
        case Kind::Bool: {
            // A node of the wrong shape and a scalar that is no boolean both end as an empty
            // optional, so one message covers both.
            auto b = n.isScalar() ? n.asBool() : std::nullopt;
            if (!b) n.fail(where + ": expected true or false, got " + yaml::toString(n));
            *static_cast<bool*>(dst) = *b;
            return;
        }
        case Kind::Int: {
            auto i = n.isScalar() ? n.asInt() : std::nullopt;
            if (!i) n.fail(where + ": expected a whole number, got " + yaml::toString(n));
            // The parsed number is wider than the field, so the range is checked before the cast:
            // 3000000000 is refused here instead of wrapping to -1294967296.
            if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max())
                n.fail(where + ": " + std::string(n.scalar()) + " does not fit in 32 bits");
            *static_cast<int32_t*>(dst) = static_cast<int32_t>(*i);
            return;
        }
        case Kind::Float:
            *static_cast<float*>(dst) = readFloat(n, where, ctx);
            return;
        case Kind::String:
            // A null scalar is accepted and stores an empty string, not the spelling of the null.
            if (!n.isScalar()) n.fail(where + ": expected text, got " + yaml::toString(n));
            *static_cast<std::string*>(dst) = std::string(n.isNullScalar() ? std::string_view() : n.scalar());
            return;
        case Kind::Vector2: {
            float v[2] = {0, 0};
            readFloats(n, v, 2, 2, where, "[x, y]", ctx);
            *static_cast<platform::Vector2*>(dst) = {v[0], v[1]};
            return;
        }
        case Kind::Vector3: {
            float v[3] = {0, 0, 0};
            readFloats(n, v, 3, 3, where, "[x, y, z]", ctx);
            *static_cast<platform::Vector3*>(dst) = {v[0], v[1], v[2]};
            return;
        }
        case Kind::Quaternion: {
            // Content gives rotations as three Euler angles and they are converted here; a list of
            // four quaternion components is refused, since both length limits are 3.
            float v[3] = {0, 0, 0};
            readFloats(n, v, 3, 3, where, "Euler angles [x, y, z]", ctx);
            *static_cast<platform::Quaternion*>(dst) = platform::Quaternion::euler(v[0], v[1], v[2]);
            return;
        }
        case Kind::Color: {
            // Alpha starts at 1 and the minimum length is 3, so [1, 0, 0] reads as opaque red,
            // while [1, 0, 0, 0.5] overwrites the fourth entry.
            float v[4] = {0, 0, 0, 1};
            readFloats(n, v, 4, 3, where, "[r, g, b] or [r, g, b, a]", ctx);
            *static_cast<platform::Color*>(dst) = {v[0], v[1], v[2], v[3]};
            return;
        }
        case Kind::Enum: {
            int64_t v = 0;
            // The value travels as a 64-bit integer and is stored through setEnum, so this code
            // need not know the enum's own type. The list of valid names is put together only when
            // the look-up fails.
            if (!n.isScalar() || !d.enumValue(n.scalar(), v)) {
                std::string names;
                for (const auto& [name, x] : d.enumValues) names += (names.empty() ? "" : ", ") + name;
                n.fail(where + ": expected one of " + names + ", got " + yaml::toString(n));
            }
            d.setEnum(dst, v);
            return;
        }
        case Kind::Ref:
            // The null case comes before the check for a resolver, so a reference can be cleared
            // even where the context offers no way to look one up.
            if (n.isNullScalar()) {
                d.setRef(dst, nullptr);
                return;
            }
            if (!n.isScalar()) n.fail(where + ": expected a path or a name, got " + yaml::toString(n));
            if (!ctx.ref) n.fail(where + ": references cannot be given here");
            // The resolver sees the node but not the field's name. Its error is thrown again with
            // `where` in front, keeping the file, line and column it reported.
            try {
                d.setRef(dst, ctx.ref(n, d));
            } catch (const yaml::Error& e) {
                throw yaml::Error(e.file(), e.line(), e.column(), where + ": " + e.message());
            }
            return;
        case Kind::Template:
            if (n.isNullScalar()) {
                *static_cast<platform::Template*>(dst) = {};
                return;
            }
            if (!n.isScalar()) n.fail(where + ": expected a template name, got " + yaml::toString(n));
            if (!ctx.templ) n.fail(where + ": templates cannot be named here");
            try {
                *static_cast<platform::Template*>(dst) = ctx.templ(n);
            } catch (const yaml::Error& e) {
                // A message that already begins with this field's name is passed on unchanged, so
                // the name does not appear twice.
                if (e.message().rfind(where, 0) == 0) throw;
                throw yaml::Error(e.file(), e.line(), e.column(), where + ": " + e.message());
            }
            return;
        case Kind::Record: {
            // A null record leaves `dst` as it was, and so does a field the mapping does not
            // mention: values set by the constructor or by an earlier read survive.
            if (n.isNullScalar()) return;
            if (!n.isMapping())
                n.fail(where + ": expected a mapping of " + d.name + " fields, got " + yaml::toString(n));
            for (auto [key, value] : n.entries()) {
                const platform::FieldInfo* f = d.record->field(key.scalar());
                // An unknown field is an error at the key itself, so a misspelt name is not
                // silently ignored.
                if (!f)
                    key.fail(where + ": " + d.name + " has no field \"" + std::string(key.scalar()) + "\"");
                // Permission for NaN and infinity belongs to the field, so it is switched on or
                // off on entering one. The context holds two std::function objects, which is why
                // it is copied only when the flag really differs. Vector elements receive the
                // context unchanged, so a list field declared to take such numbers passes that on
                // to its elements.
                if (f->nonFinite != ctx.allowNonFinite) {
                    ReadContext inner = ctx;
                    inner.allowNonFinite = f->nonFinite;
                    readValue(*f->type, value, f->address(dst), inner, where + "." + f->name);
                } else {
                    readValue(*f->type, value, f->address(dst), ctx, where + "." + f->name);
                }
            }
            return;
        }
        case Kind::Vector: {
            if (n.isNullScalar()) {
                d.vectorResize(dst, 0);
                return;
            }
            if (!n.isSequence()) n.fail(where + ": expected a list, got " + yaml::toString(n));
            // The vector takes the length of the list before the loop, because elements are read
            // in place at the address vectorAt gives. A null node means an empty vector, unlike a
            // null record, which changes nothing.
            d.vectorResize(dst, n.size());
            for (size_t i = 0; i < n.size(); ++i)
                readValue(*d.element, n[i], d.vectorAt(dst, i), ctx, where + "[" + std::to_string(i) + "]");
            return;
        }
        case Kind::Event: {
            auto& ev = *static_cast<platform::Event*>(dst);
            // The list in content replaces earlier calls instead of adding to them, and a null
            // node leaves the event with none.
            ev.calls.clear();
            if (n.isNullScalar()) return;
            if (!n.isSequence()) n.fail(where + ": expected a list of {target, op, arg}");
            for (size_t i = 0; i < n.size(); ++i) {
                const yaml::Node c = n[i];
                const std::string at = where + "[" + std::to_string(i) + "]";
                // `component` is optional and narrows the search below to one component type;
                // `target` and `op` must be scalars.
                yaml::Node target = c.get("target"), op = c.get("op"), arg = c.get("arg"),
                           type = c.get("component");
                if (!c.isMapping() || !target.isScalar() || !op.isScalar())
                    c.fail(at + ": expected {target: Path, op: Operation, arg: value}");
                for (auto [k, v] : c.entries())
                    if (k.scalar() != "target" && k.scalar() != "op" && k.scalar() != "arg" &&
                        k.scalar() != "component")
                        k.fail(at + ": unknown key \"" + std::string(k.scalar()) + "\"");
                if (!ctx.ref) c.fail(at + ": references cannot be given here");
                platform::Object* o = nullptr;
                try {
                    o = ctx.ref(target, *platform::typeDesc<platform::Ref<platform::GameObject>>());
                } catch (const yaml::Error& e) {
                    throw yaml::Error(e.file(), e.line(), e.column(), at + ".target: " + e.message());
                }
                // The cast relies on the resolver's contract: for this descriptor it returns a
                // GameObject or throws, and the result is used below without a null check.
                auto* go = static_cast<platform::GameObject*>(o);
                platform::BoundCall call;
                // The first component in the object's order that offers the operation is bound.
                // When two components share an operation name, content picks the later one by
                // naming its type in `component`, which must match exactly.
                for (platform::Component* comp : go->components()) {
                    if (type.valid() && comp->typeName() != type.scalar()) continue;
                    if (const platform::OpInfo* info = comp->type().op(op.scalar())) {
                        call.target = comp;
                        call.op = info;
                        break;
                    }
                }
                if (!call.op)
                    op.fail(at + ": no component of \"" + std::string(target.scalar()) +
                            "\" has an operation \"" + std::string(op.scalar()) + "\"");
                // A bound call carries a single argument value, so an operation with two or more
                // parameters cannot be bound.
                if (call.op->arity > 1)
                    c.fail(at + ": " + call.op->name + " takes " + std::to_string(call.op->arity) +
                           " arguments; a bound call passes at most one");
                if (call.op->arg && !arg.valid())
                    c.fail(at + ": " + call.op->name + " takes an argument (" + call.op->arg->name + ")");
                if (!call.op->arg && arg.valid()) arg.fail(at + ": " + call.op->name + " takes no argument");
                // The two checks above make a given argument and a declared parameter go together,
                // so `call.op->arg` is not null when it is dereferenced here.
                if (arg.valid()) call.arg = readArgument(*call.op->arg, arg, ctx, at + ".arg");
                ev.calls.push_back(std::move(call));
            }
            return;
        }
        case Kind::Opaque:
            n.fail(where + ": a " + d.name + " cannot be set from content");
    }
}

platform::Value readArgument(const TypeDesc& d, const yaml::Node& n, const ReadContext& ctx,
                             const std::string& where) {
    // Both functions are needed: `create` for the scratch value that is read into, `box` to turn
    // it into a Value. Checking first means `t.p` is not null below.
    if (!d.create || !d.box) n.fail(where + ": arguments of type " + d.name + " cannot be given in content");
    Temp t(d);
    readValue(d, n, t.p, ctx, where);
    return d.box(t.p);
}

// `v` must point at a value of type `d`. The text is for people and is not meant to be read back:
// strings are not escaped, rotations carry a prefix and event arguments are left out.
std::string formatValue(const TypeDesc& d, const void* v) {
    switch (d.kind) {
        case Kind::Bool:
            return *static_cast<const bool*>(v) ? "true" : "false";
        case Kind::Int:
            return std::to_string(*static_cast<const int32_t*>(v));
        case Kind::Float:
            return number(*static_cast<const float*>(v));
        case Kind::String:
            return "\"" + *static_cast<const std::string*>(v) + "\"";
        case Kind::Vector2: {
            auto p = *static_cast<const platform::Vector2*>(v);
            return "[" + number(p.x) + ", " + number(p.y) + "]";
        }
        case Kind::Vector3: {
            auto p = *static_cast<const platform::Vector3*>(v);
            return "[" + number(p.x) + ", " + number(p.y) + ", " + number(p.z) + "]";
        }
        case Kind::Quaternion: {
            auto e = static_cast<const platform::Quaternion*>(v)->eulerAngles();
            return "euler[" + number(e.x) + ", " + number(e.y) + ", " + number(e.z) + "]";
        }
        case Kind::Color: {
            auto c = *static_cast<const platform::Color*>(v);
            return "[" + number(c.r) + ", " + number(c.g) + ", " + number(c.b) + ", " + number(c.a) + "]";
        }
        case Kind::Enum:
            return d.enumName(d.getEnum(v));
        case Kind::Ref: {
            platform::Object* o = d.getRef(v);
            if (!o) return "none";
            // An object shows its path, a component the path of its object plus its type, as in
            // Menu/Play#Button, and an asset its name. Other kinds of object print as a question
            // mark.
            if (auto* go = dynamic_cast<platform::GameObject*>(o)) return go->path();
            if (auto* c = dynamic_cast<platform::Component*>(o))
                return c->gameObject().path() + "#" + c->typeName();
            if (auto* a = dynamic_cast<platform::Asset*>(o)) return a->name();
            return "?";
        }
        case Kind::Template: {
            auto* t = static_cast<const platform::Template*>(v);
            return t->root ? t->name : "none";
        }
        case Kind::Record: {
            std::string s = "{";
            for (const auto& f : d.record->fields) {
                if (s.size() > 1) s += ", ";
                // The address function takes a mutable pointer, hence the const_cast; the field is
                // only read.
                s += f.name + ": " + formatValue(*f.type, f.address(const_cast<void*>(v)));
            }
            return s + "}";
        }
        case Kind::Vector: {
            std::string s = "[";
            const size_t n = d.vectorSize(v);
            for (size_t i = 0; i < n; ++i) {
                if (i) s += ", ";
                s += formatValue(*d.element, d.vectorAt(const_cast<void*>(v), i));
            }
            return s + "]";
        }
        case Kind::Event: {
            std::string s = "[";
            for (const auto& c : static_cast<const platform::Event*>(v)->calls) {
                if (s.size() > 1) s += ", ";
                // A target that no longer resolves prints as none. The brackets show merely
                // whether an argument is bound: (...) with one, () without.
                platform::Component* t = c.target.get();
                s += (t ? t->gameObject().path() + "#" + t->typeName() : std::string("none")) + "." +
                     (c.op ? c.op->name : "?") + (c.arg.empty() ? "()" : "(...)");
            }
            return s + "]";
        }
        case Kind::Opaque:
            return "<" + d.name + ">";
    }
    // Reached only when the kind is none of the cases above.
    return "?";
}

namespace {
bool nearlyEqual(float a, float b, float tol) {
    // Equality is tested first because the difference of two equal infinities is NaN, which would
    // fail the comparison below.
    if (a == b) return true;
    // Two NaNs count as equal, so an expectation of NaN can be met.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // The tolerance is absolute up to magnitude 1 and relative above it. With 1e-4, 0 matches
    // 0.00005, and 1000 matches 1000.05 because the allowance there is 0.1.
    return std::fabs(a - b) <= tol * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}
}  // namespace

bool valueMatches(const TypeDesc& d, const void* value, const yaml::Node& expected, const ReadContext& ctx,
                  float tolerance) {
    // The expectation is parsed by the same reader as content and so accepts the same spellings.
    // Record fields it leaves out hold the defaults of the fresh scratch value and still take part
    // in the comparison.
    Temp t(d);
    if (!t.p) expected.fail("values of type " + d.name + " cannot be compared");
    readValue(d, expected, t.p, ctx, "expected value");
    switch (d.kind) {
        case Kind::Float:
            return nearlyEqual(*static_cast<const float*>(value), *static_cast<const float*>(t.p), tolerance);
        case Kind::Vector2: {
            auto a = *static_cast<const platform::Vector2*>(value),
                 b = *static_cast<const platform::Vector2*>(t.p);
            return nearlyEqual(a.x, b.x, tolerance) && nearlyEqual(a.y, b.y, tolerance);
        }
        case Kind::Vector3: {
            auto a = *static_cast<const platform::Vector3*>(value),
                 b = *static_cast<const platform::Vector3*>(t.p);
            return nearlyEqual(a.x, b.x, tolerance) && nearlyEqual(a.y, b.y, tolerance) &&
                   nearlyEqual(a.z, b.z, tolerance);
        }
        case Kind::Quaternion:
            // Rotations use a fixed 1e-4 and do not follow the `tolerance` argument.
            return platform::Quaternion::approxEqual(*static_cast<const platform::Quaternion*>(value),
                                                     *static_cast<const platform::Quaternion*>(t.p), 1e-4f);
        case Kind::Color: {
            auto a = *static_cast<const platform::Color*>(value),
                 b = *static_cast<const platform::Color*>(t.p);
            return nearlyEqual(a.r, b.r, tolerance) && nearlyEqual(a.g, b.g, tolerance) &&
                   nearlyEqual(a.b, b.b, tolerance) && nearlyEqual(a.a, b.a, tolerance);
        }
        default:
            // Other kinds use the type's own equality and ignore `tolerance`. Without one they
            // count as equal when they print the same, which for nested floats means six
            // significant digits.
            if (d.equal) return d.equal(value, t.p);
            return formatValue(d, value) == formatValue(d, t.p);
    }
}

void validateRead(const platform::TypeInfo& type, const platform::Object& object, const yaml::Node& fields) {
    if (!type.validate) return;
    auto bad = type.validate(object);
    if (!bad) return;
    const std::string what = type.name + (bad->field.empty() ? "" : "." + bad->field) + ": " + bad->message;
    // The error is placed at the value of the refused field. When the mapping does not mention
    // that field, for example because a default was refused, the error falls on the whole mapping.
    if (!bad->field.empty() && fields.valid() && fields.isMapping())
        for (auto [key, value] : fields.entries())
            if (key.scalar() == bad->field) value.fail(what);
    fields.fail(what);
}

}  // namespace engine
