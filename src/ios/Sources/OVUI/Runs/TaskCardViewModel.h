#pragma once

#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! The compact card of one board task where a conversation refers to it: title, who dispatched
//! it and who is responsible, node progress and status; it opens the task's detail screen.
class TaskCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    //! The board task's id (team, project and task).
    Q_PROPERTY(QString taskID READ taskID WRITE setTaskID NOTIFY inputsChanged)
    Q_PROPERTY(QString sender READ sender WRITE setSender NOTIFY inputsChanged)
    //! The whole card is one button (the tools panel's); else it carries "查看任务".
    Q_PROPERTY(bool tappable READ tappable WRITE setTappable NOTIFY inputsChanged)

    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString meta READ meta NOTIFY changed)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY changed)
    Q_PROPERTY(double completed READ completed NOTIFY changed)
    Q_PROPERTY(double total READ total NOTIFY changed)
    Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
    //! Under the counts on the static card, beside the chip on the tappable one.
    Q_PROPERTY(QString stepText READ stepText NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)

public:
    explicit TaskCardViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString taskID() const { return m_taskID; }
    void setTaskID(const QString& task);
    QString sender() const { return m_sender; }
    void setSender(const QString& sender);
    bool tappable() const { return m_tappable; }
    void setTappable(bool tappable);

    bool found() const;
    QString title() const;
    QString meta() const;
    bool hasProgress() const;
    double completed() const;
    double total() const;
    QString countsText() const;
    QString stepText() const;
    QString statusLabel() const;
    QString statusColor() const;

    //! "查看任务": the task's route onto the navigation path.
    Q_INVOKABLE void openTask();

signals:
    void inputsChanged();
    void changed();

private:
    const struct BoardTask* task() const;
    const struct TaskProgress* progress() const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_taskID;
    QString m_sender;
    bool m_tappable = false;
};
