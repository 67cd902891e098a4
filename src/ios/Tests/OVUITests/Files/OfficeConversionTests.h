#pragma once

#include <QObject>

class OfficeConversionTests : public QObject {
    Q_OBJECT

private slots:
    void theOfficeRunsConfined();
    void withoutTheToolsNothingConverts();
    void aDocumentConvertsInTheSandbox();
    void aConversionPastItsTimeOutGivesNothing();
    void aPresentationThatConvertsNeedsNoCopy();
};
