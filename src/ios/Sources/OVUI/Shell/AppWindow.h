#pragma once

#include <QQuickView>

class AppStore;
class Environment;

//! The app's one window: the root view over the store, phone-sized and resizable. The window's
//! scene phase drives the store's loops.
class AppWindow : public QQuickView {
public:
    explicit AppWindow(AppStore& store);

    bool loaded() const { return status() == QQuickView::Ready; }

private:
    void followScene();

    static constexpr QSize kSize{390, 844};
    AppStore& m_store;
    Environment* m_environment = nullptr;
};
