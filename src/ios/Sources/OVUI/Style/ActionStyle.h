#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! How the shared action button looks in each state. Colours come out as token names.
class ActionStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool primary READ primary WRITE setPrimary NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY changed)
    Q_PROPERTY(QString fill READ fill NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool outlined READ outlined NOTIFY changed)
    Q_PROPERTY(bool mediumWeight READ mediumWeight NOTIFY changed)

public:
    using QObject::QObject;

    bool primary() const { return m_primary; }
    void setPrimary(bool primary);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);

    //! Only an enabled primary button shows that it is pressed; a secondary one never does.
    QString fill() const;
    QString label() const;
    bool outlined() const { return !m_primary; }
    bool mediumWeight() const { return m_primary; }

signals:
    void changed();

private:
    void update(bool& field, bool value);

    bool m_primary = false;
    bool m_enabled = true;
    bool m_pressed = false;
};
