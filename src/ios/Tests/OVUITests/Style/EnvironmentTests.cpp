#include "EnvironmentTests.h"

#include "Style/Environment.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

void EnvironmentTests::accessibilitySizesAreFlagged_data() {
    QTest::addColumn<Environment::TextSize>("size");
    QTest::addColumn<bool>("accessibility");
    QTest::newRow("large") << Environment::TextSize::Large << false;
    QTest::newRow("xxxLarge") << Environment::TextSize::XXXLarge << false;
    QTest::newRow("accessibility1") << Environment::TextSize::Accessibility1 << true;
    QTest::newRow("accessibility5") << Environment::TextSize::Accessibility5 << true;
}

void EnvironmentTests::accessibilitySizesAreFlagged() {
    QFETCH(Environment::TextSize, size);
    QFETCH(bool, accessibility);
    Environment environment;
    environment.setTextSize(size);
    QCOMPARE(environment.accessibilitySize(), accessibility);
}

void EnvironmentTests::sceneIsActiveWhileTheWindowIsShown() {
    Environment environment;
    QCOMPARE(environment.scenePhase(), Environment::ScenePhase::Background);
    QWindow window;
    environment.setWindow(&window);
    QCOMPARE(environment.scenePhase(), Environment::ScenePhase::Background);
    QSignalSpy phase(&environment, &Environment::scenePhaseChanged);
    window.show();
    QTRY_COMPARE(environment.scenePhase(), Environment::ScenePhase::Active);
    window.hide();
    QTRY_COMPARE(environment.scenePhase(), Environment::ScenePhase::Background);
    QCOMPARE(phase.count(), 2);
}

void EnvironmentTests::focusLossKeepsTheSceneActive() {
    Environment environment;
    QWindow window;
    QWindow other;
    environment.setWindow(&window);
    window.show();
    QTRY_COMPARE(environment.scenePhase(), Environment::ScenePhase::Active);
    other.show();
    other.requestActivate();
    QTRY_VERIFY(!window.isActive());
    QCOMPARE(environment.scenePhase(), Environment::ScenePhase::Active);
}

void EnvironmentTests::equalWritesAnnounceNothing() {
    Environment environment;
    QSignalSpy size(&environment, &Environment::textSizeChanged);
    QSignalSpy motion(&environment, &Environment::reduceMotionChanged);
    environment.setTextSize(environment.textSize());
    environment.setReduceMotion(environment.reduceMotion());
    QCOMPARE(size.count(), 0);
    QCOMPARE(motion.count(), 0);
    environment.setReduceMotion(true);
    QCOMPARE(motion.count(), 1);
}

QTEST_MAIN(EnvironmentTests)
