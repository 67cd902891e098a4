#pragma once

#include "Network/FileDownload.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <stop_token>

#include "Files/DocumentPages.h"
#include "Store/RunningTasks.h"

//! A presentation one slide at a time: our converter makes its page, the canvas shows it and runs
//! the page script, which reports the slide count and the text of a slide whose text boxes
//! overlap. A "pptx" the canvas cannot show is tried once more as its compatibility copy; after
//! that, or for a "ppt", the file goes to the quick preview.
class SlidesPreviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    //! The converted page, for the canvas's profile to serve.
    Q_PROPERTY(QObject* pages READ pages CONSTANT)
    //! A phone held sideways: the slide beside the index strip, the controls in the bar.
    Q_PROPERTY(bool compactHeight READ compactHeight WRITE setCompactHeight NOTIFY changed)
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    //! The converted page's address; empty while converting.
    //! Announced on its own: the web view loads whenever its address is written.
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageUrlChanged)
    //! Until the canvas reported its count: "载入幻灯片…" over it.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    //! -1 while loading, 0 when the slides cannot be shown.
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY changed)
    Q_PROPERTY(QString widestLabel READ widestLabel NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(bool barShown READ barShown NOTIFY changed)
    Q_PROPERTY(bool indexShown READ indexShown NOTIFY changed)
    Q_PROPERTY(QString overlappingText READ overlappingText NOTIFY changed)
    Q_PROPERTY(bool textLinkShown READ textLinkShown NOTIFY changed)
    Q_PROPERTY(QString textPageTitle READ textPageTitle NOTIFY changed)
    //! The compatibility copy is shown.
    Q_PROPERTY(QString compatibleNote READ compatibleNote NOTIFY changed)
    Q_PROPERTY(QString zoomMenuName READ zoomMenuName NOTIFY changed)
    //! The canvas's scale; 1 fits the slide to the view.
    Q_PROPERTY(double zoom READ zoom NOTIFY changed)
    //! The slide under the finger on the index strip; -1 when none.
    Q_PROPERTY(int hovering READ hovering NOTIFY changed)
    //! Where the page script runs: the application's own world, never the page's.
    Q_PROPERTY(int scriptWorld READ scriptWorld CONSTANT)
    //! The index strip's height, its step per slide, and whether its dots need a scrolling list.
    Q_PROPERTY(double stripHeight READ stripHeight WRITE setStripHeight NOTIFY changed)
    Q_PROPERTY(double step READ step NOTIFY changed)
    Q_PROPERTY(bool dense READ dense NOTIFY changed)
    //! The strip's large dot: the slide pointed at, else the one shown.
    Q_PROPERTY(int activeDot READ activeDot NOTIFY changed)

public:
    enum class Stage {
        Slides,    // the canvas, with the bar or the index strip
        Repairing, // "正在尝试兼容预览…"
        Fallback,  // the quick preview of the file itself
    };
    Q_ENUM(Stage)

    explicit SlidesPreviewViewModel(QObject* parent = nullptr);
    ~SlidesPreviewViewModel() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    DocumentPages* pages() { return &m_pages; }
    bool compactHeight() const { return m_compactHeight; }
    void setCompactHeight(bool compact);

    Stage stage() const;
    QUrl pageUrl() const { return m_pageUrl; }
    bool loading() const { return !m_count.has_value(); }
    int page() const { return m_page; }
    int count() const { return m_count.value_or(-1); }
    QString pageLabel() const;
    QString widestLabel() const;
    bool canGoBack() const { return m_page > 0; }
    bool canGoForward() const { return m_page + 1 < count(); }
    bool barShown() const { return m_view && count() > 0; }
    bool indexShown() const { return m_compactHeight && count() >= 2; }
    QString overlappingText() const { return m_overlappingText; }
    bool textLinkShown() const { return !m_overlappingText.isEmpty(); }
    QString textPageTitle() const;
    QString compatibleNote() const;
    QString zoomMenuName() const;
    double zoom() const { return m_zoom; }
    int hovering() const { return m_hovering.value_or(-1); }

    //! How far inside the view the page script draws the slide, in pixels on each side.
    static constexpr int slideInset = 8;
    //! The page script for the zero-based slide `index`, drawn `slideInset` inside the view with
    //! an `edge` and a shadow so that a white slide stands out on the canvas.
    static QString show(int index, const QColor& edge);
    Q_INVOKABLE QString script(int index, const QColor& edge) const { return show(index, edge); }
    static int scriptWorld();
    //! Only the programmatic load of the page itself; links, forms, reloads and history moves
    //! are refused.
    Q_INVOKABLE bool allowsNavigation(const QUrl& url, int type) const;
    //! A load ended; a failed load of the page shows no slides.
    Q_INVOKABLE void loaded(const QUrl& url, bool succeeded);
    //! The first slide's script result.
    Q_INVOKABLE void shown(const QVariant& result);
    //! Whether `move` may run the script for `index`.
    Q_INVOKABLE bool canMove(int index) const;
    //! A move's script result; `keptCount` is the count when the move began.
    Q_INVOKABLE void moved(int index, int keptCount, const QVariant& result);
    Q_INVOKABLE void larger();
    Q_INVOKABLE void smaller();
    Q_INVOKABLE void fit();

    double stripHeight() const { return m_stripHeight; }
    void setStripHeight(double height);
    double step() const;
    bool dense() const { return step() < 10; }
    int activeDot() const { return m_hovering.value_or(m_page); }
    //! The slide at `y` on the strip's column of dots.
    int indexAt(double y) const;
    Q_INVOKABLE void hover(double y);
    //! The drag ended at `y`: goes to that slide.
    Q_INVOKABLE void release(double y);

signals:
    void urlChanged();
    void pageUrlChanged();
    void changed();
    //! The canvas goes back to its top-left corner.
    void scrolledHome();
    //! Runs the script for `index`; the view answers with `moved`.
    void moveRequested(int index, int keptCount);

public slots:
    void move(int index);

private:
    void start();
    QCoro::Task<> convert(QString path, std::stop_token stop);
    QCoro::Task<> repair(std::stop_token stop);
    //! The script's count, or none for any result that is not an object with a positive count.
    static std::optional<int> countOf(const QVariant& result);
    static QVariant plain(const QVariant& result);
    void fail();
    void setPageUrl(const QUrl& url);

    QUrl m_url;
    DocumentPages m_pages;
    bool m_compactHeight = false;
    std::shared_ptr<FileDownload> m_compatible;
    bool m_attempted = false;
    bool m_repairing = false;
    bool m_view = false;
    QUrl m_pageUrl;
    QString m_overlappingText;
    int m_page = 0;
    std::optional<int> m_count;
    double m_zoom = 1.0;
    std::optional<int> m_hovering;
    double m_stripHeight = 0;
    std::stop_source m_stop;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
