#pragma once

#include <QString>

#include <exception>

//! The failure the preview page shows in place of the file.
struct FilePreviewIssue {
    enum class Kind { Retry, Denied, Dashboard };

    Kind kind = Kind::Retry;
    QString message; // for `Retry` only

    //! A failed download: 404 and 2xx retry with their own texts, 403 is a refusal, 401 for a
    //! team file asks for the dashboard sign-in; all else retries with the connection text.
    static FilePreviewIssue from(const std::exception_ptr& error, bool team);

    friend bool operator==(const FilePreviewIssue&, const FilePreviewIssue&) = default;
};
