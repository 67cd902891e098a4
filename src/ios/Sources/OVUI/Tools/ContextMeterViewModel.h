#pragma once

#include "Conversation/Execution.h"
#include "Store/AppStore.h"
#include "Store/StoreSignals.h"
#include "Tools/ContextControl.h"
#include "Tools/ContextMeterRow.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

//! The composer's context meter for one room: which agents count, the ring of the fullest one
//! and the popover with each agent's usage, actions and the compaction confirmation. A change of
//! account, room or agent list starts a fresh `ContextControl`.
class ContextMeterViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool group READ group NOTIFY changed)
    //! The ring of the fullest agent: its share (negative when unknown) and colour.
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(bool tinted READ tinted NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool opened READ opened NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmNotice READ confirmNotice NOTIFY changed)
    Q_PROPERTY(QString confirmButton READ confirmButton NOTIFY changed)
    Q_PROPERTY(QString targetID READ targetID NOTIFY changed)
    Q_PROPERTY(QString targetName READ targetName NOTIFY changed)
    Q_PROPERTY(QList<ContextMeterRow> rows READ rows NOTIFY changed)
    Q_PROPERTY(bool scrolls READ scrolls NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)

public:
    explicit ContextMeterViewModel(QObject* parent = nullptr);
    ~ContextMeterViewModel() override;

    //! The agents the meter counts, ascending; empty when no meter is shown.
    static QStringList meterAgents(const QSet<QString>& agents, const ChatRoom& room,
                                   const QString& user);
    //! The fixed colour of a band; none without one (the view draws it muted).
    static std::optional<QColor> bandColor(const std::optional<ChatContextUsage>& usage);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_room; }
    void setRoomID(const QString& room);

    bool shown() const { return m_control != nullptr; }
    bool group() const { return m_control && m_control->group(); }
    double fraction() const;
    QColor tint() const;
    bool tinted() const { return bandColor(firstUsage()).has_value(); }
    QString hint() const;
    bool opened() const { return m_control && m_control->opened(); }
    bool confirming() const { return m_control && m_control->confirming(); }
    QString confirmTitle() const;
    QString confirmNotice() const;
    QString confirmButton() const;
    QString targetID() const;
    QString targetName() const;
    QList<ContextMeterRow> rows() const;
    bool scrolls() const { return m_control && m_control->ids().size() >= 7; }
    QString footer() const { return m_control ? m_control->footer() : QString(); }
    ContextControl* control() const { return m_control.get(); }

    Q_INVOKABLE void tapRing();
    Q_INVOKABLE void closePanel();
    Q_INVOKABLE void refresh();
    //! The action cell's tap for an agent.
    Q_INVOKABLE void act(const QString& id);
    Q_INVOKABLE void cancelConfirmation();
    Q_INVOKABLE void confirm();

signals:
    void inputsChanged();
    void changed();

private:
    void update();
    std::optional<ChatContextUsage> firstUsage() const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_room;
    QString m_identity;
    QList<Execution> m_runs;
    std::unique_ptr<ContextControl> m_control;
};
