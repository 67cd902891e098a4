#include "QmlTestSetup.h"

#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FixturesPlugin)

QUICK_TEST_MAIN_WITH_SETUP(OVUIQml, QmlTestSetup)
