#pragma once

#include <QObject>

class IdentifierTextTests : public QObject {
    Q_OBJECT

private slots:
    void breaksFollowSeparatorsOnly_data();
    void breaksFollowSeparatorsOnly();
    void copyLeavesTheMarksBehind();
    void phraseMarks_data();
    void phraseMarks();
    void phraseWrapsBetweenItsParts_data();
    void phraseWrapsBetweenItsParts();
};
