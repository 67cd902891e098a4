/*
 * Declares the table-driven slots for the preview rules. Qt Test finds them through the
 * meta-object, which is why they are private slots under Q_OBJECT, and pairs each test with its
 * table by the _data suffix.
 */
#pragma once

#include <QObject>

class PreviewRulesTests : public QObject {
    Q_OBJECT

private slots:
    void extensionIsTheLastDotOfTheLastComponentLowerCased_data();
    void extensionIsTheLastDotOfTheLastComponentLowerCased();
    void limitsHoldAtTheirSizeAndNotOneByteMore_data();
    void limitsHoldAtTheirSizeAndNotOneByteMore();
    void sourceTextIsReadForTheTwentyExtensionsOnly_data();
    void sourceTextIsReadForTheTwentyExtensionsOnly();
    void kindFollowsTextAndExtension_data();
    void kindFollowsTextAndExtension();
    void textTabsRenderOnlyTheirOwnKinds_data();
    void textTabsRenderOnlyTheirOwnKinds();
    void sizesReadInDecimalUnits_data();
    void sizesReadInDecimalUnits();
};
