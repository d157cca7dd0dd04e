/*
 * Checks the YAML reader from the outside: text goes through parse (or a path through parseFile),
 * and the tests walk the resulting Document by Node and compare values, kinds and marks. Bad input
 * has to surface as an Error whose file, line, column and wording are compared as well. Tables of
 * cases drive the typing and error tests, with expectError as the shared check for syntax, key,
 * alias and encoding errors. The tests sit inside engine::yaml so that gtest finds PrintTo by
 * argument-dependent lookup and prints a failed mark as line:column. The file tests need a POSIX
 * system, since they create temporary files, a named pipe and child processes.
 */
#include "engine/yaml/Yaml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/Child.h"
#include "support/TempDir.h"

namespace engine::yaml {

// Readable marks in failure messages.
void PrintTo(const Mark& m, std::ostream* os) {
    *os << m.line << ":" << m.column;
}

namespace {

// Line numbers are part of the test: the marks below were counted by hand against this text.
constexpr const char* kScene =
    "scene: Level3\n"                                                        // 1
    "objects:\n"                                                             // 2
    "  - name: GameManager\n"                                                // 3
    "    components:\n"                                                      // 4
    "      - GameManager:\n"                                                 // 5
    "          Levelclear_menu: Canvas/LevelCleared   # a path\n"            // 6
    "          Manager: Canvas\n"                                            // 7
    "      - AudioSource: {}\n"                                              // 8
    "      - SoundEffects: {missionComplete: mission_complete}\n"            // 9
    "  - name: Player\n"                                                     // 10
    "    tag: Player\n"                                                      // 11
    "    position: [0, 0, 0]\n"                                              // 12
    "    rotation: [0, 90, 0]          # Euler degrees\n"                    // 13
    "    children:\n"                                                        // 14
    "      - name: Pistol\n"                                                 // 15
    "        active: false\n"                                                // 16
    "        components: [AnimatedCamera: {}, Camera: {fieldOfView: 60}]\n"  // 17
    "templates: []\n";                                                       // 18

// Lines and columns both count from 1, so the first character of a text is at(1, 1).
Mark at(int line, int column) {
    return Mark{line, column};
}

TEST(YamlTree, SceneStructureAndMarks) {
    // The second argument only labels the document and its errors; the text comes from kScene, and
    // nothing is read from that path.
    Document doc = parse(kScene, "content/scenes/Level3.yaml");
    Node root = doc.root();
    ASSERT_TRUE(root.isMapping());
    EXPECT_EQ(root.size(), 3u);
    EXPECT_EQ(root.mark(), at(1, 1));

    EXPECT_EQ(root["scene"].scalar(), "Level3");
    // "scene: " fills columns 1 to 7, so the value starts at column 8. A scalar's mark is the
    // start of the value, not of its key.
    EXPECT_EQ(root["scene"].mark(), at(1, 8));

    Node objects = root["objects"];
    ASSERT_TRUE(objects.isSequence());
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects.mark(), at(3, 3));  // the first '-'

    Node manager = objects[0];
    EXPECT_TRUE(manager.isMapping());
    // A block mapping is marked at its first key. The dash is at column 3 and "name" at column 5,
    // so the item and the sequence holding it have different marks on the same line.
    EXPECT_EQ(manager.mark(), at(3, 5));
    EXPECT_EQ(manager["name"].scalar(), "GameManager");
    EXPECT_EQ(manager["name"].mark(), at(3, 11));

    Node components = manager["components"];
    ASSERT_EQ(components.size(), 3u);
    EXPECT_EQ(components.mark(), at(5, 7));
    Node gm = components[0]["GameManager"];
    // The value of GameManager begins on the line after its key, at the first nested key: ten
    // spaces of indent give column 11.
    EXPECT_EQ(gm.mark(), at(6, 11));
    EXPECT_EQ(gm["Levelclear_menu"].scalar(), "Canvas/LevelCleared");  // comment stripped
    EXPECT_EQ(gm["Levelclear_menu"].mark(), at(6, 28));
    Node audio = components[1]["AudioSource"];
    EXPECT_TRUE(audio.isMapping());
    EXPECT_EQ(audio.size(), 0u);
    // A flow collection is marked at its opening bracket, even when it is empty.
    EXPECT_EQ(audio.mark(), at(8, 22));
    EXPECT_EQ(components[2]["SoundEffects"]["missionComplete"].scalar(), "mission_complete");

    Node player = objects[1];
    Node position = player["position"];
    ASSERT_TRUE(position.isSequence());
    EXPECT_EQ(position.mark(), at(12, 15));
    EXPECT_EQ(position[1].mark(), at(12, 19));
    EXPECT_EQ(player["rotation"][1].asDouble(), 90.0);

    Node pistol = player["children"][0];
    EXPECT_EQ(pistol["active"].asBool(), false);
    Node flow = pistol["components"];
    ASSERT_EQ(flow.size(), 2u);
    EXPECT_EQ(flow.mark(), at(17, 21));
    EXPECT_TRUE(flow[0].isMapping());  // a single-pair mapping inside a flow sequence
    // The mapping has no brace of its own here, so its mark is its key, one column after the '['
    // at 21.
    EXPECT_EQ(flow[0].mark(), at(17, 22));
    EXPECT_EQ(flow[1]["Camera"].mark(), at(17, 50));
    EXPECT_EQ(flow[1]["Camera"]["fieldOfView"].asInt(), 60);
    EXPECT_EQ(flow[1]["Camera"]["fieldOfView"].mark(), at(17, 64));

    EXPECT_TRUE(root["templates"].isSequence());
    EXPECT_EQ(root["templates"].size(), 0u);

    // toString writes block input in flow style on one line, and gives the single-pair mappings
    // the braces that the source left out.
    EXPECT_EQ(
        toString(player["children"]),
        "[{name: Pistol, active: false, components: [{AnimatedCamera: {}}, {Camera: {fieldOfView: 60}}]}]");
}

// The keys are deliberately out of alphabetical order, so a container that sorted them would fail
// here.
TEST(YamlTree, EntriesAndItemsKeepFileOrder) {
    Document doc = parse("z: 1\na: 2\nm: [x, y, z]\n", "t.yaml");
    std::vector<std::string> keys;
    std::vector<Mark> keyMarks;
    for (auto [key, value] : doc.root().entries()) {
        keys.emplace_back(key.scalar());
        keyMarks.push_back(key.mark());
        EXPECT_TRUE(value.valid());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(keyMarks, (std::vector<Mark>{at(1, 1), at(2, 1), at(3, 1)}));

    std::string items;
    for (Node item : doc.root()["m"]) items += item.scalar();
    EXPECT_EQ(items, "xyz");
    // Iterating the wrong kind yields nothing rather than failing.
    int count = 0;
    // Adding valid() would count a yielded node only if it were valid; the loop over entries()
    // below counts every pair.
    for (Node item : doc.root()) count += item.valid();
    for ([[maybe_unused]] auto entry : doc.root()["m"].entries()) ++count;
    EXPECT_EQ(count, 0);
}

TEST(YamlTree, MissingNodesAreInertAndKeepTheParentMark) {
    Document doc = parse("a:\n  b: [1, 2]\n", "t.yaml");
    Node a = doc.root()["a"];
    Node absent = a.get("nope");
    EXPECT_FALSE(absent.valid());
    // kind() gives Null for a missing node too, so kind() alone cannot tell "absent" from "present
    // but null". isNull() is false here, and valid() is the call that separates the two.
    EXPECT_FALSE(absent.isNull());
    EXPECT_EQ(absent.kind(), NodeKind::Null);
    EXPECT_EQ(absent.mark(), a.mark());  // errors about a missing key point at its mapping
    // Look-ups on a missing node give another missing node, so a chain of keys and indexes needs
    // just one valid() check at its end.
    EXPECT_FALSE(absent.get("deeper")[3].valid());
    EXPECT_EQ(absent.size(), 0u);
    EXPECT_EQ(absent.scalar(), "");
    EXPECT_FALSE(absent.asInt().has_value());
    EXPECT_FALSE(a["b"][2].valid());
    EXPECT_FALSE(a["b"]["key"].valid());  // look-up by key on a sequence
    EXPECT_FALSE(a["b"][0][0].valid());   // index into a scalar
    // A negative index is out of range; it does not count back from the end.
    EXPECT_FALSE(a["b"][-1].valid());
    // Indexes of unsigned, size_t and int64_t type must compile and select the same items as int
    // does, so a change to the overloads of operator[] must not make these calls ambiguous.
    EXPECT_EQ(a["b"][1u].asInt(), 2);
    EXPECT_EQ(a["b"][std::size_t(0)].asInt(), 1);
    EXPECT_EQ(a["b"][std::int64_t(1)].asInt(), 2);
    EXPECT_FALSE(a.has("nope"));
    EXPECT_TRUE(a.has("b"));
    EXPECT_EQ(toString(absent), "<missing>");

    // A default-constructed node belongs to no document. Its mark 0:0 lies outside the 1-based
    // range, so it cannot be mistaken for a position in a text.
    Node none;
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.mark(), at(0, 0));
    EXPECT_FALSE(none["x"].valid());
}

TEST(YamlTree, NodesSurviveMovingTheDocument) {
    Document doc = parse("a: [hello, world]\n", "t.yaml");
    // The node is taken before the move and read after it. Moving a Document must therefore leave
    // its nodes, their text and the file name reachable through nodes already handed out.
    Node item = doc.root()["a"][1];
    Document moved = std::move(doc);
    EXPECT_EQ(item.scalar(), "world");
    EXPECT_EQ(item.fileName(), "t.yaml");
    EXPECT_EQ(moved.root()["a"][1], item);
}

TEST(YamlTree, EmptyFilesReadAsNull) {
    // No document at all gives a Null root; an explicit empty document holds an empty plain scalar.
    struct Case {
        const char* text;
        NodeKind kind;
        Mark mark;
    };
    for (Case c :
         {Case{"", NodeKind::Null, at(1, 1)}, Case{"# nothing here\n\n", NodeKind::Null, at(1, 1)},
          Case{"---\n", NodeKind::Scalar, at(2, 1)}, Case{"---\n...\n", NodeKind::Scalar, at(2, 1)}}) {
        SCOPED_TRACE(c.text);
        Document doc = parse(c.text, "empty.yaml");
        EXPECT_TRUE(doc.root().valid());
        EXPECT_EQ(doc.root().kind(), c.kind);
        // isNull() asks about the kind and holds just for the Null root, while isNullScalar() asks
        // whether the value reads as null and holds in all four cases. Code that wants "nothing
        // was written here" needs the second.
        EXPECT_EQ(doc.root().isNull(), c.kind == NodeKind::Null);
        EXPECT_TRUE(doc.root().isNullScalar());
        // After "---" and its line break the empty scalar is placed where content would have
        // begun, at 2:1.
        EXPECT_EQ(doc.root().mark(), c.mark);
        EXPECT_EQ(doc.root().size(), 0u);
    }
    // A lone scalar is a scalar root.
    Document doc = parse("just text\n", "s.yaml");
    EXPECT_TRUE(doc.root().isScalar());
    EXPECT_EQ(doc.root().scalar(), "just text");
    EXPECT_EQ(doc.nodeCount(), 1u);
}

// One value and what each accessor must make of it. An empty optional means that the accessor must
// return no value, which is different from returning false or 0.
struct TypingCase {
    const char* text;  // the value after "v: "
    bool quoted;
    std::optional<bool> b;
    std::optional<std::int64_t> i;
    std::optional<double> d;
    bool null;
};

TEST(YamlTree, QuotedAndPlainTyping) {
    const double inf = std::numeric_limits<double>::infinity();
    // Quotes, block style or a !!str tag keep a value from being read as a bool or number.
    // Integers may be decimal with a sign, or hexadecimal or octal without one: 0x1F is 1*16+15 =
    // 31 and 0o17 is 8+7 = 15, but -0x1F is no number. An integer also reads as a double, never
    // the reverse. One past INT64_MAX no longer fits asInt and still gives a double, and 1e999
    // overflows to infinity instead of failing.
    const std::vector<TypingCase> cases = {
        {"\"300\"", true, {}, {}, {}, false},
        {"300", false, {}, 300, 300.0, false},
        {"'true'", true, {}, {}, {}, false},
        {"true", false, true, {}, {}, false},
        {"True", false, true, {}, {}, false},
        {"FALSE", false, false, {}, {}, false},
        {"yes", false, {}, {}, {}, false},
        {"no", false, {}, {}, {}, false},
        {"tRUE", false, {}, {}, {}, false},
        {"1", false, {}, 1, 1.0, false},
        {"0", false, {}, 0, 0.0, false},
        {"-12", false, {}, -12, -12.0, false},
        {"+7", false, {}, 7, 7.0, false},
        {"1.5", false, {}, {}, 1.5, false},
        {"-.5", false, {}, {}, -0.5, false},
        {"5.", false, {}, {}, 5.0, false},
        {"1e3", false, {}, {}, 1000.0, false},
        {"2.5E-2", false, {}, {}, 0.025, false},
        {"1e", false, {}, {}, {}, false},
        {".", false, {}, {}, {}, false},
        {".inf", false, {}, {}, inf, false},
        {"-.Inf", false, {}, {}, -inf, false},
        {"+.INF", false, {}, {}, inf, false},
        {"'.inf'", true, {}, {}, {}, false},
        {"~", false, {}, {}, {}, true},
        {"null", false, {}, {}, {}, true},
        {"NULL", false, {}, {}, {}, true},
        {"", false, {}, {}, {}, true},
        {"\"\"", true, {}, {}, {}, false},
        {"'~'", true, {}, {}, {}, false},
        {"nil", false, {}, {}, {}, false},
        {"0x1F", false, {}, 31, 31.0, false},
        {"0xff", false, {}, 255, 255.0, false},
        {"0o17", false, {}, 15, 15.0, false},
        {"-0x1F", false, {}, {}, {}, false},
        {"0x", false, {}, {}, {}, false},
        {"0xG", false, {}, {}, {}, false},
        {"12abc", false, {}, {}, {}, false},
        {"1_000", false, {}, {}, {}, false},
        {"--1", false, {}, {}, {}, false},
        {"+-1", false, {}, {}, {}, false},
        {"1.5.2", false, {}, {}, {}, false},
        {"9223372036854775807", false, {}, INT64_MAX, 9223372036854775807.0, false},
        {"-9223372036854775808", false, {}, INT64_MIN, -9223372036854775808.0, false},
        {"9223372036854775808", false, {}, {}, 9223372036854775808.0, false},
        {"1e999", false, {}, {}, inf, false},
        {"!!str 300", false, {}, {}, {}, false},
        {"!!str true", false, {}, {}, {}, false},
        {"\"0x1F\"", true, {}, {}, {}, false},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(std::string("v: ") + c.text);
        // The empty case becomes "v: " with nothing after it, which is still a scalar and reads as
        // null.
        Document doc = parse(std::string("v: ") + c.text + "\n", "t.yaml");
        Node v = doc.root()["v"];
        ASSERT_TRUE(v.isScalar());
        EXPECT_EQ(v.quoted(), c.quoted);
        EXPECT_EQ(v.asBool(), c.b);
        EXPECT_EQ(v.asInt(), c.i);
        EXPECT_EQ(v.asDouble(), c.d);
        EXPECT_EQ(v.isNullScalar(), c.null);
    }

    // NaN is unequal to itself, so these values cannot go in the table above, where results are
    // compared with EXPECT_EQ. value() throws if the accessor returned nothing, which also fails
    // the test.
    Document nan = parse("a: .nan\nb: .NaN\nc: '.nan'\n", "t.yaml");
    EXPECT_TRUE(std::isnan(nan.root()["a"].asDouble().value()));
    EXPECT_TRUE(std::isnan(nan.root()["b"].asDouble().value()));
    EXPECT_FALSE(nan.root()["c"].asDouble().has_value());

    // Containers are never read as scalars.
    Document mixed = parse("a: [1]\nb: {c: 1}\n", "t.yaml");
    EXPECT_FALSE(mixed.root()["a"].asInt().has_value());
    EXPECT_FALSE(mixed.root()["b"].isNullScalar());
    EXPECT_FALSE(mixed.root()["a"].quoted());
}

TEST(YamlTree, EscapesAndBlockScalars) {
    Document doc = parse(
        "dq: \"tab\\there\\nnext \\u00e9 \\\"q\\\"\"\n"
        "sq: 'it''s'\n"
        "lit: |\n"
        "  line one\n"
        "  line two\n"
        "fold: >\n"
        "  folded\n"
        "  text\n"
        "plain: multi\n"
        "  line\n"
        "tagged: !Thing {a: 1}\n",
        "t.yaml");
    Node r = doc.root();
    EXPECT_EQ(r["dq"].scalar(), "tab\there\nnext \xC3\xA9 \"q\"");
    EXPECT_EQ(r["sq"].scalar(), "it's");
    // The literal style '|' keeps line breaks, and the folded style '>' joins lines with a space;
    // both keep one final line break. Both also count as quoted, so a block scalar holding digits
    // stays text.
    EXPECT_EQ(r["lit"].scalar(), "line one\nline two\n");
    EXPECT_TRUE(r["lit"].quoted());
    EXPECT_EQ(r["fold"].scalar(), "folded text\n");
    EXPECT_TRUE(r["fold"].quoted());
    // A plain scalar continued on an indented line is joined with one space and, unlike the block
    // styles, has no final line break.
    EXPECT_EQ(r["plain"].scalar(), "multi line");
    EXPECT_FALSE(r["plain"].quoted());
    EXPECT_EQ(r["tagged"].tag(), "!Thing");
    EXPECT_TRUE(r["plain"].tag().empty());
    EXPECT_EQ(toString(r["tagged"]), "!Thing {a: 1}");
    // toString puts the escapes back for tab, line break and quote, but leaves non-ASCII
    // characters as UTF-8.
    EXPECT_EQ(toString(r["dq"]), "\"tab\\there\\nnext \xC3\xA9 \\\"q\\\"\"");
}

TEST(YamlTree, ToStringQuotesWhatWouldReadDifferently) {
    // Each quoted result would change its meaning if written plain: "300" would become a number,
    // "x: y" a mapping, "#" a comment, and " pad" would lose its space. The empty value of d is
    // written as null, while the empty string stays "" so that the two remain distinct.
    Document doc = parse("{a: \"300\", b: 300, c: 'x: y', d: , e: [\"\", '#', ' pad'], f: a b}", "t.yaml");
    EXPECT_EQ(toString(doc.root()),
              "{a: \"300\", b: 300, c: \"x: y\", d: null, e: [\"\", \"#\", \" pad\"], f: a b}");
}

TEST(YamlTree, AnchorsAndAliases) {
    Document doc = parse(
        "base: &pos [1, 2, 3]\n"
        "a: *pos\n"
        "b: &name hello\n"
        "c: *name\n"
        "d: &m {x: 1}\n"
        "e: [*m, *m]\n"
        "b2: &name again\n"
        "f: *name\n",
        "t.yaml");
    Node r = doc.root();
    // An alias resolves to the anchored node and brings no node or mark of its own.
    EXPECT_EQ(r["a"], r["base"]);
    // The mark is that of the anchor's '&' at column 7, not of the bracket after it at column 12.
    // Errors about an aliased value therefore point to where the value was defined.
    EXPECT_EQ(r["a"].mark(), at(1, 7));
    EXPECT_EQ(r["a"][2].asInt(), 3);
    EXPECT_EQ(r["c"].scalar(), "hello");
    EXPECT_EQ(r["c"].mark(), at(3, 4));
    EXPECT_EQ(toString(r["e"]), "[{x: 1}, {x: 1}]");
    EXPECT_EQ(r["e"][0], r["d"]);
    EXPECT_EQ(r["f"].scalar(), "again");  // a redefined anchor refers to its latest node
}

struct ErrorCase {
    const char* name;
    // Owned text, because some inputs are built at run time and must outlive the function that
    // returns them.
    std::string text;
    int line;
    int column;
    const char* message;  // a part of the message
};

// Runs one case: parse must throw an Error at exactly this place. The message is matched by a part
// of it, so its remaining wording can change, but what() must have the full form file:line:column:
// message, for example "in.yaml:4:3: " before the text. SCOPED_TRACE adds the case name to any
// failure.
void expectError(const ErrorCase& c) {
    SCOPED_TRACE(c.name);
    try {
        parse(c.text, "in.yaml");
        ADD_FAILURE() << "parsed without error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "in.yaml");
        EXPECT_EQ(e.line(), c.line);
        EXPECT_EQ(e.column(), c.column);
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        EXPECT_EQ(std::string(e.what()),
                  "in.yaml:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + e.message());
    }
}

std::string manyKeysThenDuplicate() {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "k" + std::to_string(i) + ": " + std::to_string(i) + "\n";
    return text + "k37: again\n";  // line 61
}

// 10000 distinct keys that are mappings, then the 4712th again (at line 20001).
std::string manyComplexKeysThenDuplicate() {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "? {k: [k" + std::to_string(i) + ", x]}\n: 1\n";
    return text + "? {k: [k4711, x]}\n: 2\n";
}

TEST(YamlErrors, DuplicateKeysAndAliases) {
    // A duplicate is reported at its second occurrence; for a complex key that is column 3, after
    // "? ". Scalar keys are compared by their text alone, so a and "a" collide. An alias is
    // compared by the content it stands for. An anchor becomes known only once its node is
    // complete, which is why *x inside &x is refused and no node can contain itself.
    const std::vector<ErrorCase> cases = {
        {"block mapping", "a: 1\nb:\n  c: 2\n  c: 3\n", 4, 3, "duplicate key \"c\""},
        {"flow mapping", "{a: 1, a: 2}", 1, 8, "duplicate key \"a\""},
        {"quoted and plain spell the same key", "a: 1\n\"a\": 2\n", 2, 1, "duplicate key \"a\""},
        {"large mapping", manyKeysThenDuplicate(), 61, 1, "duplicate key \"k37\""},
        {"complex keys", "? [1, 2]\n: a\n? [1, 2]\n: b\n", 3, 3, "duplicate key [1, 2]"},
        {"many complex keys, then one again", manyComplexKeysThenDuplicate(), 20001, 3,
         "duplicate key {k: [k4711, x]}"},
        {"a complex key spelled again through an alias",
         "a: &l [1, 2]\nm:\n  ? *l\n  : 1\n  ? [1, 2]\n  : 2\n", 5, 5, "duplicate key [1, 2]"},
        {"unknown alias", "a: 1\nb: *nope\n", 2, 4, "unknown alias *nope"},
        {"alias inside its own anchor", "a: &x [1, *x]\n", 1, 11, "unknown alias *x"},
        {"alias before its anchor", "a: *x\nb: &x 1\n", 1, 4, "unknown alias *x"},
    };
    for (const ErrorCase& c : cases) expectError(c);

    // The same key in different mappings is fine, and so are complex keys that differ only in their
    // quoting, their tag, their kind or the order of their items.
    Document doc = parse("a: {x: 1}\nb: {x: 2}\n", "t.yaml");
    EXPECT_EQ(doc.root()["b"]["x"].asInt(), 2);
    // Inside a complex key quoting does count, unlike for plain scalar keys: [1, 2] and ["1", 2]
    // are two keys. The last two hold the same scalars in the same order and differ just in
    // nesting, so a comparison that flattened its items would wrongly join them. All seven must
    // remain.
    Document near = parse(
        "? [1, 2]\n: a\n? [\"1\", 2]\n: b\n? !t [1, 2]\n: c\n? {1: 2}\n: d\n? [2, 1]\n: e\n"
        "? [1, [2]]\n: f\n? [[1], 2]\n: g\n",
        "near.yaml");
    EXPECT_EQ(near.root().size(), 7u);
}

// The positions below are the problem marks libyaml gives for these inputs (its 0-based line and column
// plus one).
TEST(YamlErrors, SyntaxErrorsAndDocuments) {
    // Marks show where reading stopped, which may be past the mistake. In "a: [1, 2", line break,
    // "b: 3", the scalar runs on as "2 b", so the first unexpected character is the colon at 2:2;
    // the message adds the opening bracket's place, 1:4. In the depth case 1000 open brackets are
    // accepted and the next one, at column 1001, is refused.
    const std::vector<ErrorCase> cases = {
        {"bad indentation", "a: 1\n b: 2\n", 2, 3, "mapping values are not allowed"},
        {"unclosed flow sequence", "a: [1, 2\nb: 3\n", 2, 2, "did not find expected ',' or ']'"},
        {"unclosed flow sequence names its start", "a: [1, 2\nb: 3\n", 2, 2, "flow sequence at 1:4"},
        {"character that cannot start a token", "a: b\nc: @x\n", 2, 4, "cannot start any token"},
        {"unterminated quote", "a: \"open\n", 2, 1, "unexpected end of stream"},
        {"second document", "a: 1\n---\nb: 2\n", 2, 1, "only one document"},
        {"second explicit document", "--- a\n--- b\n", 2, 1, "only one document"},
        {"document after end marker", "a: 1\n...\n---\nb: 2\n", 3, 1, "only one document"},
        {"bare text after end marker", "a: 1\n...\nb: 2\n", 3, 1, "did not find expected <document start>"},
        {"nesting too deep", std::string(2000, '[') + std::string(2000, ']'), 1, 1001, "nesting too deep"},
    };
    for (const ErrorCase& c : cases) expectError(c);
}

TEST(YamlErrors, EncodingProblems) {
    // Columns count decoded characters: after "a: " two two-byte letters fill columns 4 and 5, so
    // the stray byte is at 6, though it is the eighth byte. The malformed sequences are C0 AF, a
    // two-byte spelling of '/'; ED A0 80, which would be U+D800; and F4 90 80 80, which would be
    // U+110000. In the last case the text is split before "b", because C++ would otherwise take
    // that letter as another digit of \x01.
    const std::vector<ErrorCase> cases = {
        {"stray byte", "a: 1\nb: \xFF\n", 2, 4, "invalid UTF-8 (byte 0xFF)"},
        {"column counts characters", "a: \xC3\xA9\xC3\xA9\x80\n", 1, 6, "invalid UTF-8 (byte 0x80)"},
        {"overlong", "a: \xC0\xAF\n", 1, 4, "invalid UTF-8"},
        {"surrogate", "a: \xED\xA0\x80\n", 1, 4, "invalid UTF-8"},
        {"above U+10FFFF", "a: \xF4\x90\x80\x80\n", 1, 4, "invalid UTF-8"},
        {"truncated at end", "a: \xE2\x82", 1, 4, "invalid UTF-8"},
        {"UTF-16 byte order mark",
         "\xFF\xFE"
         "a\0:\0",
         1, 1, "invalid UTF-8"},
        {"control character", std::string("a: 1\n\x01", 6) + "b: 2\n", 2, 1,
         "control characters are not allowed"},
    };
    for (const ErrorCase& c : cases) expectError(c);

    // A UTF-8 byte order mark and non-ASCII text are fine; columns count characters.
    Document doc = parse("\xEF\xBB\xBF{a: \xC3\xA9, b: 1}", "t.yaml");
    EXPECT_EQ(doc.root()["a"].scalar(), "\xC3\xA9");
    // The byte order mark takes up no column and the two-byte letter takes one, which puts the 1
    // at column 11.
    EXPECT_EQ(doc.root()["b"].mark(), at(1, 11));
}

TEST(YamlErrors, FailReportsAtTheNode) {
    Document doc = parse(kScene, "content/scenes/Level3.yaml");
    Node field = doc.root()["objects"][0]["components"][0]["GameManager"]["Levelclear_menu"];
    try {
        // The free function takes the place from the node and the file name from the document, and
        // must throw. The failure line after it is reached only if it returns.
        fail(doc, field, "GameManager.Levelclear_menu: no object at path \"Canvas/LevelClear\"");
        ADD_FAILURE() << "fail returned";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "content/scenes/Level3.yaml:6:28: GameManager.Levelclear_menu: no object at path "
                     "\"Canvas/LevelClear\"");
    }
    try {
        // The Player object has no components, so get() gives a missing node. Its fail() reports
        // the mapping that was searched, at 10:5, so a caller can complain about an absent key
        // without keeping the parent at hand.
        doc.root()["objects"][1].get("components").fail("Player: no components");
        ADD_FAILURE() << "fail returned";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "content/scenes/Level3.yaml:10:5: Player: no components");
    }
}

// A file under /tmp that holds the given text for the lifetime of the object. The destructor
// deletes it, so path() is of use only while the object lives.
class TempFile {
  public:
    explicit TempFile(const std::string& text) {
        // mkstemp writes the chosen name over the X's, so this must be a writable array, and path_
        // is copied from it after the call.
        char name[] = "/tmp/yamltest-XXXXXX";
        int fd = mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            // After a short write path() is empty, which a test can check before it parses the
            // file.
            if (write(fd, text.data(), text.size()) != ssize_t(text.size())) path_.clear();
            close(fd);
        }
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

TEST(YamlFiles, ParseFileReadsAndNamesTheFile) {
    // The flow sequence is never closed, so the file is readable but parsing it fails.
    TempFile file("scene: Menu\nobjects:\n  - name: Canvas\n    bad: [\n");
    ASSERT_FALSE(file.path().empty());
    try {
        parseFile(file.path());
        ADD_FAILURE() << "parsed without error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), file.path());
        // rfind with position 0 can match only at the start, so this tests that what() begins with
        // the path.
        EXPECT_EQ(std::string(e.what()).rfind(file.path() + ":", 0), 0u) << e.what();
        // A position inside the text separates a syntax error from a refusal to read the file,
        // which is reported at 0:0.
        EXPECT_GT(e.line(), 0);
    }

    TempFile good("scene: Menu\n");
    Document doc = parseFile(good.path());
    EXPECT_EQ(doc.fileName(), good.path());
    EXPECT_EQ(doc.text(), "scene: Menu\n");
    EXPECT_EQ(doc.root()["scene"].scalar(), "Menu");
}

// Each case runs in a child process under an alarm: a read that blocks (a named pipe) or never
// ends (a device) fails the case instead of holding up the suite.
TEST(YamlFiles, OnlyRegularFilesOfBoundedSizeAreReadAndTheRefusalSaysWhy) {
    testing_support::TempDir dir;
    const std::string pipe = dir.file("scene.yaml");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    {
        // The inner scope closes the stream, so all bytes are on disk before the file is measured:
        // 3 for "a: ", 5000 x's and 1 line break make 5004.
        std::ofstream big(dir.file("big.yaml"));
        big << "a: " << std::string(5000, 'x') << "\n";
    }
    struct Case {
        std::string path;
        std::size_t maxBytes;
        const char* reason;
    };
    // Only the last case lowers the limit. The others keep the default, so they must be refused
    // for what the path is and not for size; /dev/zero reports no length yet never ends, so a size
    // check alone would not stop it.
    for (const Case& c : {Case{"/nonexistent-dir/scene.yaml", kMaxFileBytes, "No such file or directory"},
                          Case{"/tmp", kMaxFileBytes, "this is a folder"},
                          Case{"/dev/zero", kMaxFileBytes, "this is a character device"},
                          Case{pipe, kMaxFileBytes, "this is a named pipe"},
                          Case{dir.file("big.yaml"), 4096, "has 5004 bytes, more than the 4096"}}) {
        SCOPED_TRACE(c.path);
        // A gtest expectation that failed in the child would be lost with that process, so the
        // lambda returns a number for the parent to check and prints details to stderr. 0 is the
        // expected refusal, and 4 is an exception of another type.
        const int code = testing_support::inChild(10, [&] {
            try {
                parseFile(c.path, c.maxBytes);
                return 2;
            } catch (const Error& e) {
                // A file refused before parsing has no position to report, so line and column are
                // 0 and what() reads path:0:0: message.
                const bool ok = e.file() == c.path && e.line() == 0 && e.column() == 0 &&
                                e.message().find(c.reason) != std::string::npos &&
                                std::string(e.what()) == c.path + ":0:0: " + e.message();
                if (!ok) std::fprintf(stderr, "refused as: %s\n", e.what());
                return ok ? 0 : 3;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "failed with: %s\n", e.what());
                return 4;
            }
        });
        EXPECT_EQ(code, 0) << "2: read without error, 3: refused for another reason, -14: it blocked or "
                              "never ended";
    }
}

}  // namespace
}  // namespace engine::yaml
