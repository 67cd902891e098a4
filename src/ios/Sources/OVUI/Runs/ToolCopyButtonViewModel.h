#pragma once

#include "Store/Clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <stop_token>

//! Copies a value's full text to the clipboard and says "已复制" for 1.5 seconds.
class ToolCopyButtonViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue NOTIFY changed)

public:
    static constexpr int kConfirmationMs = 1500;

    explicit ToolCopyButtonViewModel(QObject* parent = nullptr);
    ~ToolCopyButtonViewModel() override;

    //! The confirmation's time; the system's unless a test drives it.
    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString text() const { return m_text; }
    //! A new text ends a confirmation at once: it spoke of the old one.
    void setText(const QString& text);
    bool copied() const { return m_copied; }
    QString label() const;
    QString accessibilityValue() const;
    //! A second copy within the confirmation copies again but keeps its time-out.
    Q_INVOKABLE void copy();

signals:
    void changed();

private:
    void setCopied(bool copied);
    QCoro::Task<> confirm(std::stop_token stop);

    QString m_title;
    QString m_text;
    bool m_copied = false;
    std::shared_ptr<Clock> m_clock = std::make_shared<SystemClock>();
    std::stop_source m_confirmation;
};
