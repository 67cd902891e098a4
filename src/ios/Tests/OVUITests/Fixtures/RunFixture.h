#pragma once

#include "Store/AppStore.h"
#include "Support/ManualClock.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

//! Agent runs placed into a store from QML, for the run views' Quick tests and previews.
class RunFixture : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    //! Adds (or with an id already there, replaces) one event of `sender` in a synced room; its
    //! content is JSON text. `secondsAgo` before the store's clock.
    Q_INVOKABLE void post(AppStore* store, const QString& room, const QString& event,
                          const QString& sender, const QString& content, int secondsAgo);
    //! Board tasks ({"id", "taskID", "projectID", "roomID", "title", "status", "assignee"}).
    Q_INVOKABLE void setTasks(AppStore* store, const QVariantList& tasks);
    //! The clipboard's text, to see what a copy button copied.
    Q_INVOKABLE QString clipboard() const;
    //! The copy buttons inside `view` keep their confirmation until `advance` moves time on.
    Q_INVOKABLE void holdTime(QObject* view);
    Q_INVOKABLE void advance(int milliseconds) { m_clock->advance(milliseconds); }

private:
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
};
