#pragma once

#include "Room/RunProcess.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

//! The view-local state of the run views of one chat screen: which timelines, sub-agent groups
//! and step rows are open, and how much of each agent text is revealed. The chat screen holds
//! one, so a row that scrolls away and back keeps its state; the views only read and write it.
class AppStore;

class RunViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    //! The time column pressed or pointed at, and the tip it raises; the chat screen draws it.
    Q_PROPERTY(QQuickItem* tipItem READ tipItem NOTIFY tipChanged)
    Q_PROPERTY(QString tipText READ tipText NOTIFY tipChanged)

public:
    using QObject::QObject;

    //! Keys: a timeline by message and segment, its groups and rows below it.
    static QString timelineKey(const QString& message, const QString& segment);
    static QString groupKey(const QString& timeline, const QString& group);
    static QString rowKey(const QString& timeline, const QString& step);

    Q_INVOKABLE bool isOpen(const QString& key) const { return m_open.contains(key); }
    Q_INVOKABLE void setOpen(const QString& key, bool open);
    //! The revealed part of a streaming or progressive text; absent before its first reveal.
    std::optional<QString> revealed(const QString& key) const;
    void setRevealed(const QString& key, const QString& text);

    //! The process a conversation row folds, by row id; derived once per message revision of the
    //! room and kept for every bubble of the screen.
    std::optional<RunProcess> foldedProcess(const AppStore& store, const QString& room,
                                            const QString& row, const QString& thread);
    //! The run views' state of a chat screen, created with it on first use.
    Q_INVOKABLE static RunViewState* of(QObject* screen);

    //! The person opened a closed timeline or row; a following chat screen stops following.
    void inspect() { emit inspecting(); }

    QQuickItem* tipItem() const { return m_tipItem; }
    QString tipText() const { return m_tipItem ? m_tipText : QString(); }
    //! The latest column to raise a tip wins.
    Q_INVOKABLE void showTip(QQuickItem* item, const QString& text);
    //! Only the column that raised the tip takes it away.
    Q_INVOKABLE void hideTip(QQuickItem* item);
    //! The outline of the step a search hit matched was laid out; the chat screen may scroll to it.
    Q_INVOKABLE void anchorSearchTool(QQuickItem* item) { emit searchToolAnchored(item); }

signals:
    void openChanged(const QString& key);
    void inspecting();
    void tipChanged();
    void searchToolAnchored(QQuickItem* item);

private:
    QSet<QString> m_open;
    QHash<QString, QString> m_revealed;
    struct Folded {
        QString room;
        QUuid revision;
        QSet<QString> agents;
        QString thread;
        QHash<QString, RunProcess> processes;
    };
    std::optional<Folded> m_folded;
    QPointer<QQuickItem> m_tipItem;
    QString m_tipText;
};

//! Finds the run views' state of a chat screen from QML.
class RunScreens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE RunViewState* stateOf(QObject* screen) const { return RunViewState::of(screen); }
};
