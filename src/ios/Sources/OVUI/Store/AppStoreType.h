#pragma once

#include "Store/AppStore.h"

#include <QtQml/qqml.h>

//! Makes the store a QML type for the screens' `store` properties; QML never creates one.
struct AppStoreType {
    Q_GADGET
    QML_FOREIGN(AppStore)
    QML_NAMED_ELEMENT(AppStore)
    QML_UNCREATABLE("The root view's C++ side creates the one store.")
};
