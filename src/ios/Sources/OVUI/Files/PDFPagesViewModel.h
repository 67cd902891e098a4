#pragma once

#include <QObject>
#include <QPdfDocument>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

//! A PDF shown one page at a time with paging and zoom. A file that cannot be opened, or one
//! locked by a password, has no pages and shows one line instead.
class PDFPagesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(int page READ page NOTIFY changed)
    //! -1 until the document was opened, 0 when it cannot be shown.
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText CONSTANT)
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY changed)
    //! The label with the count in both places; it fixes the label's width while paging.
    Q_PROPERTY(QString widestLabel READ widestLabel NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    //! Scale relative to fitting the page's width; 1 while fitting.
    Q_PROPERTY(double zoom READ zoom NOTIFY changed)

public:
    explicit PDFPagesViewModel(QObject* parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    int page() const { return m_page; }
    int count() const { return m_count; }
    bool failed() const { return m_count == 0; }
    QString failureText() const { return QStringLiteral("文档已加密或无法预览。"); }
    QString pageLabel() const;
    QString widestLabel() const;
    bool canGoBack() const { return m_page > 0; }
    bool canGoForward() const { return m_page + 1 < m_count; }
    double zoom() const { return m_zoom; }

    //! Goes to the zero-based page; an index without a page does nothing.
    Q_INVOKABLE void move(int index);
    Q_INVOKABLE void smaller();
    Q_INVOKABLE void larger();
    Q_INVOKABLE void fit();

    QPdfDocument& document() { return m_document; }
    //! The current page's size in points; empty without a page.
    QSizeF pageSize() const;

signals:
    void urlChanged();
    void changed();

private:
    void load();

    QUrl m_url;
    QPdfDocument m_document;
    int m_page = 0;
    int m_count = -1;
    double m_zoom = 1.0;
};
