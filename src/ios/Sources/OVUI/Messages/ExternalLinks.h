#pragma once

#include <QUrl>

//! Where the phone platform hands a link to the system: here only web and mail addresses leave
//! the app, so that a message can never open a local file or start a handler of another scheme.
bool opensExternally(const QUrl& url);
//! Opens `url` in the desktop's browser or mail program; false when it may not leave the app.
bool openExternally(const QUrl& url);
