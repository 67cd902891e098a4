#pragma once

#include "Shell/AppWindow.h"

#include <QQuickItem>
#include <QtTest>

#include <utility>

//! Finds, taps and types in the app's own window.
struct WindowDriver {
    AppWindow& view;

    //! Items made by loaders and repeaters hang in the visual tree, not always among children.
    static QQuickItem* find(QQuickItem* item, const QString& name) {
        if (!item || item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    QQuickItem* item(const QString& name) const { return find(view.rootObject(), name); }
    QString textOf(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }

    //! Where a person would tap `item`: its middle, in the window.
    QPointF centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    //! Whether every popup `item` is shown in (a sheet, a menu) has finished opening: a sheet
    //! slides in, and a tap before it stands lands where its button is not yet.
    static bool popupsOpened(QQuickItem* item) {
        for (QQuickItem* above = item; above; above = above->parentItem())
            if (above->inherits("QQuickPopupItem") && above->parent() &&
                !above->parent()->property("opened").toBool())
                return false;
        return true;
    }
    //! Taps once the item's middle stands still inside the window: a screen lays out its bars
    //! after it shows them, so for a moment they may stand below it, where no finger reaches, and
    //! a menu moves inside the window once its entries are laid out. Still means in the same place
    //! at two looks, a wait apart.
    void tap(QQuickItem* item) {
        const QRectF window(0, 0, view.width(), view.height());
        QPointF last(-1, -1);
        const auto standing = [&] {
            const QPointF centre = centreOf(item);
            return popupsOpened(item) && window.contains(centre) &&
                   std::exchange(last, centre) == centre;
        };
        QTRY_VERIFY_WITH_TIMEOUT(standing(), 30000);
        QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(item).toPoint());
    }

    //! Signs the demo person in through the form.
    void signIn(const QString& address) {
        type(QStringLiteral("signIn.address"), address);
        type(QStringLiteral("signIn.username"), QStringLiteral("zhangwei"));
        type(QStringLiteral("signIn.password"), QStringLiteral("zhangwei-demo"));
        QQuickItem* submit = item(QStringLiteral("signIn.submit"));
        QTRY_VERIFY(submit->isEnabled());
        tap(submit);
    }

    //! Replaces a field's text the way a person does: tap, select all, type.
    void type(const QString& name, const QString& text) {
        tap(item(name));
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Delete);
        for (const QChar character : text)
            QTest::keyClick(&view, character.toLatin1());
    }
};
