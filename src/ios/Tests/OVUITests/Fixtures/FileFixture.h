#pragma once

#include "Files/BrowserFile.h"
#include "LoopbackServer.h"

#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

//! Local files and file values for the file screens' Quick tests and previews: files are written
//! into a folder that goes with this object.
class FileFixture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    //! A loopback server that pages may try to reach; it counts every connection.
    Q_PROPERTY(QString recorderAddress READ recorderAddress CONSTANT)

public:
    using QObject::QObject;

    Q_INVOKABLE QUrl text(const QString& name, const QString& content);
    //! A PDF of `pages` pages, or one that asks for a password.
    Q_INVOKABLE QUrl pdf(const QString& name, int pages, bool locked);
    //! A word-processing document with one paragraph.
    Q_INVOKABLE QUrl docx(const QString& name, const QString& text);
    //! A deck of three slides: two text boxes on the same frame, a box whose text overflows, and
    //! a slide without a background and with a picture; or `count` slides of one text box each.
    Q_INVOKABLE QUrl slides(const QString& name, int count = 0);
    //! A deck of one slide: a table with filled cells and set column widths, bulleted and
    //! numbered lists in two levels, a line and a mirrored elbow connector.
    Q_INVOKABLE QUrl shapeSlides(const QString& name);
    //! A deck of one slide whose background is a pattern of black vertical lines on white,
    //! one in each eight columns of its tile.
    Q_INVOKABLE QUrl patternSlides(const QString& name);
    //! A deck of the broken family that only its compatibility copy shows.
    Q_INVOKABLE QUrl brokenSlides(const QString& name);
    //! Whether the sandboxed office conversion can run here.
    Q_INVOKABLE bool officeAvailable() const;
    //! CI=true, where a missing tool that scripts/deps installs fails a case.
    Q_INVOKABLE bool runsInCI() const;
    //! A PNG of one colour.
    Q_INVOKABLE QUrl image(const QString& name, int width, int height, const QString& color);
    //! A WAV of a quiet tone lasting `milliseconds`.
    Q_INVOKABLE QUrl audio(const QString& name, int milliseconds);
    //! A silent AVI of `seconds` whose frames turn through `colors`.
    Q_INVOKABLE QUrl video(const QString& name, int width, int height, int seconds,
                           const QStringList& colors);
    //! A chat attachment; a negative size is none.
    Q_INVOKABLE BrowserFile attachment(const QString& name, const QString& uri, qint64 size);
    Q_INVOKABLE BrowserFile teamFile(const QString& team, const QString& area,
                                     const QStringList& components, qint64 size);
    Q_INVOKABLE BrowserFile artifact(const QString& name, const QString& task, bool result,
                                     qint64 size);

    QString recorderAddress() const { return m_recorder.address(); }
    Q_INVOKABLE int recordedConnections() const { return m_recorder.connectionCount(); }

private:
    QUrl written(const QString& name, const QByteArray& bytes);

    QTemporaryDir m_folder;
    LoopbackServer m_recorder;
};
