#pragma once

#include <QQuickView>

class AppStore;
class Environment;

//! The app's one window: the root view over the store, phone-sized and resizable. The window's
//! scene phase drives the store's loops.
class AppWindow : public QQuickView {
public:
    explicit AppWindow(AppStore& store);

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
