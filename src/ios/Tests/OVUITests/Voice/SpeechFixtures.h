#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

//! Speaks the English fixtures into a fresh folder (make-speech-fixtures beside this file);
//! empty when that failed. The folder lives as long as `folder`.
inline QString makeSpeechFixtures(const QTemporaryDir& folder) {
    QProcess process;
    process.start(QStringLiteral(SPEECH_FIXTURES_SCRIPT), {folder.path()});
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return folder.path();
}

//! The sentences the fixtures say, by file name.
inline QString spokenSentence(const QString& name) {
    if (name == QLatin1String("coffee"))
        return QStringLiteral("i would like a cup of coffee");
    return QStringLiteral("we would like to thank you for your help");
}
