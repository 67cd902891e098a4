/*
 * Declares a Qt Test case whose private slots the runner calls by itself; a slot ending in _data
 * fills the rows for its namesake.
 */
#pragma once

#include <QObject>

class ConversationTasksTests : public QObject {
    Q_OBJECT

private slots:
    void links_data();
    void links();
    void unseenChanges_data();
    void unseenChanges();
    void incompleteUpdateWaits();
    void cachedWorkflowKeepsItsLinks_data();
    void cachedWorkflowKeepsItsLinks();
    void unlinkedChangesAreForgotten();
    void creations_data();
    void creations();
    void listOrder_data();
    void listOrder();
    void activityAnnouncesOnce();
};
