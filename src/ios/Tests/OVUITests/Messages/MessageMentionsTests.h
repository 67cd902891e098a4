/*
 * Declares a Qt Test class in which each `_data` slot supplies the rows for its namesake.
 */
#pragma once

#include <QObject>

class MessageMentionsTests : public QObject {
    Q_OBJECT

private slots:
    void render_data();
    void render();
    void linksReadBack_data();
    void linksReadBack();
    void missing_data();
    void missing();
};
