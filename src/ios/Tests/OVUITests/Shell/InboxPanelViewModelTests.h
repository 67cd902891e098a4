/*
 * Declares the inbox panel's test slots; each _data slot fills the table for its namesake.
 */
#pragma once

#include <QObject>

class InboxPanelViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void rows();
    void rowsFollowByID();
    void expandedLastsAcrossItems();
    void open_data();
    void open();
    void fixtureItems();
    void itemsPassThroughQml();
};
