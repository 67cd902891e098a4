#pragma once

#include "JSON/JSONDecoding.h"

#include <QString>

#include <optional>

//! An operation on an agent's context requested from the controller.
enum class ContextAction { Compact, Cancel };

QString rawValue(ContextAction action);
std::optional<ContextAction> contextActionFromRawValue(const QString& raw);

//! The band of a context's used share that colours the meter.
enum class ContextBand { Green, Yellow, Orange, Red };

//! One agent's context-window usage in a room, as the controller reports it.
struct ChatContextUsage {
    QString status;
    std::optional<qint64> used_tokens;
    std::optional<qint64> window_tokens;
    std::optional<bool> read_only;

    static ChatContextUsage decode(const JSONReader& reader);

    //! A compaction is queued or running.
    bool pending() const;
    bool canOptimize() const;
    //! Used share of the window; may exceed 1. None when the usage is not measurable.
    std::optional<double> fraction() const;
    std::optional<ContextBand> band() const;
    //! "64K / 128K · 50%", numbers in en_US form whatever the device language.
    std::optional<QString> summary() const;

private:
    bool measurable() const;
};
