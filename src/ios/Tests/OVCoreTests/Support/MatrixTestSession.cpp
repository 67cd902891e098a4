/*
 * Builds sessions with fixed credentials on a given address, and decodes recorded request bodies
 * for comparison.
 */
#include "MatrixTestSession.h"

AccountSession loopbackSession(const QString& address) {
    return AccountSession(ServerAddress(address), ServerAddress(address), QStringLiteral("tok"),
                          QStringLiteral("@me:h"));
}

JSONValue bodyOf(const RecordedRequest& request) {
    return JSONValue::decode(request.body);
}
