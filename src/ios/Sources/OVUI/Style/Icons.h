#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! The one table from the system symbol names the views use to the bundled icon files
//! (Bootstrap Icons, Resources/icons/symbols.json). Views name symbols, never files.
class Icons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    //! The resource path of a symbol's file; empty for a symbol the table does not know.
    static QString file(const QString& symbol);
    //! Every symbol the table knows.
    static QStringList symbols();

    //! The symbol's file as a URL for an Image; empty for an unknown symbol.
    Q_INVOKABLE static QString source(const QString& symbol);

private:
    static const QHash<QString, QString>& table();
};
