#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! A raw tool value that may be very long: a long one shows its first 600 characters, at most 8
//! lines of them, until the person expands it.
class ToolValueViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    //! Only a preview the server sent: the expand button says so.
    Q_PROPERTY(bool preview READ preview WRITE setPreview NOTIFY changed)
    Q_PROPERTY(bool all READ all NOTIFY changed)
    Q_PROPERTY(bool isLong READ isLong NOTIFY changed)
    Q_PROPERTY(QString shown READ shown NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)

public:
    static constexpr qsizetype kCharacters = 600;
    static constexpr qsizetype kLineBreaks = 8;

    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool preview() const { return m_preview; }
    void setPreview(bool preview);
    bool all() const { return m_all; }
    bool isLong() const { return m_long; }
    //! The whole text, or while collapsed the cut of a long one.
    QString shown() const { return m_long && !m_all ? m_cut : m_text; }
    //! Empty for a short value, which has no button.
    QString buttonTitle() const;

    Q_INVOKABLE void toggle();

    //! The first 600 characters cut before their eighth line break; `isLong` tells whether
    //! anything was left out.
    static QString collapsed(const QString& text, bool& isLong);

signals:
    void changed();

private:
    QString m_text;
    QString m_cut;
    bool m_preview = false;
    bool m_all = false;
    bool m_long = false;
};
