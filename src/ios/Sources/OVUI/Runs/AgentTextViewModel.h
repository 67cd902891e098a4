#pragma once

#include "Runs/RunViewState.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! The text an agent writes in a run: revealed in chunks every 24 ms while it streams in or when
//! the chat screen asks for it, whole with reduce motion; a task link becomes the linked task's
//! card. The revealed part lives in the screen's `RunViewState`, so a view that comes back does
//! not reveal again.
class AgentTextViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    Q_PROPERTY(bool streaming READ streaming WRITE setStreaming NOTIFY inputsChanged)
    Q_PROPERTY(bool progressive READ progressive WRITE setProgressive NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(RunViewState* state READ state WRITE setState NOTIFY inputsChanged)
    //! Where the revealed part is kept in `state`.
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY inputsChanged)

    Q_PROPERTY(QString shown READ shown NOTIFY changed)
    Q_PROPERTY(bool taskLink READ taskLink NOTIFY changed)
    //! The board task the link names; empty when it is not on the board.
    Q_PROPERTY(QString taskID READ taskID NOTIFY changed)

public:
    static constexpr int kTickMs = 24;
    static constexpr int kTicks = 40;

    explicit AgentTextViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString text() const { return m_text; }
    void setText(const QString& text);
    bool streaming() const { return m_streaming; }
    void setStreaming(bool streaming);
    bool progressive() const { return m_progressive; }
    void setProgressive(bool progressive);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    RunViewState* state() const { return m_state; }
    void setState(RunViewState* state);
    QString key() const { return m_key; }
    void setKey(const QString& key);

    //! The part of the text drawn now; with a task link, the text around it.
    QString shown() const { return m_shown; }
    bool taskLink() const { return m_taskLink; }
    QString taskID() const { return m_taskID; }
    const QTimer& reveal() const { return m_reveal; }

    //! Characters revealed per tick: the whole of any text within 40 ticks.
    static qsizetype chunk(qsizetype characters);
    //! One tick of the reveal.
    void advance();

signals:
    void inputsChanged();
    void changed();

private:
    void update();
    void resolveLink();
    std::optional<QString> kept() const;
    void keep(const QString& shown);

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QPointer<RunViewState> m_state;
    QString m_key;
    QString m_text;
    bool m_streaming = false;
    bool m_progressive = false;
    bool m_reduceMotion = false;

    QString m_shown;
    //! Without a screen state the revealed part is the view's own.
    std::optional<QString> m_ownReveal;
    QString m_remaining;
    qsizetype m_chunk = 1;
    bool m_taskLink = false;
    QString m_taskID;
    QTimer m_reveal;
};
