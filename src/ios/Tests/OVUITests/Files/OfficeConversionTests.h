/*
 * Declares test slots that Qt Test finds through the meta-object and runs in this order; a slot
 * ending in _data supplies rows to its namesake.
 */
#pragma once

#include <QObject>

class OfficeConversionTests : public QObject {
    Q_OBJECT

private slots:
    void theOfficeRunsConfined();
    void withoutTheToolsNothingConverts_data();
    void withoutTheToolsNothingConverts();
    void aFailedConversionWithTheToolsCannotShowTheFormat();
    void anEndedConversionLeavesNothingRunning_data();
    void anEndedConversionLeavesNothingRunning();
    void aDocumentConvertsInTheSandbox();
    void aConversionPastItsTimeOutGivesNothing();
    void aPresentationThatConvertsNeedsNoCopy();
};
