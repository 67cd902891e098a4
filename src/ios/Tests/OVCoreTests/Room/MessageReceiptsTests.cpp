/*
 * Feeds events to a MessageReceipts book and checks what it has recorded. Each fixture row ingests
 * its events in order and compares the whole book as JSON, so a surplus entry fails as surely as a
 * missing one. A separate test checks that a later read receipt replaces an earlier one.
 */
#include "Room/MessageReceipts.h"
#include "RoomFixtures.h"

#include <QTest>

// Qt Test keeps column values by metatype, which the testCase column needs.
Q_DECLARE_METATYPE(JSONObject)

namespace {

// An absent run or reason still fills its place in the array, so the entries keep a fixed length.
JSONValue optionalText(const std::optional<QString>& text) {
    return text ? JSONValue(*text) : JSONValue();
}

//! The book in the fixtures' form, so that a whole book compares at once.
JSONObject bookJSON(const MessageReceipts& book) {
    JSONObject positions, evidence, rejections;
    for (auto user = book.positions.cbegin(); user != book.positions.cend(); ++user) {
        JSONObject threads;
        for (auto it = user->cbegin(); it != user->cend(); ++it)
            threads.insert(it.key(), it.value());
        positions.insert(user.key(), threads);
    }
    for (auto target = book.evidence.cbegin(); target != book.evidence.cend(); ++target) {
        JSONObject entries;
        for (auto it = target->cbegin(); it != target->cend(); ++it)
            entries.insert(it.key(), JSONArray{it->sender, it->read, optionalText(it->run)});
        evidence.insert(target.key(), entries);
    }
    for (auto target = book.rejections.cbegin(); target != book.rejections.cend(); ++target) {
        JSONObject entries;
        for (auto it = target->cbegin(); it != target->cend(); ++it)
            entries.insert(it.key(), JSONArray{it->agent, it->run, optionalText(it->reason)});
        rejections.insert(target.key(), entries);
    }
    QStringList removed(book.removed.cbegin(), book.removed.cend());
    // Sorted so that the result does not depend on the order in which the book yields the removed
    // ids.
    removed.sort();
    JSONArray removedArray(removed.cbegin(), removed.cend());
    return {{"positions", positions},
            {"evidence", evidence},
            {"rejections", rejections},
            {"removed", removedArray}};
}

} // namespace

class MessageReceiptsTests : public QObject {
    Q_OBJECT

private slots:
    void booksEvents_data();
    void booksEvents();
    void laterReceiptReplacesPosition();
};

void MessageReceiptsTests::booksEvents_data() {
    addFixtureRows("receipt-book.json");
}

void MessageReceiptsTests::booksEvents() {
    QFETCH(JSONObject, testCase);
    MessageReceipts book;
    for (const auto& event : eventsFrom(testCase.value("events")))
        book.ingest(event, "!room:x");
    QCOMPARE(JSONValue(bookJSON(book)).encode(), testCase.value("expect").encode());
}

void MessageReceiptsTests::laterReceiptReplacesPosition() {
    MessageReceipts book;
    MatrixEvent receipt{{}, {}, "m.receipt", {}, {}, {}, {}, {}, {}};
    // The receipt names no thread, so its position is filed under the empty thread key read below.
    receipt.content = {{"$a", JSONObject{{"m.read", JSONObject{{"@u:x", JSONObject{}}}}}}};
    book.ingest(receipt, "!room:x");
    receipt.content = {{"$b", JSONObject{{"m.read", JSONObject{{"@u:x", JSONObject{}}}}}}};
    book.ingest(receipt, "!room:x");
    // Neither receipt has a timestamp, so the order of ingesting alone makes $b replace $a.
    QCOMPARE(book.positions.value("@u:x").value(""), QString("$b"));
}

QTEST_GUILESS_MAIN(MessageReceiptsTests)
#include "MessageReceiptsTests.moc"
