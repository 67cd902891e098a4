/*
 * Declares a Qt Test class whose private slots run in declared order, with initTestCase() first.
 */
#pragma once

#include <QObject>

class ToolsEndToEndTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void toolsOfTheManagersChat();
};
