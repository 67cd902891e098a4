#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! Identifiers (Matrix ids, room ids, addresses) as the line breaker should see them. Left to
//! itself it breaks "!room:host" right after the "!" and, finding no other place in
//! "@name:host.local", inside a word. Marked, a long identifier wraps after its separators
//! (":", "/", ".", "_") and never after the sigil it starts with; a part wider than the line still
//! breaks where it must. The marks are invisible and never reach the clipboard.
class IdentifierText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    //! The text with its break marks.
    Q_INVOKABLE static QString breakable(const QString& text);
    //! A line of parts joined by " · " (a status and a tool's name, a sender and a request id):
    //! each separator stays at the end of the part before it, never alone at a line's start,
    //! and each identifier among the words breaks as `breakable` lets it, not inside a word.
    Q_INVOKABLE static QString phrase(const QString& text);
    //! The text without break marks, as it was before `breakable` or `phrase`.
    Q_INVOKABLE static QString plain(const QString& text);
    //! Puts `text` on the clipboard without its break marks.
    Q_INVOKABLE static void copy(const QString& text);
};
