/*
 * Applies the storage settings at construction, so derived profiles start with them.
 */
#include "Web/PrivateProfile.h"

PrivateProfile::PrivateProfile(QObject* parent) : QQuickWebEngineProfile(parent) {
    setOffTheRecord(true);
    setHttpCacheType(MemoryHttpCache);
    setPersistentCookiesPolicy(NoPersistentCookies);
}
