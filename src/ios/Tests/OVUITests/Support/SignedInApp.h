#pragma once

#include "Network/APIClient.h"
#include "Shell/AppWindow.h"
#include "Store/AppStore.h"
#include "Support/StoreSupport.h"
#include "Support/WindowDriver.h"

#include <QtTest>

//! The app's own window over a real store with an in-memory session vault, signed in through its
//! form as a person does.
struct SignedInApp {
    AppStore store{std::nullopt, std::make_unique<APIClient>(), std::make_unique<MemoryVault>(),
                   nullptr};
    AppWindow window{store};
    WindowDriver driver{window};

    //! Shows a loaded app window; a failed step fails the calling test.
    static void show(AppWindow& window) {
        QVERIFY(window.loaded());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    //! Shows the window and signs the demo person in; a failed step fails the calling test, which
    //! checks `QTest::currentTestFailed()`.
    void signIn(const QString& address) {
        show(window);
        driver.signIn(address);
        QTRY_VERIFY_WITH_TIMEOUT(store.signedIn(), 10000);
    }
};
