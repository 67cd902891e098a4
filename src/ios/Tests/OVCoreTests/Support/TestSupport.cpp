/*
 * Reads the CI setting and fixture files; a missing fixture throws instead of returning empty
 * bytes.
 */
#include "TestSupport.h"

#include <QFile>

#include <stdexcept>

bool runsInCI() {
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

QByteArray readFixture(const QString& name) {
    QFile file(QStringLiteral(OV_FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll();
}
