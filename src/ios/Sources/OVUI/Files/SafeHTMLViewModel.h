#pragma once

#include "Files/DocumentPages.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

//! A page that can do nothing but show itself: the HTML inside a fixed head whose policy allows
//! inline styles and data: images only, served from memory to a web view that runs no page
//! script, keeps no data, loads nothing else and stays on its one page.
class SafeHTMLViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    //! The page, for the view's profile to serve.
    Q_PROPERTY(QObject* pages READ pages CONSTANT)
    //! Read once: a later change does not reload the page.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    //! Empty until the source is set.
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY changed)
    //! Navigations refused so far.
    Q_PROPERTY(int refused READ refused NOTIFY refusedChanged)

public:
    using QObject::QObject;

    DocumentPages* pages() { return &m_pages; }
    QString source() const { return m_source; }
    void setSource(const QString& source);
    QUrl pageUrl() const { return m_pageUrl; }
    int refused() const { return m_refused; }

    //! Only the page itself may load; every other navigation is counted and refused.
    Q_INVOKABLE bool allowsNavigation(const QUrl& url);
    //! The script that reads the page's visible text, run outside the page's own world.
    Q_INVOKABLE QString textScript() const { return QStringLiteral("document.body.innerText"); }

    //! The document as loaded: the fixed head lines, the source unchanged, the Chinese font rule.
    static QByteArray page(const QString& source);

signals:
    void changed();
    void refusedChanged();

private:
    DocumentPages m_pages;
    QString m_source;
    bool m_hasSource = false;
    QUrl m_pageUrl;
    int m_refused = 0;
};
