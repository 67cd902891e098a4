#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The dashboard's session cookie and upload body, as its calls send and read them.

//! The dashboard session cookie as "name=value": the first "ov_dash_sess" with a value among the
//! Set-Cookie lines; none when there is none, when its domain does not cover the reply URL, or
//! when it is Secure and the URL is not https.
std::optional<QString> dashboardSessionCookie(const QByteArray& setCookie, const QUrl& url);

//! The multipart/form-data body of a team upload: one part "file".
QByteArray multipartBody(const QString& boundary, const QString& fileName, const QString& mime,
                         const QByteArray& data);
