#pragma once

#include <QQuickView>

class AppStore;
class Environment;
class QQmlEngine;

//! The app's one window: the root view over the store, phone-sized and resizable. The window's
//! scene phase drives the store's loops.
class AppWindow : public QQuickView {
public:
    explicit AppWindow(AppStore& store);

    //! Before the application object exists: what the web engine needs set that early (contexts
    //! shared between threads, an OpenGL scene graph; QT_QUICK_BACKEND still picks another), as
    //! its library is loaded only with the first web view (module Orvanta.Web).
    static void prepareProcess();
    //! Where `engine` finds our modules: those linked in and those loaded when first imported.
    static void addModulePaths(QQmlEngine* engine);

    //! The application's names, typeface and control style, set once the application exists and
    //! before the first window: the app and the launch benchmark start alike.
    static void prepareApplication();

    bool loaded() const { return status() == QQuickView::Ready; }

private:
    void followScene();

    static constexpr QSize kSize{390, 844};
    AppStore& m_store;
    Environment* m_environment = nullptr;
};
