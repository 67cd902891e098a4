#pragma once

// The slide converter's tests share these: a deck written for a test is converted once more at a
// fixed moment and its page's digest kept, and each program's last test compares the digests of
// the tests it ran with the recorded ones.

#include "Files/PackageArchive.h"
#include "Files/SlideConverter.h"
#include "Support/DeckSupport.h"
#include "Support/PageChecks.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

namespace slidepages {
using decksupport::paragraph;
using decksupport::Parts;
using decksupport::preset;
using decksupport::Slide;
using decksupport::table;
using decksupport::textShape;

//! The converted page read back as XML, so that tests look at its structure.
struct Node {
    QString name;
    QMap<QString, QString> attributes;
    QString text;
    QList<std::shared_ptr<Node>> children;

    QString style() const { return attributes.value("style"); }
    const Node& child(qsizetype index) const { return *children.at(index); }
    QString allText() const {
        QString all = text;
        for (const auto& child : children)
            all += child->allText();
        return all;
    }
    bool contains(const QString& element) const {
        for (const auto& child : children) {
            if (child->name == element || child->contains(element))
                return true;
        }
        return false;
    }
};

inline std::shared_ptr<Node> parsed(const QByteArray& page) {
    QXmlStreamReader reader(page);
    auto root = std::make_shared<Node>();
    QList<Node*> open{root.get()};
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            auto node = std::make_shared<Node>();
            node->name = reader.name().toString();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                node->attributes.insert(attribute.name().toString(), attribute.value().toString());
            open.last()->children.append(node);
            open.append(node.get());
        } else if (reader.isEndElement()) {
            open.removeLast();
        } else if (reader.isCharacters()) {
            open.last()->text += reader.text();
        }
    }
    if (reader.hasError())
        return nullptr;
    return root;
}

//! The page's body, or null when the page is no well-formed document with one.
inline const Node* body(const std::shared_ptr<Node>& page) {
    if (!page || page->children.size() != 1 || page->child(0).name != "html")
        return nullptr;
    for (const auto& child : page->child(0).children) {
        if (child->name == "body")
            return child.get();
    }
    return nullptr;
}

//! What a deck converts to at a fixed moment, so that the date fields hold still: the page's
//! SHA-256, "none" for a deck it refuses, "too large" for one it throws out.
inline QString digestOf(const QString& path) {
    SlideConverter::Work work;
    work.now = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
    try {
        const std::optional<QByteArray> page = SlideConverter::page(path, {}, &work);
        return page ? QString::fromLatin1(
                          QCryptographicHash::hash(*page, QCryptographicHash::Sha256).toHex())
                    : QStringLiteral("none");
    } catch (const PackageArchive::ReadError&) {
        return QStringLiteral("too large");
    }
}

//! The digest of every deck these tests write, by the test, its row and the deck's place in it.
inline QMap<QString, QString>& pageDigests() {
    static QMap<QString, QString> digests;
    return digests;
}

inline QString written(const QTemporaryDir& folder, const decksupport::Parts& parts,
                       const QString& name = "deck.pptx") {
    const QString path = folder.filePath(name);
    if (!decksupport::write(path, parts))
        return {};
    const QString made = QString::fromLatin1(QTest::currentTestFunction()) + u'/' +
                         QString::fromLatin1(QTest::currentDataTag()) + u'/';
    int deck = 1;
    while (pageDigests().contains(made + QString::number(deck)))
        ++deck;
    pageDigests().insert(made + QString::number(deck), digestOf(path));
    return path;
}

//! The page of a deck, read back; fails the test when it shows nothing or holds what the fuzz
//! targets' page checks refuse.
inline std::shared_ptr<Node> converted(const decksupport::Parts& parts) {
    QTemporaryDir folder;
    const std::optional<QByteArray> page = SlideConverter::page(written(folder, parts), {});
    return page && pagechecks::sound(*page) ? parsed(*page) : nullptr;
}

//! `shapes` inside `depth` groups, each one point further in than the one around it.
inline QString nested(int depth, const QString& shapes) {
    QString xml = shapes;
    for (int level = 0; level < depth; ++level)
        xml = decksupport::group(3, 12'700, 12'700, 100, 100, 0, 0, 100, 100, xml);
    return xml;
}

inline QByteArray png() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QString backgroundOf(const QString& properties) {
    return "<p:bg><p:bgPr>" + properties + "<a:effectLst/></p:bgPr></p:bg>";
}

inline QString gradientFill(const QString& shape) {
    return "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs "
           "pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst>" +
           shape + "</a:gradFill>";
}

//! The page's style sheet, empty without one.
inline QString styleSheet(const Node& page) {
    for (const auto& part : page.child(0).children) {
        if (part->name == "head") {
            for (const auto& child : part->children) {
                if (child->name == "style")
                    return child->text;
            }
        }
    }
    return {};
}

//! What each box of a slide draws: its fill, its picture's class, or its text.
inline QStringList drawn(const Node& slide) {
    QStringList shown;
    for (const auto& box : slide.children) {
        const QString style = box->style();
        if (style.contains(";background:"))
            shown.append(style.section(";background:", 1).section(';', 0, 0));
        else if (!box->children.isEmpty() && box->child(0).attributes.contains("class"))
            shown.append(box->child(0).attributes.value("class"));
        else
            shown.append(box->allText());
    }
    return shown;
}

//! Compares the digests of the decks this program's tests wrote, and of the demo's deck, with the
//! recorded ones; the tests of the other programs are not compared.
inline void compareWithRecorded() {
    // The demo's deck, as the deployment serves it.
    QFile demo(QStringLiteral(OV_TESTSERVER_FIXTURES "/demo.json"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QByteArray deck;
    for (const QJsonValue media : QJsonDocument::fromJson(demo.readAll())["media"].toArray()) {
        if (media["uri"].toString() == "mxc://orvanta.local/review-deck")
            deck = QByteArray::fromBase64(media["base64"].toString().toLatin1());
    }
    QVERIFY(!deck.isEmpty());
    QTemporaryDir folder;
    QFile file(folder.filePath("demo.pptx"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(deck) == deck.size());
    file.close();
    QMap<QString, QString> made = pageDigests();
    made.insert("demo", digestOf(file.fileName()));

    QStringList lines;
    for (auto digest = made.cbegin(); digest != made.cend(); ++digest)
        lines.append(digest.key() + u' ' + digest.value());
    // Which of the recorded lines are this program's: the demo's and those of the tests it ran.
    const auto ours = [&](const QString& line) {
        const QString test = line.section(u'/', 0, 0);
        const auto ran = [&](const QString& key) { return key.startsWith(test + u'/'); };
        return line.startsWith("demo ") || std::any_of(made.keyBegin(), made.keyEnd(), ran);
    };
    // Recorded from the converter a change must leave the pages of alone; the lines of the other
    // programs' tests are kept as they are.
    if (qEnvironmentVariableIsSet("ORVANTA_RECORD_SLIDE_PAGES")) {
        QStringList kept = lines;
        for (const QString& line :
             QString::fromUtf8(readFixture("slide-pages.sha256")).split(u'\n'))
            if (!line.isEmpty() && !ours(line))
                kept.append(line);
        kept.sort();
        QFile record(QStringLiteral(OV_FIXTURES_DIR "/slide-pages.sha256"));
        QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write((kept.join(u'\n') + u'\n').toUtf8());
    }
    // Only the tests of this run made decks: those that did not run are not compared.
    QStringList recorded;
    for (const QString& line : QString::fromUtf8(readFixture("slide-pages.sha256")).split(u'\n'))
        if (!line.isEmpty() && ours(line))
            recorded.append(line);
    QCOMPARE(lines, recorded);
}

} // namespace slidepages
