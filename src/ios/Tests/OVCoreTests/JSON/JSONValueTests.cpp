/*
 * Checks a JSON value type and the typed decoding built on it, by turning literal texts into
 * values and comparing kinds, contents, re-encoded bytes or error texts. Most cases are tables: a
 * _data slot adds rows and the slot of the same name runs once per row, fetching columns by name,
 * so the two must agree on column names and types. Two small structs stand in for decoded models,
 * one strict about its members and one holding a list that drops bad elements. The later cases
 * cover very deep nesting, shared storage and edits to a copied object.
 */
#include "JSONValueTests.h"

#include "JSON/JSONDecoding.h"
#include "JSON/JSONValue.h"

#include <QTest>

#include <cmath>

namespace {

// Strict decoding target: a missing name fails the decode, a missing count stays empty, and
// missing tags become an empty list.
struct Sample {
    QString name;
    std::optional<qint64> count;
    QList<QString> tags;

    static Sample decode(const JSONReader& reader) {
        // Braced initialisers run left to right, so the name is read before the count and the
        // tags. The fallback list applies only when the tags are absent; tags of the wrong type
        // still fail the whole decode.
        return {reader.required<QString>("name"), reader.optional<qint64>("count"),
                reader.optional<QList<QString>>("tags").value_or(QList<QString>{})};
    }
};

// The optional tells a missing list from one whose elements were all dropped.
struct Holder {
    std::optional<QList<Sample>> items;
    static Holder decode(const JSONReader& reader) { return {reader.lossyList<Sample>("items")}; }
};

} // namespace

void JSONValueTests::decodesKindsInOrder_data() {
    QTest::addColumn<QByteArray>("json");
    // The kind travels as an int, which Qt Test can store and print without knowing the enum.
    QTest::addColumn<int>("kind");
    QTest::newRow("quoted five is text") << QByteArray(R"("5")") << int(JSONValue::Kind::String);
    QTest::newRow("five is a number") << QByteArray("5") << int(JSONValue::Kind::Number);
    QTest::newRow("true is a bool") << QByteArray("true") << int(JSONValue::Kind::Bool);
    QTest::newRow("one is a number, not a bool") << QByteArray("1") << int(JSONValue::Kind::Number);
    QTest::newRow("null") << QByteArray(" null ") << int(JSONValue::Kind::Null);
    QTest::newRow("empty object") << QByteArray("{}") << int(JSONValue::Kind::Object);
    QTest::newRow("empty array") << QByteArray("[]") << int(JSONValue::Kind::Array);
    // This is 2^64 - 1, too large for a signed 64-bit integer, yet it still has to be a number.
    QTest::newRow("big unsigned") << QByteArray("18446744073709551615")
                                  << int(JSONValue::Kind::Number);
    QTest::newRow("fraction") << QByteArray("-2.5e3") << int(JSONValue::Kind::Number);
}

void JSONValueTests::decodesKindsInOrder() {
    QFETCH(QByteArray, json);
    QFETCH(int, kind);
    QCOMPARE(int(JSONValue::decode(json).kind()), kind);
}

void JSONValueTests::keepsNullMembersAndMixedArrays() {
    const auto value = JSONValue::decode(R"({"a":null,"list":[1,"x",true,null],"t":"中文"})");
    QVERIFY(value.object());
    // A member holding null is still a member, so its presence is checked apart from its value.
    QVERIFY(value.object()->contains("a"));
    QVERIFY(value.object()->value("a").isNull());
    const auto list = value.object()->value("list");
    QCOMPARE(list.array()->size(), 4);
    QCOMPARE(int(list.array()->at(0).kind()), int(JSONValue::Kind::Number));
    QCOMPARE(int(list.array()->at(1).kind()), int(JSONValue::Kind::String));
    QCOMPARE(int(list.array()->at(2).kind()), int(JSONValue::Kind::Bool));
    QCOMPARE(int(list.array()->at(3).kind()), int(JSONValue::Kind::Null));
    // Elements that are not text are passed over rather than failing the call: of 1, "x", true and
    // null only "x" is left.
    QCOMPARE(list.strings(), QStringList{"x"});
    QCOMPARE(value.object()->value("t").string(), std::optional<QString>("中文"));
}

// Asking for the wrong kind is not an error: string(), object() and array() come back empty and
// strings() gives an empty list, even for a value that is itself a text.
void JSONValueTests::accessorsOfWrongKindAreAbsent() {
    QVERIFY(JSONValue("x").strings().isEmpty());
    QVERIFY(JSONValue(JSONObject{{"a", 1}}).strings().isEmpty());
    QVERIFY(!JSONValue(5).string());
    QVERIFY(!JSONValue(JSONArray{}).object());
    QVERIFY(!JSONValue().array());
}

void JSONValueTests::equality_data() {
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("right");
    QTest::addColumn<bool>("equal");
    QTest::newRow("2 and 2.0") << QByteArray("2") << QByteArray("2.0") << true;
    QTest::newRow("1 and true") << QByteArray("1") << QByteArray("true") << false;
    QTest::newRow("1 and \"1\"") << QByteArray("1") << QByteArray(R"("1")") << false;
    QTest::newRow("{} and []") << QByteArray("{}") << QByteArray("[]") << false;
    QTest::newRow("{} and null") << QByteArray("{}") << QByteArray("null") << false;
    // Objects compare by key and value whatever order they were written in, while the next row
    // shows that arrays compare by position.
    QTest::newRow("member order") << QByteArray(R"({"a":1,"b":[1,2]})")
                                  << QByteArray(R"({"b":[1,2],"a":1})") << true;
    QTest::newRow("array order") << QByteArray("[1,2]") << QByteArray("[2,1]") << false;
    // A member holding null is not the same as a missing one, so these two objects differ.
    QTest::newRow("extra member") << QByteArray(R"({"a":1})") << QByteArray(R"({"a":1,"b":null})")
                                  << false;
}

void JSONValueTests::equality() {
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    QFETCH(bool, equal);
    QCOMPARE(JSONValue::decode(left) == JSONValue::decode(right), equal);
}

void JSONValueTests::nanEqualsNothing() {
    const JSONValue nan(std::nan(""));
    // The same object stands on both sides, so a shortcut in operator== that treats identical
    // storage as equal would break this.
    QVERIFY(!(nan == nan));
}

void JSONValueTests::encodesCompactly_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("integral without fraction") << QByteArray("50.0") << QByteArray("50");
    QTest::newRow("negative integral") << QByteArray("-7") << QByteArray("-7");
    QTest::newRow("fraction kept") << QByteArray("0.25") << QByteArray("0.25");
    QTest::newRow("escapes") << QByteArray(R"("a\"b\\c\n\u0001")")
                             << QByteArray(R"("a\"b\\c\n\u0001")");
    // Spaces are dropped and members come out sorted by key, so "a" moves ahead of "b".
    QTest::newRow("nested") << QByteArray(R"({ "b" : [ true, null ], "a" : {} })")
                            << QByteArray(R"({"a":{},"b":[true,null]})");
}

void JSONValueTests::encodesCompactly() {
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, encoded);
    QCOMPARE(JSONValue::decode(json).encode(), encoded);
}

void JSONValueTests::roundTripsThroughEncoding() {
    const auto value = JSONValue::decode(
        R"({"ts":1700000000123,"x":1e300,"y":-0.000001,"s":"表情 😀","n":null,"l":[[],{}]})");
    // Values are compared rather than bytes, since encoding reorders the members: "l" was written
    // last and comes out first. The timestamp is below 2^53, so a double holds it exactly.
    QCOMPARE(JSONValue::decode(value.encode()), value);
}

// JSON has no spelling for infinity or NaN, so encoding throws, also when the number sits inside
// an object.
void JSONValueTests::refusesNonFiniteNumbers() {
    QVERIFY_THROWS_EXCEPTION(EncodingError, JSONValue(INFINITY).encode());
    QVERIFY_THROWS_EXCEPTION(EncodingError, encodeJSON({{"a", std::nan("")}}));
}

void JSONValueTests::refusesInvalidJSON_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("truncated") << QByteArray(R"({"a":)");
    QTest::newRow("trailing garbage") << QByteArray("[1] x");
    // The byte 0xff never occurs in valid UTF-8, so the text is refused although its quotes are
    // balanced.
    QTest::newRow("bad utf8") << QByteArray("\"\xff\"");
}

void JSONValueTests::refusesInvalidJSON() {
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(DecodingError, JSONValue::decode(json));
}

// Integers outside the 64-bit range decode to the nearest double instead of failing. The first two
// rows expect the same number, because 2^64 - 1 has no exact double and rounds to 2^64.
void JSONValueTests::integersOfAnySizeAreNumbers_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("number");
    QTest::newRow("2^64") << QByteArray("[18446744073709551616]") << 18446744073709551616.0;
    QTest::newRow("largest 64-bit")
        << QByteArray("[18446744073709551615]") << 18446744073709551615.0;
    // One below the smallest signed 64-bit integer; the nearest double is -2^63.
    QTest::newRow("below -2^63") << QByteArray(R"({"n":-9223372036854775809})")
                                 << -9223372036854775809.0;
    QTest::newRow("forty digits") << QByteArray("[1234567890123456789012345678901234567890]")
                                  << 1234567890123456789012345678901234567890.0;
    // The number is 2^65. The quoted digits before it have to stay text, however much they look
    // like a large integer.
    QTest::newRow("beside a string of digits")
        << QByteArray(R"(["18446744073709551616", 36893488147419103232])")
        << 36893488147419103232.0;
}

void JSONValueTests::integersOfAnySizeAreNumbers() {
    QFETCH(QByteArray, json);
    QFETCH(double, number);
    const JSONValue value = JSONValue::decode(json);
    // Taking the last element picks the number in one-element and two-element arrays alike; the
    // only row that is not an array keeps it under "n".
    const JSONValue element =
        value.array() ? value.array()->last() : value.object()->value(QStringLiteral("n"));
    QCOMPARE(element, JSONValue(number));
    // Only the row with the quoted digits has two elements.
    if (value.array() && value.array()->size() == 2)
        QCOMPARE(value.array()->first(), JSONValue("18446744073709551616"));
}

void JSONValueTests::parserFaultsAreWordedInChinese_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("description");
    // The brackets balance, so depth is the only thing wrong with this text.
    QTest::newRow("too deep") << QByteArray(100'000, '[') + QByteArray(100'000, ']')
                              << QStringLiteral("数据不是有效的 JSON（嵌套层级过深）。");
    // The largest finite double is about 1.8e308, so 1e400 cannot be held.
    QTest::newRow("number beyond range")
        << QByteArray("[1e400]") << QStringLiteral("数据不是有效的 JSON（含有无法读取的数字）。");
    // The parser receives the six characters of the escape, which name a high surrogate with no
    // low one after it.
    QTest::newRow("lone surrogate")
        << QByteArray(R"(["\ud800"])")
        << QStringLiteral("数据不是有效的 JSON（含有无法读取的文本）。");
    QTest::newRow("bad utf8") << QByteArray("\"\xff\"")
                              << QStringLiteral("数据不是有效的 JSON（含有无效的 UTF-8 字符）。");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("数据不是有效的 JSON（内容为空）。");
    QTest::newRow("truncated") << QByteArray(R"({"a":)")
                               << QStringLiteral("数据不是有效的 JSON（结构不完整或有误）。");
}

void JSONValueTests::parserFaultsAreWordedInChinese() {
    QFETCH(QByteArray, json);
    QFETCH(QString, description);
    // The exception macro used elsewhere checks only the type, so the error is caught by hand to
    // read its text. QFAIL returns from the test when nothing was thrown.
    try {
        JSONValue::decode(json);
        QFAIL("decoded");
    } catch (const DecodingError& error) {
        QCOMPARE(error.description(), description);
    }
}

// A value nested far deeper than any stack allows is copied, compared, written and freed in
// loops of its own; only the parser refuses it.
void JSONValueTests::deepValuesNeverRecurse() {
    constexpr int depth = 200'000;
    const auto nest = [] {
        JSONValue value("bottom");
        // Even steps wrap in an object and odd steps in an array. The last step, 199999, is odd,
        // so the outermost container is an array.
        for (int i = 0; i < depth; ++i)
            value = i % 2 ? JSONValue(JSONArray{std::move(value)})
                          : JSONValue(JSONObject{{"k", std::move(value)}});
        return value;
    };
    JSONValue deep = nest();
    JSONValue twin = nest();
    const JSONValue copy = deep;
    // Equality is tried on a copy of the value and then on a twin built apart from it.
    QVERIFY(copy == deep);
    QVERIFY(twin == deep);
    // One more array makes the twin differ at the second level, where it has an array and the
    // other an object.
    twin = JSONValue(JSONArray{std::move(twin)});
    QVERIFY(!(twin == deep));

    QByteArray expected;
    // Openers run from the outermost step down and closers from the innermost up. With a depth of
    // 2 this gives [{"k":"bottom"}].
    for (int i = depth - 1; i >= 0; --i)
        expected += i % 2 ? "[" : R"({"k":)";
    expected += R"("bottom")";
    for (int i = 0; i < depth; ++i)
        expected += i % 2 ? "]" : "}";
    QCOMPARE(deep.encode(), expected);
    // The text is well formed and was just written by encode(), so the refusal is about depth
    // alone.
    QVERIFY_THROWS_EXCEPTION(DecodingError, JSONValue::decode(expected));

    // Frees both other values while the copy lives on; the copy must still be whole afterwards,
    // and is itself freed when the test returns.
    twin = JSONValue();
    deep = JSONValue();
    QVERIFY(copy.array());
}

// The width is the number of array elements, each of which holds the shared object two levels
// down.
void JSONValueTests::freeingLetsGoOfEveryNestedValue_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("1") << 1;
    QTest::newRow("32") << 32;
    QTest::newRow("33") << 33;
    QTest::newRow("1000") << 1000;
}

// Freeing a value with many nested containers at once lets go of each of them: an object they
// all share is its holder's alone again.
void JSONValueTests::freeingLetsGoOfEveryNestedValue() {
    QFETCH(int, width);
    const JSONObject shared{{"k", "v"}};
    {
        JSONArray items;
        for (int i = 0; i < width; ++i)
            items.append(JSONObject{{"inner", JSONObject{{"s", shared}}}, {"n", i}});
        const JSONValue wide(JSONObject{{"items", JSONValue(std::move(items))}});
        // Shows that the nested values really hold the shared storage; without this the final
        // check could pass for no reason. The inner block then ends and destroys them.
        QVERIFY(!shared.isDetached());
    }
    // A single reference left behind by any element would keep this false.
    QVERIFY(shared.isDetached());
}

void JSONValueTests::strictDecoding_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("minimal") << QByteArray(R"({"name":"a"})") << true;
    QTest::newRow("unlisted member ignored") << QByteArray(R"({"name":"a","x":[1]})") << true;
    // For an optional member null counts as absent, while the same null in a required member fails
    // further down.
    QTest::newRow("optional null") << QByteArray(R"({"name":"a","count":null})") << true;
    // What counts is the value, not the spelling: 3.0 is a whole number and fits, 1.5 is refused.
    QTest::newRow("integral written with fraction")
        << QByteArray(R"({"name":"a","count":3.0})") << true;
    QTest::newRow("required missing") << QByteArray(R"({"count":1})") << false;
    QTest::newRow("required null") << QByteArray(R"({"name":null})") << false;
    QTest::newRow("required wrong type") << QByteArray(R"({"name":1})") << false;
    QTest::newRow("optional wrong type") << QByteArray(R"({"name":"a","count":"1"})") << false;
    QTest::newRow("fractional integer") << QByteArray(R"({"name":"a","count":1.5})") << false;
    // This is 2^63, one more than a qint64 can hold; it is refused rather than rounded or wrapped.
    QTest::newRow("integer beyond 64 bits")
        << QByteArray(R"({"name":"a","count":9223372036854775808})") << false;
    // One bad element fails the whole list, and with it the whole object.
    QTest::newRow("list element wrong type")
        << QByteArray(R"({"name":"a","tags":["x",2]})") << false;
    QTest::newRow("not an object") << QByteArray(R"(["name"])") << false;
}

void JSONValueTests::strictDecoding() {
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    // Only DecodingError counts as a refusal; any other exception leaves the test and fails it.
    bool decoded = true;
    try {
        decodeJSON<Sample>(json);
    } catch (const DecodingError&) {
        decoded = false;
    }
    QCOMPARE(decoded, decodes);
}

void JSONValueTests::decodedValuesAndErrorText() {
    const auto sample = decodeJSON<Sample>(R"({"name":"任务","count":42,"tags":["a","b"]})");
    QCOMPARE(sample.name, QString("任务"));
    QCOMPARE(sample.count, std::optional<qint64>(42));
    QCOMPARE(sample.tags, (QList<QString>{"a", "b"}));
    try {
        decodeJSON<Holder>(R"({"items":[{"name":"a"},{"name":1}]})");
    } catch (const DecodingError&) {
        QFAIL("a lossy list skips bad elements");
    }
    try {
        decodeJSON<QList<Sample>>(R"([{"name":"a"},{"name":"b","count":"x"}])");
        QFAIL("a bad element fails a strict list");
    } catch (const DecodingError& error) {
        // The error names the path to the fault with indexes from zero: the second element is
        // $[1], and its count is the text "x".
        QVERIFY(error.description().contains("$[1].count"));
    }
}

void JSONValueTests::lossyListSkipsBadElementsButNotABadList() {
    const auto holder = decodeJSON<Holder>(R"({"items":[{"name":"a"},{"name":1},{"name":"c"}]})");
    QVERIFY(holder.items);
    QCOMPARE(holder.items->size(), 2);
    // The bad middle element is dropped and the list closes up, so "c" moves from index 2 to 1.
    QCOMPARE(holder.items->at(1).name, QString("c"));
    // A missing list gives no list at all, not an empty one. A member that is there but is not a
    // list is an error, as the next line checks.
    QVERIFY(!decodeJSON<Holder>(R"({})").items);
    QVERIFY_THROWS_EXCEPTION(DecodingError, decodeJSON<Holder>(R"({"items":{}})"));
}

void JSONValueTests::objectEditsKeepKeysSortedAndCopiesApart_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("taken");
    // The repeated "c" is deliberate: decoding keeps the later value, 4, which is why no expected
    // text contains 3.
    const QByteArray start = R"({"m":2,"c":3,"x":1,"c":4})";
    QTest::newRow("repeated key keeps its last")
        << start << "none"
        << "" << QByteArray(R"({"c":4,"m":2,"x":1})") << QByteArray("null");
    QTest::newRow("insert first") << start << "insert"
                                  << "a" << QByteArray(R"({"a":9,"c":4,"m":2,"x":1})")
                                  << QByteArray("null");
    QTest::newRow("insert between")
        << start << "insert"
        << "d" << QByteArray(R"({"c":4,"d":9,"m":2,"x":1})") << QByteArray("null");
    QTest::newRow("insert last") << start << "insert"
                                 << "z" << QByteArray(R"({"c":4,"m":2,"x":1,"z":9})")
                                 << QByteArray("null");
    QTest::newRow("insert replaces")
        << start << "insert"
        << "m" << QByteArray(R"({"c":4,"m":9,"x":1})") << QByteArray("null");
    QTest::newRow("index adds") << start << "index"
                                << "n" << QByteArray(R"({"c":4,"m":2,"n":9,"x":1})")
                                << QByteArray("null");
    QTest::newRow("index replaces")
        << start << "index"
        << "x" << QByteArray(R"({"c":4,"m":2,"x":9})") << QByteArray("null");
    QTest::newRow("remove middle") << start << "remove"
                                   << "m" << QByteArray(R"({"c":4,"x":1})") << QByteArray("null");
    QTest::newRow("remove missing")
        << start << "remove"
        << "q" << QByteArray(R"({"c":4,"m":2,"x":1})") << QByteArray("null");
    QTest::newRow("take first") << start << "take"
                                << "c" << QByteArray(R"({"m":2,"x":1})") << QByteArray("4");
    // Taking a key that is not there gives null and leaves the object as it was.
    QTest::newRow("take from empty") << QByteArray("{}") << "take"
                                     << "c" << QByteArray("{}") << QByteArray("null");
}

void JSONValueTests::objectEditsKeepKeysSortedAndCopiesApart() {
    QFETCH(QByteArray, start);
    QFETCH(QString, edit);
    QFETCH(QString, key);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, taken);
    // The decoded value is a temporary, so its object is copied within this statement; a reference
    // would dangle after it.
    const JSONObject before = *JSONValue::decode(start).object();
    JSONObject object = before;
    // Stays null unless the edit is "take", hence the "null" in the last column of the other rows.
    // The edit "none" matches no branch below.
    JSONValue took;
    if (edit == "insert")
        object.insert(key, 9);
    else if (edit == "index")
        object[key] = 9;
    else if (edit == "remove")
        object.remove(key);
    else if (edit == "take")
        took = object.take(key);
    QCOMPARE(encodeJSON(object), expected);
    QCOMPARE(took.encode(), taken);
    // The key list and the lookup have to agree after every edit.
    QCOMPARE(object.keys().size(), object.size());
    for (const auto& name : object.keys())
        QVERIFY(object.contains(name));
    // The copy made before the edit still holds what was decoded.
    QCOMPARE(before, *JSONValue::decode(start).object());
    // Equality holds only for the rows that change nothing: no edit, removing the absent "q", and
    // taking from an empty object.
    QCOMPARE(object == before, edit == "none" || key == "q" || (edit == "take" && start == "{}"));
}

// Keys and recurring texts are shared through a table that grows as the document goes on.
void JSONValueTests::manyDistinctKeysAndTextsKeepTheirValues() {
    constexpr int count = 3000;
    QByteArray json = "[";
    // The same 3000 keys are written in two objects, so the second one meets only keys that the
    // first has already brought in.
    for (int copy = 0; copy < 2; ++copy) {
        json += copy ? ",{" : "{";
        for (int i = 0; i < count; ++i)
            json += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
        json += "}";
    }
    json += "]";
    const JSONValue value = JSONValue::decode(json);
    QCOMPARE(value.array()->size(), 2);
    for (const auto& element : *value.array()) {
        const JSONObject& object = *element.object();
        QCOMPARE(object.size(), count);
        // Every seventh key is looked up, from k0 to k2996. The comparison after the loop covers
        // the rest by matching the two objects with each other.
        for (int i = 0; i < count; i += 7)
            QCOMPARE(object.value("k" + QString::number(i)).number(), double(i));
    }
    QVERIFY(value.array()->at(0) == value.array()->at(1));
}

// A text value keeps its characters however its string holds them: a literal's, raw characters,
// a block with characters cut from its front, or none at all.
void JSONValueTests::textsKeepTheirCharactersWhateverTheirStorage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // fromRawData() does not copy the characters, and the rows are used after this function
    // returns, so the array has to be static.
    static const QChar raw[] = {u'r', u'a', u'w'};
    QString cut = QString::fromUtf8("前缀abcdef");
    // Each of the two Chinese characters is one UTF-16 unit, so removing two units leaves
    // "abcdef".
    cut.remove(0, 2);
    QTest::newRow("literal") << QStringLiteral("m.text") << QString::fromUtf8("m.text");
    QTest::newRow("built") << QString::number(12345) << QString::fromUtf8("12345");
    QTest::newRow("front cut from its block") << cut << QString::fromUtf8("abcdef");
    QTest::newRow("raw characters") << QString::fromRawData(raw, 3) << QString::fromUtf8("raw");
    QTest::newRow("beyond the basic plane")
        << QString::fromUtf8("😀中文") << QString::fromUtf8("😀中文");
    QTest::newRow("empty") << QString("") << QString("");
    QTest::newRow("null") << QString() << QString();
}

void JSONValueTests::textsKeepTheirCharactersWhateverTheirStorage() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const JSONValue value(text);
    JSONValue copy = value;
    // Drops the local string first, so that the value has to answer from what it holds itself.
    text = QString();
    QCOMPARE(value.string(), std::optional<QString>(expected));
    // QString's == treats null and empty as equal, so the comparison above cannot tell the last
    // two rows apart; this one can.
    QCOMPARE(value.string()->isNull(), expected.isNull());
    QVERIFY(copy == value);
    QVERIFY(copy == JSONValue(expected));
    QCOMPARE(JSONValue::decode(value.encode()).string(), std::optional<QString>(expected));
    // The number between the two texts is passed over, which leaves exactly two entries.
    QCOMPARE(JSONValue(JSONArray{value, 1, copy}).strings(), QStringList({expected, expected}));
    // Clearing the copy must not reach the value it was made from.
    copy = JSONValue();
    QCOMPARE(value.string(), std::optional<QString>(expected));
}

// Supplies main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(JSONValueTests)
