#include "QmlTestSetup.h"
#include "Shell/AppWindow.h"

#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FixturesPlugin)

// The web engine is readied before the test application exists, as the app does.
int main(int argc, char** argv) {
    AppWindow::prepareProcess();
    QTEST_SET_MAIN_SOURCE_PATH
    QmlTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "OVUIQml", QUICK_TEST_SOURCE_DIR, &setup);
}
