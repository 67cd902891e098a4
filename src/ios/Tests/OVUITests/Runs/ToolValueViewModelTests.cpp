/*
 * Checks how a long tool value is cut and unfolded, and how its copy button confirms a copy. A
 * text is cut at 600 characters or eight lines, whichever comes first, and toggling switches
 * between the cut and the whole text. The copy tests give the button a ManualClock before copying,
 * so the 1500 ms confirmation is measured by explicit advances rather than real waiting. They read
 * the application's clipboard to see what was written.
 */
#include "ToolValueViewModelTests.h"

#include "Runs/ToolCopyButtonViewModel.h"
#include "Runs/ToolValueViewModel.h"
#include "Support/ManualClock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

//! `lines` lines of one character joined by `separator`, padded with "x" to `characters`.
QString lines(int lines, const QString& separator, int characters) {
    QStringList parts(lines, u"a"_s);
    QString text = parts.join(separator);
    // CRLF counts as one character although it takes two code units: eight lines joined by it are
    // 8 + 7 = 15 characters, but 22 units.
    const int separatorLength = separator == u"\r\n"_s ? 1 : int(separator.size());
    const int length = lines + (lines - 1) * separatorLength;
    // The padding extends the last line and adds no break: 8 lines padded to 600 characters get
    // 585 "x". For 9 lines and 17 characters nothing is added.
    return text + QString(characters - length, u'x');
}

} // namespace

void ToolValueViewModelTests::longValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isLong");
    QTest::addColumn<QString>("shown");
    const QString exact = lines(8, u"\n"_s, 600);
    QTest::newRow("600 characters, 7 breaks") << exact << false << exact;
    // One character too many and no break at all, so only the length can make it long.
    const QString over = QString(601, u'字');
    QTest::newRow("601 characters") << over << true << QString(600, u'字');
    // Far below 600 characters, but the ninth line goes together with the break before it, which
    // takes 17 characters down to 15.
    QTest::newRow("9 short lines") << lines(9, u"\n"_s, 17) << true << lines(8, u"\n"_s, 15);
    QTest::newRow("8 short lines") << lines(8, u"\n"_s, 15) << false << lines(8, u"\n"_s, 15);
    QTest::newRow("CRLF is one break")
        << lines(8, u"\r\n"_s, 15) << false << lines(8, u"\r\n"_s, 15);
    QTest::newRow("9 CRLF lines") << lines(9, u"\r\n"_s, 17) << true << lines(8, u"\r\n"_s, 15);
    // Emoji of two code units each: 600 of them are 600 characters.
    const QString emoji = QString(u"😀"_s).repeated(600);
    // QString::size() is 1200 here, so a limit counted in code units would already cut this text.
    QTest::newRow("600 emoji") << emoji << false << emoji;
    QTest::newRow("601 emoji") << emoji + u"😀"_s << true << emoji;
    // The length limit is reached first: of 608 characters the 600 "x" stay, and none of the eight
    // breaks.
    QTest::newRow("breaks after 600 characters")
        << QString(600, u'x') + u"\n\n\n\n\n\n\n\n"_s << true << QString(600, u'x');
    QTest::newRow("empty") << QString() << false << QString();
}

void ToolValueViewModelTests::longValues() {
    QFETCH(QString, text);
    ToolValueViewModel model;
    model.setText(text);
    QTEST(model.isLong(), "isLong");
    QTEST(model.shown(), "shown");
}

void ToolValueViewModelTests::expandsAndCollapses_data() {
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("collapsedTitle");
    QTest::newRow("full text") << false << "展开全文";
    QTest::newRow("preview") << true << "展开预览";
}

// The preview flag changes the title of the collapsed state only; once expanded, both rows show
// the same title.
void ToolValueViewModelTests::expandsAndCollapses() {
    QFETCH(bool, preview);
    ToolValueViewModel model;
    const QString text(601, u'a');
    model.setText(text);
    model.setPreview(preview);
    QTEST(model.buttonTitle(), "collapsedTitle");
    model.toggle();
    QCOMPARE(model.shown(), text);
    QCOMPARE(model.buttonTitle(), u"收起"_s);
    model.toggle();
    QCOMPARE(model.shown().size(), 600);

    // A value that fits has nothing to unfold, so toggle() must not even emit a change.
    ToolValueViewModel shortValue;
    shortValue.setText(u"short"_s);
    QSignalSpy changes(&shortValue, &ToolValueViewModel::changed);
    shortValue.toggle();
    QCOMPARE(changes.count(), 0);
    QVERIFY(shortValue.buttonTitle().isEmpty());
}

// Expansion belongs to the text it was opened for: having unfolded 700 characters must not show
// the next 800 in full.
void ToolValueViewModelTests::aNewTextStartsCollapsed() {
    ToolValueViewModel model;
    model.setText(QString(700, u'a'));
    model.toggle();
    model.setText(QString(800, u'b'));
    QVERIFY(!model.all());
    QCOMPARE(model.shown(), QString(600, u'b'));
}

void ToolValueViewModelTests::copyConfirmsThenReturnsToTheTitle() {
    const auto clock = std::make_shared<ManualClock>();
    ToolCopyButtonViewModel button;
    button.setClock(clock);
    button.setTitle(u"复制参数"_s);
    button.setText(u"{\"a\": 1}"_s);
    QCOMPARE(button.label(), u"复制参数"_s);
    QVERIFY(button.accessibilityValue().isEmpty());
    button.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"{\"a\": 1}"_s);
    QCOMPARE(button.label(), u"已复制"_s);
    QCOMPARE(button.accessibilityValue(), u"已复制"_s);
    // The confirmation lasts one and a half seconds.
    clock->advance(1499);
    QVERIFY(button.copied());
    // This reaches exactly 1500 ms, so the confirmation ends on the limit itself, not after it.
    clock->advance(1);
    QVERIFY(!button.copied());
    QCOMPARE(button.label(), u"复制参数"_s);
    QVERIFY(button.accessibilityValue().isEmpty());
}

void ToolValueViewModelTests::aSecondCopyKeepsTheTimeOut() {
    const auto clock = std::make_shared<ManualClock>();
    ToolCopyButtonViewModel button;
    button.setClock(clock);
    button.setText(u"one"_s);
    button.copy();
    clock->advance(1000);
    QSignalSpy changes(&button, &ToolCopyButtonViewModel::changed);
    // Replacing the clipboard's text first proves that the second copy writes again even though
    // the button's look does not change.
    QGuiApplication::clipboard()->setText(u"other"_s);
    button.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"one"_s);
    QCOMPARE(changes.count(), 0);
    // Half a second more ends the first confirmation, not a second one.
    clock->advance(500);
    // The clock stands at 1000 + 500 ms; a time-out restarted by the second copy would have run
    // until 2500 ms.
    QVERIFY(!button.copied());
}

void ToolValueViewModelTests::aNewTextEndsTheConfirmation() {
    const auto clock = std::make_shared<ManualClock>();
    ToolCopyButtonViewModel button;
    button.setClock(clock);
    button.setTitle(u"复制结果"_s);
    button.setText(u"one"_s);
    button.copy();
    // The clock has not moved, so it is the new text alone that ends the confirmation.
    button.setText(u"two"_s);
    QVERIFY(!button.copied());
    QCOMPARE(button.label(), u"复制结果"_s);
    // A copy of the new text has its own full time-out.
    button.copy();
    clock->advance(1499);
    QVERIFY(button.copied());
}

// The clipboard belongs to QGuiApplication, which a guiless test main would not create.
QTEST_MAIN(ToolValueViewModelTests)
