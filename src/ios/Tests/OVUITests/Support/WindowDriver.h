#pragma once

#include "Shell/AppWindow.h"

#include <QQuickItem>
#include <QtTest>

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
    //! Taps once the item's middle stands inside the window: a screen lays out its bars after it
    //! shows them, so for a moment they may stand below it, where no finger reaches.
    void tap(QQuickItem* item) {
        const QRectF window(0, 0, view.width(), view.height());
        QTRY_VERIFY_WITH_TIMEOUT(window.contains(centreOf(item)), 30000);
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
