/*
 * Declares the Qt Test cases for tracing files to tasks and nodes: targets, node lookup, titles
 * and board task lookup.
 */
#pragma once

#include <QObject>

class ArtifactTargetTests : public QObject {
    Q_OBJECT

private slots:
    void targetsNameTheTaskOrTheOneProducingNode_data();
    void targetsNameTheTaskOrTheOneProducingNode();
    void aNodeIsFoundOnlyWhenExactlyOneMatches_data();
    void aNodeIsFoundOnlyWhenExactlyOneMatches();
    void titlesComeFromTheFirstMatchingNode();
    void taskIsTheFirstBoardTaskWithTheId();
};
