/*
 * Declares the slots that Qt Test finds through the meta-object and runs one by one; each `_data`
 * slot supplies the rows for the test that shares its name.
 */
#pragma once

#include <QObject>

class ModelsTests : public QObject {
    Q_OBJECT

private slots:
    void decodesStrictly_data();
    void decodesStrictly();
    void identities();
    void stageOfStatus_data();
    void stageOfStatus();
    void stageLabels_data();
    void stageLabels();
    void stageFromRawValue();
    void boardTasksOfAWorkflow();
    void boardTaskRoomFallbacks_data();
    void boardTaskRoomFallbacks();
    void workflowWithoutNodesHasNoTasks();
    void declaredOutputs_data();
    void declaredOutputs();
    void outputsAreNotRepeated();
};
