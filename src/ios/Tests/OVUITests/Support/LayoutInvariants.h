#pragma once

#include <QFontMetricsF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <optional>

//! Checks of what any screen must look like, whatever its data: each returns one line per item
//! that breaks it (its name, class, text and place in the window), empty when all hold.
namespace LayoutInvariants {

//! Half a pixel of rounding either way.
constexpr qreal kSlack = 0.5;

inline QString textOf(const QQuickItem* item) {
    return item->property("text").toString();
}

//! The text as drawn, without markup: a rich or Markdown text is measured by its characters.
inline QString plainText(const QQuickItem* item) {
    if (item->inherits("QQuickTextEdit")) {
        QString plain;
        QMetaObject::invokeMethod(const_cast<QQuickItem*>(item), "getText",
                                  Q_RETURN_ARG(QString, plain), Q_ARG(int, 0),
                                  Q_ARG(int, item->property("length").toInt()));
        return plain;
    }
    const QString text = textOf(item);
    const int format = item->property("textFormat").toInt();
    constexpr int kPlain = 0, kMarkdown = 3;
    if (format == kPlain || (format != kMarkdown && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    if (format == kMarkdown)
        document.setMarkdown(text);
    else
        document.setHtml(text);
    return document.toPlainText();
}

inline QRectF sceneRect(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

inline QString describe(const QQuickItem* item) {
    const QRectF rect = sceneRect(item);
    QString text = textOf(item).simplified();
    if (text.size() > 40)
        text = text.left(40) + u'…';
    return QStringLiteral("'%1' (%2) text '%3' at %4,%5 %6×%7")
        .arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()), text)
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

//! The part of the scene where an item can be seen: clipping ancestors cut it, and so does every
//! flickable's viewport, whose scrolled-away content is off the screen, not misplaced.
inline QRectF viewport(const QQuickItem* item) {
    QRectF seen(-1e9, -1e9, 2e9, 2e9);
    for (const QQuickItem* above = item->parentItem(); above; above = above->parentItem())
        if (above->clip() || above->inherits("QQuickFlickable"))
            seen &= sceneRect(above);
    return seen;
}

//! Drawn: visible, not faded out, and at least partly in its viewport (a zero-sized item counts
//! as one point, so that a collapsed text is still looked at).
inline bool drawn(const QQuickItem* item) {
    if (!item->isVisible())
        return false;
    for (const QQuickItem* above = item; above; above = above->parentItem())
        if (above->opacity() <= 0)
            return false;
    const QPointF origin = item->mapToScene(QPointF());
    const QRectF rect = sceneRect(item).united(QRectF(origin, QSizeF(1, 1)));
    return rect.intersects(viewport(item));
}

inline void eachItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
    visit(item);
    for (QQuickItem* child : item->childItems())
        eachItem(child, visit);
}

//! The advance of the widest user-perceived character of the text, spaces aside.
inline qreal widestCharacter(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qreal widest = 0;
    for (qsizetype start = 0, end = graphemes.toNextBoundary(); end != -1;
         start = end, end = graphemes.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        if (!character.trimmed().isEmpty())
            widest = std::max(widest, metrics.horizontalAdvance(character));
    }
    return widest;
}

inline bool isText(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
}

inline std::optional<QString> textBreak(const QQuickItem* item, const QRectF& window) {
    const QString plain = plainText(item);
    if (plain.trimmed().isEmpty() || !drawn(item))
        return std::nullopt;
    const qreal widest = widestCharacter(plain, item->property("font").value<QFont>());
    if (item->width() + kSlack < widest)
        return QStringLiteral("narrower than its widest character (%1): ").arg(widest) +
               describe(item);
    const QRectF seen = sceneRect(item) & viewport(item);
    if (!window.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(seen))
        return QStringLiteral("outside the window: ") + describe(item);
    return std::nullopt;
}

inline QRectF windowRect(const QQuickWindow& window) {
    return QRectF(0, 0, window.width(), window.height());
}

//! Every drawn text, the overlay's popups included, is at least as wide as its widest character
//! and lies inside the window.
inline QStringList textsOutOfShape(QQuickWindow& window) {
    QStringList broken;
    eachItem(window.contentItem(), [&](QQuickItem* item) {
        if (!isText(item))
            return;
        if (const auto issue = textBreak(item, windowRect(window)))
            broken.append(*issue);
    });
    return broken;
}

//! The window's overlay, where popups, menus, sheets and their dimmers live.
inline QQuickItem* overlay(QQuickWindow& window) {
    const QList<QQuickItem*> children = window.contentItem()->childItems();
    const auto found = std::find_if(children.begin(), children.end(), [](QQuickItem* child) {
        return child->inherits("QQuickOverlay");
    });
    return found == children.end() ? nullptr : *found;
}

inline QList<QQuickItem*> shownPopups(QQuickWindow& window) {
    QList<QQuickItem*> popups;
    if (QQuickItem* layer = overlay(window))
        for (QQuickItem* child : layer->childItems())
            if (child->inherits("QQuickPopupItem") && child->isVisible())
                popups.append(child);
    return popups;
}

//! A popup that is still opening or closing moves, fades or grows; its place is checked once it
//! has come to rest.
inline bool popupsAtRest(QQuickWindow& window) {
    const QList<QQuickItem*> popups = shownPopups(window);
    return std::all_of(popups.begin(), popups.end(), [](QQuickItem* item) {
        const QObject* popup = item->parent();
        return !popup || !popup->inherits("QQuickPopup") || popup->property("opened").toBool();
    });
}

//! Every shown popup, menu and sheet lies inside the window.
inline QStringList popupsOutsideWindow(QQuickWindow& window) {
    QStringList broken;
    const QRectF bounds = windowRect(window).adjusted(-kSlack, -kSlack, kSlack, kSlack);
    for (QQuickItem* popup : shownPopups(window))
        if (!bounds.contains(sceneRect(popup)))
            broken.append(QStringLiteral("popup outside the window: ") + describe(popup));
    return broken;
}

inline QList<QQuickItem*> timelineRows(QQuickItem* timeline) {
    QList<QQuickItem*> rows;
    const QVariant content = timeline->property("contentItem");
    if (QQuickItem* inside = content.value<QQuickItem*>())
        for (QQuickItem* child : inside->childItems())
            if (child->objectName().startsWith(u"chat.row.") && drawn(child))
                rows.append(child);
    std::sort(rows.begin(), rows.end(), [](QQuickItem* one, QQuickItem* other) {
        return sceneRect(one).top() < sceneRect(other).top();
    });
    return rows;
}

//! No two drawn rows of a chat timeline overlap.
inline QStringList overlappingRows(QQuickItem* timeline) {
    QStringList broken;
    const QList<QQuickItem*> rows = timelineRows(timeline);
    for (qsizetype index = 1; index < rows.size(); ++index)
        if (sceneRect(rows[index - 1]).bottom() > sceneRect(rows[index]).top() + kSlack)
            broken.append(QStringLiteral("rows overlap: ") + describe(rows[index - 1]) +
                          QStringLiteral(" and ") + describe(rows[index]));
    return broken;
}

//! Everything drawn inside a timeline row stays inside that row: a part drawn below it covers the
//! next one.
inline QStringList rowPartsOutsideRows(QQuickItem* timeline) {
    QStringList broken;
    for (QQuickItem* row : timelineRows(timeline)) {
        const QRectF bounds = sceneRect(row).adjusted(-kSlack, -kSlack, kSlack, kSlack);
        eachItem(row, [&](QQuickItem* part) {
            const QRectF rect = sceneRect(part) & viewport(part);
            if (part != row && drawn(part) && !rect.isEmpty() && !bounds.contains(rect))
                broken.append(QStringLiteral("drawn outside its row %1: ").arg(row->objectName()) +
                              describe(part));
        });
    }
    return broken;
}

//! Every drawn task card names its task.
inline QStringList untitledTaskCards(QQuickWindow& window) {
    QStringList broken;
    eachItem(window.contentItem(), [&](QQuickItem* item) {
        if (item->objectName() == u"taskCard.title" && drawn(item) &&
            textOf(item).trimmed().isEmpty())
            broken.append(QStringLiteral("task card without a title: ") + describe(item));
    });
    return broken;
}

//! All the checks above over the whole window, its timelines included.
inline QStringList brokenLayout(QQuickWindow& window) {
    QStringList broken =
        textsOutOfShape(window) + popupsOutsideWindow(window) + untitledTaskCards(window);
    eachItem(window.contentItem(), [&](QQuickItem* item) {
        if (item->objectName() == u"chat.timeline" && drawn(item))
            broken += overlappingRows(item) + rowPartsOutsideRows(item);
    });
    return broken;
}

} // namespace LayoutInvariants
