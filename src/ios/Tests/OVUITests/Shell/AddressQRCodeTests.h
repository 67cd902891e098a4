/*
 * Declares the slots; the `_data` one feeds its namesake.
 */
#pragma once

#include <QObject>

class AddressQRCodeTests : public QObject {
    Q_OBJECT

private slots:
    void readsTheOneCodeOfAPhoto_data();
    void readsTheOneCodeOfAPhoto();
    void codesOfAFrame();
};
