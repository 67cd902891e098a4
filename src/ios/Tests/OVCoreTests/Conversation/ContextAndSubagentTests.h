/*
 * Declares the Qt Test slots; usage_data() supplies the table that usage() runs through.
 */
#pragma once

#include <QObject>

class ContextAndSubagentTests : public QObject {
    Q_OBJECT

private slots:
    void usage_data();
    void usage();
    void decodingIsStrict();
    void actions();
    void subagentRows();
    void avatarsAreDistinctForSixNames();
    void counts();
};
