#pragma once

#include <QByteArray>
#include <QString>

//! Reads a file of the test fixtures folder.
QByteArray readFixture(const QString& name);
