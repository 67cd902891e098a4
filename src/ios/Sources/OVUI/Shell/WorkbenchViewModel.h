#pragma once

#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! The workbench tab: its three sub-tabs, bound to the store's `workspace` so that the choice
//! survives the page, and the screen under them.
class WorkbenchViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY changed)
    Q_PROPERTY(Screen screen READ screen NOTIFY changed)
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY changed)

public:
    enum class Screen { TaskBoard, Artifacts, FileBrowser };
    Q_ENUM(Screen)

    explicit WorkbenchViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    static QStringList labels();
    int selected() const;
    //! Writes only a different page.
    void setSelected(int page);
    //! 0 the task board, 1 the artifacts, any other value the file browser.
    Screen screen() const;
    QString screenTitle() const;

signals:
    void storeChanged();
    void changed();

private:
    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
};
